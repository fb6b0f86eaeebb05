#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <ostream>

#include "batch/interrupt.h"
#include "batch/output_stream.h"
#include "batch/standard_descriptors.h"
#include "plot/chart_file.h"
#include "table/run_table.h"

int main(int argc, char** argv) {
  gxeplan::occupy_standard_descriptors();
  std::ios::sync_with_stdio(false);
  gxeplan::install_interrupt_handler();
  int status = gxeplan::table::kWriteStatus;
  {
    // Standard output through a buffer that keeps the reason a write failed (a full disk,
    // or EBADF from the start when the program was started without it).
    const bool closed = gxeplan::standard_descriptor_was_closed(STDOUT_FILENO);
    gxeplan::DescriptorOutput standard_output(STDOUT_FILENO, closed ? EBADF : 0);
    std::ostream out(&standard_output);
    if (closed) out.setstate(std::ios::badbit);
    gxeplan::table::Terminal terminal;
    terminal.progress = stderr;
    terminal.out_is_terminal = isatty(STDOUT_FILENO) == 1;
    try {
      status = gxeplan::table::run_table(argc, argv, out, std::cerr, terminal);
    } catch (const std::bad_alloc&) {
      // The unwinding has removed the temporaries; the message needs no memory.
      std::cerr << "gxeplan-table: out of memory\n";
      status = gxeplan::table::kOutOfMemoryStatus;
    } catch (const std::exception& e) {
      std::cerr << "gxeplan-table: " << e.what() << '\n';
    }
  }
  gxeplan::release_chart_resources();
  return status;
}
