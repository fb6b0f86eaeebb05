#include "batch/output_stream.h"

#include <unistd.h>

#include <cerrno>

#include "batch/interrupt.h"

namespace gxeplan {

DescriptorOutput::DescriptorOutput(int fd, int error) : fd_(fd), error_(error) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() { drain(); }

bool DescriptorOutput::drain() {
  const char* data = pbase();
  const char* const end = pptr();
  // After a failure the bytes are dropped: a full disk stays full, and the first reason
  // is the one reported.
  while (error_ == 0 && data < end) {
    // A pipe that no one empties keeps the write waiting.
    const InterruptibleWait wait;
    if (!wait.may_begin()) {
      error_ = EINTR;
      break;
    }
    const ssize_t written = ::write(fd_, data, static_cast<std::size_t>(end - data));
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else if (written == 0) {
      // A write that moves nothing and reports nothing would loop for ever.
      error_ = ENOSPC;
    } else {
      data += written;
    }
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorOutput::sync() { return drain() ? 0 : -1; }

AtomicFileOutput::int_type AtomicFileOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return file_.write(&byte, 1) ? c : traits_type::eof();
}

std::streamsize AtomicFileOutput::xsputn(const char* data, std::streamsize size) {
  return file_.write(data, static_cast<std::size_t>(size)) ? size : 0;
}

}  // namespace gxeplan
