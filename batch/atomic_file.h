#pragma once
// Writing a file so that it is either complete or absent: the bytes go to a temporary
// beside the file ("<name>.tmp.XXXXXX", the name shortened where the file system would
// refuse the whole; beside it, so that the final rename stays on one file system), which
// is flushed to the disk and renamed over the file only when every write, the flush and
// the close succeeded. On any failure, on destruction before publish, and when a signal
// ends the program (batch/interrupt.h) the temporary is removed, and an existing file of
// that name is left as it was.
//
// A symbolic link is followed, one link at a time: the temporary goes beside the file it
// leads to, and the rename replaces (or makes) that file, never the link. As the kernel's
// fs.protected_symlinks has it, a link in a folder with the sticky bit that anyone may
// write to (/tmp) is followed only when it belongs to the program's user or to the
// folder's owner; another is refused with EACCES. Written in place instead, since
// renaming over them would replace a node that is not a file:
//   - a path that leads to the program's standard output (by device and inode, or as
//     /dev/stdout, /dev/fd/N, /proc/self/fd/N), or to another of its open descriptors:
//     the bytes go through that descriptor as it stands, so appending stays appending;
//     descriptor 0 to 2 closed when the program started is reported as EBADF;
//   - a path through /proc, which no rename may touch (a link there may not resolve to
//     any name, as /proc/<pid>/fd/N of a deleted file);
//   - something other than a regular file: a device such as /dev/null or /dev/full, a
//     pipe, a terminal, or a link to one.
// A regular file under /dev (/dev/shm is an ordinary tmpfs) is a file like any other.
// A regular file written in place (through /proc) is truncated first, as the shell's >
// does, and is not kept whole on a failure.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gxeplan {

struct WriteResult {
  bool ok = false;
  std::string message;  // on failure: "cannot write '<path>': <reason>", the path escaped
};

class AtomicFile {
 public:
  // The system call that moves bytes to the temporary; replaceable so that tests can
  // make it fail like a full disk.
  using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);

  // Creates the temporary at once, so that a folder that does not exist is known before
  // a long computation: ok() is then false and commit() reports it.
  explicit AtomicFile(std::string path, WriteFunction write_function = nullptr);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False after the first failure; later writes are ignored.
  bool write(std::string_view bytes);
  bool write(const void* data, std::size_t size);
  bool ok() const { return error_.empty(); }
  // The first failure, in the form of WriteResult::message; empty while ok().
  const std::string& error() const { return error_; }

  // Two steps, so that several files can all be made ready before any of them replaces
  // its file: prepare() flushes the bytes to the disk and closes the temporary, where a
  // full disk shows even for a file small enough to stay in the buffer until then;
  // publish() renames the temporary over the file. A failure of either removes the
  // temporary and is reported; publish() prepares first if prepare() was not called.
  // Each step acts once; later calls return its result again.
  WriteResult prepare();
  WriteResult publish();
  // prepare() and publish() at once.
  WriteResult commit();

  // publish(), still to be taken back, so that several files replace theirs all or none:
  // the file replaced stays, under the temporary's name, until confirm() removes it or
  // revoke() puts it back; a file made where there was none is removed by revoke(). The
  // names are exchanged in one step (renameat2 with RENAME_EXCHANGE); on a file system
  // without it this is publish(), which revoke() cannot take back.
  WriteResult publish_revocably();
  void confirm();
  // False when there is nothing it can take back.
  bool revoke();
  // Removes the temporary without touching the file.
  void discard();

  const std::string& path() const { return path_; }
  // Beside the file the path leads to; empty when the temporary could not be created,
  // and for a path written in place.
  const std::string& temporary_path() const { return temporary_; }

 private:
  void write_through_descriptor(int descriptor);
  void open_in_place();
  void create_temporary(const std::string& target);
  bool exchange_with_target();
  bool flush_buffer();
  // Removes the temporary on a failure, or lets it go as the file once renamed.
  WriteResult finish();
  void fail(int error_number);
  // The path in quotes, as a message shows it (engine/shown_text.h).
  std::string shown_path() const;
  void remove_temporary();

  std::string path_;
  std::string target_;  // path_, or the file that the symbolic links from path_ lead to
  std::string temporary_;
  WriteFunction write_function_;
  int fd_ = -1;
  int slot_ = -1;
  bool in_place_ = false;
  // After publish_revocably(): what revoke() would restore.
  enum class Kept { nothing, previous_file, no_file } kept_ = Kept::nothing;
  bool prepared_ = false;
  bool finished_ = false;
  std::string error_;
  WriteResult result_;
  // The SVG surface hands over its output a few bytes at a time.
  std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 16);
  std::size_t buffered_ = 0;
};

// Where a write to path would land, however it is written (./, links, links to a file
// not yet made): the end of its links, their folders resolved, as AtomicFile follows
// them; /proc/<pid>/fd/N for one of the program's descriptors. Two paths with the same
// destination name one file even before it exists. Empty when it cannot be known.
std::string destination_name(const std::string& path);

// The whole file in one call.
WriteResult write_file_atomically(const std::string& path, std::string_view contents);

}  // namespace gxeplan
