#include "table/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "batch/standard_descriptors.h"
#include "engine/shown_text.h"

namespace gxeplan::table {

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first {};
  struct stat second {};
  const bool first_exists = stat(a.c_str(), &first) == 0;
  const bool second_exists = stat(b.c_str(), &second) == 0;
  if (first_exists && second_exists) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  if (first_exists || second_exists) return false;
  // Neither file is there yet: the same file if their links (y.svg -> x.svg, two links
  // to one name) and folders (./, d/..) end at the same name.
  const std::string destination = destination_name(a);
  return !destination.empty() && destination == destination_name(b);
}

bool names_standard_output(const std::string& path) {
  struct stat file {};
  struct stat out {};
  return !standard_descriptor_was_closed(STDOUT_FILENO) && stat(path.c_str(), &file) == 0 &&
         fstat(STDOUT_FILENO, &out) == 0 && file.st_dev == out.st_dev && file.st_ino == out.st_ino;
}

std::string standard_output_failure(const std::ostream& out) {
  std::string message = "cannot write standard output";
  if (const auto* descriptor = dynamic_cast<const DescriptorOutput*>(out.rdbuf())) {
    if (descriptor->error() != 0) message += std::string(": ") + std::strerror(descriptor->error());
  }
  return message;
}

RunOutputs::RunOutputs(const std::optional<std::string>& output,
                       const std::optional<std::string>& plot, std::ostream& standard_output)
    : standard_output_(standard_output) {
  // A table bound for a standard output that cannot take it (closed when the program
  // started) is known to fail before any row is solved.
  if (!output && !standard_output_) {
    error_ = standard_output_failure(standard_output_);
    return;
  }
  if (plot) {
    plot_file_ = std::make_unique<AtomicFile>(*plot);
    if (!plot_file_->ok()) {
      error_ = plot_file_->error();
      return;
    }
  }
  if (output) {
    output_file_ = std::make_unique<AtomicFile>(*output);
    if (!output_file_->ok()) {
      error_ = output_file_->error();
      return;
    }
    output_buffer_ = std::make_unique<AtomicFileOutput>(*output_file_);
    output_stream_ = std::make_unique<std::ostream>(output_buffer_.get());
  }
}

std::string RunOutputs::table_failure() const {
  if (!output_file_) return standard_output_failure(standard_output_);
  const std::string& error = output_file_->error();
  return error.empty() ? "cannot write '" + shown(output_file_->path(), kShownNameLength) + "'"
                       : error;
}

WriteResult RunOutputs::publish() {
  std::vector<AtomicFile*> files;
  for (AtomicFile* file : {output_file_.get(), plot_file_.get()}) {
    if (file != nullptr) files.push_back(file);
  }
  for (AtomicFile* file : files) {
    const WriteResult prepared = file->prepare();
    if (!prepared.ok) return prepared;
  }
  // Every file but the last can still be taken back when a later rename fails (a name
  // taken by a folder meanwhile, a file system gone read-only).
  for (std::size_t n = 0; n < files.size(); ++n) {
    const bool last = n + 1 == files.size();
    const WriteResult published = last ? files[n]->publish() : files[n]->publish_revocably();
    if (!published.ok) {
      while (n-- > 0) files[n]->revoke();
      return published;
    }
  }
  for (AtomicFile* file : files) file->confirm();
  return {true, ""};
}

}  // namespace gxeplan::table
