#pragma once
// Descriptors 0 to 2 that the program was started without (`gxeplan-table ... >&-`). Each
// is taken by /dev/null before any file is opened: the first file opened would otherwise
// get the number, and what is meant for standard output (the table) or standard error (a
// message) would be written into it.

namespace gxeplan {

// Call first thing in main, before any file is opened. Calling it again changes nothing.
void occupy_standard_descriptors();

// Whether descriptor fd, 0 to 2, was closed when occupy_standard_descriptors() ran: what
// is written to it now goes nowhere, and is to be reported as not written.
bool standard_descriptor_was_closed(int fd);

}  // namespace gxeplan
