#include "batch/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/interrupt.h"
#include "batch/standard_descriptors.h"
#include "engine/shown_text.h"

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

// Linux follows at most 40 links in one path (MAXSYMLINKS); a longer chain is a loop.
constexpr int kMaxLinks = 40;
// NAME_MAX of Linux file systems, for one that does not say.
constexpr long kDefaultNameMax = 255;
constexpr std::string_view kTemporarySuffix = ".tmp.XXXXXX";

bool is_under(const std::string& path, std::string_view root) {
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// Digits alone, as a number; -1 otherwise.
long number_of(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  long n = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return -1;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// N when resolved is /proc/<this process>/fd/N or /proc/<this process>/task/<tid>/fd/N
// (what /dev/fd/N, /proc/self/fd/N and /proc/thread-self/fd/N resolve to); -1 otherwise.
int own_descriptor(const std::string& resolved) {
  const std::string process = "/proc/" + std::to_string(getpid()) + "/";
  if (resolved.compare(0, process.size(), process) != 0) return -1;
  std::string_view rest = std::string_view(resolved).substr(process.size());
  if (rest.compare(0, 5, "task/") == 0) {
    const std::size_t slash = rest.find('/', 5);
    if (slash == std::string_view::npos || number_of(rest.substr(5, slash - 5)) < 0) return -1;
    rest.remove_prefix(slash + 1);
  }
  if (rest.compare(0, 3, "fd/") != 0) return -1;
  return static_cast<int>(number_of(rest.substr(3)));
}

std::string joined(const std::string& folder, std::string_view name) {
  return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + std::string(name);
}

// What the kernel's fs.protected_symlinks allows, applied here since the links are
// followed by hand: a link in a folder that has the sticky bit and that anyone may write
// to (/tmp) is followed only when it belongs to the follower or to the folder's owner.
// Another user's link there could otherwise point a run of root's at any file.
bool may_follow(const std::string& folder, const struct stat& link) {
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0) return false;
  if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == geteuid() || link.st_uid == dir.st_uid;
}

// Where a path leads, found by following its links one at a time, each hop's folder
// resolved as the kernel would.
struct Destination {
  int error = 0;
  int descriptor = -1;    // one of the program's own open descriptors
  bool in_place = false;  // reached through /proc, or a name that is no file
  std::string target;     // otherwise the file to replace or make: the path as given
                          // when it is no link, else the end of its links
  std::string resolved;   // the end of the links, its folder resolved
};

Destination destination_of(const std::string& path) {
  std::string current = path;
  // A link in /proc (/proc/<pid>/fd/N of another process) may lead to no name at all, or
  // to a name that is not the file's ("... (deleted)"): what it leads to is written
  // through the link, never renamed over. /dev holds no such links of its own (/dev/fd
  // and /dev/stdout lead into /proc); a regular file there, as in /dev/shm, is a file.
  bool through_proc = false;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    const std::size_t slash = current.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : current.substr(0, slash));
    const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {0, -1, true, {}, {}};
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return {errno, -1, false, {}, {}};
    const std::string real_folder = real;
    std::free(real);
    const std::string resolved = joined(real_folder, name);
    if (is_under(resolved, "/proc")) {
      through_proc = true;
      if (const int fd = own_descriptor(resolved); fd >= 0) return {0, fd, false, {}, resolved};
    }
    struct stat node {};
    const bool found = lstat(resolved.c_str(), &node) == 0;
    if (!found && errno != ENOENT) return {errno, -1, false, {}, {}};
    if (!found || !S_ISLNK(node.st_mode)) {
      if (through_proc) return {0, -1, true, {}, resolved};
      return {0, -1, false, hop == 0 ? path : resolved, resolved};
    }
    // EACCES, as the kernel refuses such a link.
    if (!may_follow(real_folder, node)) return {EACCES, -1, false, {}, {}};
    std::vector<char> text(static_cast<std::size_t>(node.st_size > 0 ? node.st_size : 255) + 1);
    const ssize_t length = readlink(resolved.c_str(), text.data(), text.size());
    if (length < 0) return {errno, -1, false, {}, {}};
    if (static_cast<std::size_t>(length) == text.size()) return {ENAMETOOLONG, -1, false, {}, {}};
    const std::string link(text.data(), static_cast<std::size_t>(length));
    current = !link.empty() && link.front() == '/' ? link : joined(real_folder, link);
  }
  return {ELOOP, -1, false, {}, {}};
}

// "<folder>/<name>.tmp.XXXXXX", the name cut so that the temporary's name fits the file
// system's NAME_MAX, and its path PATH_MAX, wherever the file's own name and path fit.
std::string temporary_pattern(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = target.substr(prefix.size());
  long name_max = pathconf(prefix.empty() ? "." : prefix.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = kDefaultNameMax;
  const std::size_t longest = static_cast<std::size_t>(name_max);
  const std::size_t suffix = kTemporarySuffix.size();
  std::size_t keep = name.size();
  if (keep + suffix > longest) keep = longest > suffix ? longest - suffix : 1;
  // PATH_MAX counts the terminating zero.
  const std::size_t path_max = PATH_MAX;
  if (prefix.size() + keep + suffix >= path_max && prefix.size() + 1 + suffix < path_max) {
    keep = path_max - 1 - prefix.size() - suffix;
  }
  return prefix + name.substr(0, keep) + std::string(kTemporarySuffix);
}

// What rename(2) refuses in a folder with the sticky bit (/tmp, a shared folder):
// replacing a file that belongs neither to the process's user nor to the folder's owner.
// Known here, before the run, rather than at its end. Root's CAP_FOWNER lifts the rule.
int sticky_refusal(const std::string& temporary, const std::string& target) {
  const std::size_t slash = temporary.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : temporary.substr(0, slash));
  struct stat dir {};
  struct stat file {};
  if (stat(folder.c_str(), &dir) != 0 || (dir.st_mode & S_ISVTX) == 0) return 0;
  if (lstat(target.c_str(), &file) != 0) return 0;
  const uid_t user = geteuid();
  if (user == 0 || file.st_uid == user || dir.st_uid == user) return 0;
  return EPERM;
}

bool is_standard_output(const struct stat& file) {
  struct stat out {};
  return !standard_descriptor_was_closed(STDOUT_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
         out.st_dev == file.st_dev && out.st_ino == file.st_ino;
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
  const bool exists = stat(path_.c_str(), &existing) == 0;
  // However the path names it (a hard link, a link from elsewhere, ./), a rename over the
  // file that standard output writes to would cut standard output off from its name.
  if (exists && is_standard_output(existing)) {
    write_through_descriptor(STDOUT_FILENO);
    return;
  }
  const Destination destination = destination_of(path_);
  if (destination.error != 0) {
    fail(destination.error);
  } else if (destination.descriptor >= 0) {
    write_through_descriptor(destination.descriptor);
  } else if (destination.in_place || (exists && !S_ISREG(existing.st_mode))) {
    open_in_place();
  } else {
    create_temporary(destination.target);
  }
}

void AtomicFile::write_through_descriptor(int descriptor) {
  in_place_ = true;
  if (standard_descriptor_was_closed(descriptor)) {
    fail(EBADF);
    return;
  }
  // A duplicate shares the descriptor's offset and its O_APPEND.
  fd_ = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0) fail(errno);
}

void AtomicFile::open_in_place() {
  in_place_ = true;
  struct stat existing {};
  const bool exists = stat(path_.c_str(), &existing) == 0;
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  if (!exists) flags |= O_CREAT;
  if (exists && S_ISREG(existing.st_mode)) flags |= O_TRUNC;
  // A FIFO that no one opens for reading keeps the open waiting.
  const InterruptibleWait wait;
  if (!wait.may_begin()) {
    fail(EINTR);
    return;
  }
  fd_ = open(path_.c_str(), flags, 0666);
  if (fd_ < 0) fail(errno);
}

void AtomicFile::create_temporary(const std::string& target) {
  target_ = target;
  const std::string name = temporary_pattern(target_);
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
  if (const int refusal = sticky_refusal(temporary_, target_); refusal != 0) fail(refusal);
}

AtomicFile::~AtomicFile() {
  confirm();
  discard();
}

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

std::string AtomicFile::shown_path() const { return "'" + shown(path_, kShownNameLength) + "'"; }

void AtomicFile::fail(int error_number) {
  if (error_.empty()) error_ = "cannot write " + shown_path() + ": " + std::strerror(error_number);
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

bool AtomicFile::exchange_with_target() {
  return renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0;
}

WriteResult AtomicFile::publish_revocably() {
  if (finished_) return result_;
  if (!prepare().ok || in_place_) return publish();
  struct stat previous {};
  if (lstat(target_.c_str(), &previous) != 0) {
    if (errno != ENOENT) fail(errno);
    if (ok() && std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    if (ok()) kept_ = Kept::no_file;
    return finish();
  }
  // Only a file is exchanged: the exchange would as well swap a folder into the
  // temporary's place, where a plain rename fails.
  if (!S_ISREG(previous.st_mode)) return publish();
  if (!exchange_with_target()) {
    // EINVAL: the file system cannot exchange names.
    if (errno == EINVAL || errno == ENOSYS) return publish();
    fail(errno);
    return finish();
  }
  // The temporary's name now holds the file replaced, still registered: a signal that
  // ends the program removes it, and the new file stays.
  kept_ = Kept::previous_file;
  finished_ = true;
  result_ = WriteResult{true, {}};
  return result_;
}

void AtomicFile::confirm() {
  if (kept_ == Kept::previous_file) remove_temporary();
  kept_ = Kept::nothing;
}

bool AtomicFile::revoke() {
  const Kept kept = kept_;
  kept_ = Kept::nothing;
  switch (kept) {
    case Kept::previous_file:
      // The new file goes back under the temporary's name, and from there away.
      if (!exchange_with_target()) return false;
      remove_temporary();
      break;
    case Kept::no_file:
      if (unlink(target_.c_str()) != 0) return false;
      break;
    case Kept::nothing:
      return false;
  }
  result_ = {false, "cannot write " + shown_path() + ": taken back after another file failed"};
  return true;
}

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
  result_ = {false, "cannot write " + shown_path() + ": discarded before it was complete"};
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

std::string destination_name(const std::string& path) {
  if (path.empty()) return "";
  const Destination destination = destination_of(path);
  return destination.error == 0 ? destination.resolved : "";
}

WriteResult write_file_atomically(const std::string& path, std::string_view contents) {
  AtomicFile file(path);
  file.write(contents);
  return file.commit();
}

}  // namespace gxeplan
