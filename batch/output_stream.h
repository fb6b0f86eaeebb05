#pragma once
// Stream buffers for the table's output that keep the reason a write failed: one over a
// file descriptor (standard output), one over an AtomicFile (--output).

#include <array>
#include <cstddef>
#include <streambuf>

#include "batch/atomic_file.h"

namespace gxeplan {

class DescriptorOutput : public std::streambuf {
 public:
  // error: a reason known before any write, such as EBADF for a descriptor that was
  // closed when the program started; the bytes are then dropped.
  explicit DescriptorOutput(int fd, int error = 0);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The errno of the first write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  int error_ = 0;
  std::array<char, std::size_t{1} << 16> buffer_{};
};

// Every byte goes to file at once; AtomicFile buffers it. A failure is file.error().
class AtomicFileOutput : public std::streambuf {
 public:
  explicit AtomicFileOutput(AtomicFile& file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;

 private:
  AtomicFile& file_;
};

}  // namespace gxeplan
