#pragma once
// Waiting for a program to reach a point that shows in a folder (its temporaries made, say)
// by the folder's own events, rather than by looking again every few milliseconds.

#include <chrono>
#include <cstddef>
#include <string>

namespace gxeplan::testing_support {

// Whether the folder holds count names, waiting for files to be made, renamed or removed
// there until it does; false once patience has passed without it, which only a program
// that never gets there waits for in full.
bool wait_for_names(const std::string& folder, std::size_t count,
                    std::chrono::milliseconds patience);

}  // namespace gxeplan::testing_support
