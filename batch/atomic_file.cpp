#include "batch/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "batch/interrupt.h"

namespace gxeplan {
namespace {

// mkstemp creates its file readable by its owner only; the finished file gets the mode
// of the file it replaces, or the mode a plain creation would have given it.
mode_t final_mode(const std::string& path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  // Read once: umask can only be read by setting it, and other threads creating files
  // in between would see the temporary value.
  static const mode_t mask = [] {
    const mode_t current = umask(0);
    umask(current);
    return current;
  }();
  return static_cast<mode_t>(0666 & ~mask);
}

ssize_t system_write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

// The file that the rename replaces: for a symbolic link, the file at the end of its
// chain, so that the link keeps pointing where it did (renaming over /dev/stdout, a link,
// would replace the link itself). A link that leads nowhere is replaced as a file would be.
std::string rename_target(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, WriteFunction write_function)
    : path_(std::move(path)),
      write_function_(write_function != nullptr ? write_function : system_write) {
  if (path_.empty()) {
    error_ = "cannot write '': no file name";
    return;
  }
  struct stat existing {};
  if (stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    in_place_ = true;
    // A FIFO that no one opens for reading keeps the open waiting.
    const InterruptibleWait wait;
    if (!wait.may_begin()) {
      fail(EINTR);
      return;
    }
    fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) fail(errno);
    return;
  }
  target_ = rename_target(path_);
  std::string name = target_ + ".tmp.XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    fail(errno);
    return;
  }
  temporary_ = pattern.data();
  slot_ = register_temporary(temporary_.c_str());
  if (fchmod(fd_, final_mode(path_)) != 0) fail(errno);
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

bool AtomicFile::write(const void* data, std::size_t size) {
  if (!ok() || prepared_ || finished_) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (buffered_ == buffer_.size() && !flush_buffer()) return false;
    const std::size_t room = buffer_.size() - buffered_;
    const std::size_t part = size < room ? size : room;
    std::memcpy(buffer_.data() + buffered_, bytes, part);
    buffered_ += part;
    bytes += part;
    size -= part;
  }
  return true;
}

bool AtomicFile::flush_buffer() {
  std::size_t done = 0;
  while (done < buffered_) {
    // A file written in place may be a pipe that no one empties.
    std::optional<InterruptibleWait> wait;
    if (in_place_) {
      wait.emplace();
      if (!wait->may_begin()) {
        fail(EINTR);
        return false;
      }
    }
    const ssize_t written = write_function_(fd_, buffer_.data() + done, buffered_ - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return false;
    }
    if (written == 0) {
      // A write that moves nothing and reports no error would loop for ever.
      fail(ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  buffered_ = 0;
  return true;
}

void AtomicFile::fail(int error_number) {
  if (error_.empty()) error_ = "cannot write '" + path_ + "': " + std::strerror(error_number);
}

WriteResult AtomicFile::prepare() {
  if (finished_ || prepared_) return result_;
  if (ok()) flush_buffer();
  // Some file systems report a full disk only when the data reach the disk. A device
  // has no disk behind it to wait for, and most refuse fsync.
  if (ok() && !in_place_ && fsync(fd_) != 0) fail(errno);
  if (fd_ >= 0) {
    if (close(fd_) != 0) fail(errno);
    fd_ = -1;
  }
  if (!ok()) return finish();
  prepared_ = true;
  result_ = WriteResult{true, {}};
  return result_;
}

WriteResult AtomicFile::publish() {
  if (finished_) return result_;
  if (!prepare().ok) return result_;
  if (!in_place_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  return finish();
}

WriteResult AtomicFile::commit() { return publish(); }

WriteResult AtomicFile::finish() {
  if (!ok()) {
    remove_temporary();
  } else {
    unregister_temporary(slot_);
    slot_ = -1;
    temporary_.clear();
  }
  finished_ = true;
  result_ = ok() ? WriteResult{true, {}} : WriteResult{false, error_};
  return result_;
}

void AtomicFile::discard() {
  if (finished_) return;
  finished_ = true;
  result_ = {false, "cannot write '" + path_ + "': discarded before it was complete"};
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  remove_temporary();
}

void AtomicFile::remove_temporary() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  unregister_temporary(slot_);
  slot_ = -1;
  temporary_.clear();
}

WriteResult write_file_atomically(const std::string& path, std::string_view contents) {
  AtomicFile file(path);
  file.write(contents);
  return file.commit();
}

}  // namespace gxeplan
