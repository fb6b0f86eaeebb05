#pragma once
// The files of one run of gxeplan-table: the table (--output, or standard output) and the
// chart (--plot). They are opened before any row is solved, and each is written whole or
// not at all: all are made ready first, then all replace their files.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "batch/atomic_file.h"
#include "batch/output_stream.h"

namespace gxeplan::table {

// Whether two paths lead to one file, however they are written: through ./, a symbolic
// link (also to a file not yet made) or a second hard link. Written to both, the later
// rename would replace the other.
bool same_file(const std::string& a, const std::string& b);

// Whether path leads to the file, pipe or terminal of the program's standard output, by
// device and inode (as `--plot x.svg > x.svg` does).
bool names_standard_output(const std::string& path);

// "cannot write standard output", with the reason when the stream kept it (a full disk).
std::string standard_output_failure(const std::ostream& out);

class RunOutputs {
 public:
  // Opens the files named; the table goes to standard_output without an output file.
  // A folder that does not exist, and a standard output that has already failed, are
  // reported at once, by error(), rather than after a long run.
  RunOutputs(const std::optional<std::string>& output, const std::optional<std::string>& plot,
             std::ostream& standard_output);
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Why a file could not be opened; empty when all were.
  const std::string& error() const { return error_; }

  // Where the table is written.
  std::ostream& table() { return output_stream_ ? *output_stream_ : standard_output_; }
  // Why the table could not be written, once table() has failed.
  std::string table_failure() const;
  // The chart's file; null without --plot.
  AtomicFile* plot() { return plot_file_.get(); }

  // Makes every file ready, and only then lets each replace its file: a small chart meets
  // a full disk only when it is made ready, and the table must not be left in place when
  // it does. A rename that fails takes back the files already renamed (the old file
  // back, or none where there was none); the files still unpublished are discarded.
  WriteResult publish();

 private:
  std::ostream& standard_output_;
  std::unique_ptr<AtomicFile> plot_file_;
  std::unique_ptr<AtomicFile> output_file_;
  std::unique_ptr<AtomicFileOutput> output_buffer_;
  std::unique_ptr<std::ostream> output_stream_;
  std::string error_;
};

}  // namespace gxeplan::table
