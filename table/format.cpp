/*
 * Writes a planning table to a stream row by row, as aligned text, CSV, TSV or JSON, and picks the
 * format from an option's word or a file's ending. The constructor fixes the columns and, for
 * text, their widths. After that, begin() writes the header or the array's start, write() adds one
 * row, and end() closes the JSON and flushes, in that order. Each line is put together in the
 * reused buffer line_ before it goes to the stream.
 */
#include "table/format.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "plan/test_text.h"

namespace gxeplan::table {
namespace {

char separator_of(Format format) { return format == Format::csv ? ',' : '\t'; }

}  // namespace

Format format_of_file(std::string_view path) {
  const auto ends_with = [&](std::string_view ending) {
    // The ending alone is no match, so a file called just ".csv" gets text. The test also keeps
    // the index below from wrapping for a path shorter than the ending.
    if (path.size() <= ending.size()) return false;
    for (std::size_t n = 0; n < ending.size(); ++n) {
      const char c = path[path.size() - ending.size() + n];
      // Only the path's character is lowered, so the endings passed in must be lower case. The
      // cast is needed because std::tolower is undefined for a negative char.
      if (std::tolower(static_cast<unsigned char>(c)) != ending[n]) return false;
    }
    return true;
  };
  if (ends_with(".csv")) return Format::csv;
  if (ends_with(".tsv")) return Format::tsv;
  if (ends_with(".json")) return Format::json;
  return Format::text;
}

// Case matters here, unlike in a file's ending: "CSV" is refused. On false, format keeps the value
// it had.
bool parse_format(std::string_view name, Format& format) {
  if (name == "text") {
    format = Format::text;
  } else if (name == "csv") {
    format = Format::csv;
  } else if (name == "tsv") {
    format = Format::tsv;
  } else if (name == "json") {
    format = Format::json;
  } else {
    return false;
  }
  return true;
}

TableWriter::TableWriter(Format format, const Grid& grid, Solve solve, std::ostream& out,
                         bool simulated, bool size_simulated)
    : format_(format),
      solve_(solve),
      out_(out),
      columns_(
          columns_of(shape_of(grid, solve, simulated, format == Format::text, size_simulated))),
      test_line_(format == Format::text ? describe_test(constant_test(grid), true) : "") {
  // Only the text format fills width_, so append_aligned() may be called for no other.
  for (const Column* column : columns_) {
    if (format_ == Format::text) {
      width_.push_back(std::max(column->name.size(), column->text_width(grid, solve_)));
    }
  }
  if (format_ == Format::json) json_key_ = json_keys(columns_);
}

void TableWriter::begin() {
  switch (format_) {
    case Format::text:
      // The test as far as it is the same in every row; what varies has its columns.
      line_ = test_line_.empty() ? "" : "Test: " + test_line_ + "\n";
      for (std::size_t n = 0; n < columns_.size(); ++n) append_aligned(n, columns_[n]->name);
      line_.push_back('\n');
      out_ << line_;
      break;
    case Format::csv:
    case Format::tsv:
      line_.clear();
      for (std::size_t n = 0; n < columns_.size(); ++n) {
        if (n > 0) line_.push_back(separator_of(format_));
        line_ += columns_[n]->name;
      }
      line_.push_back('\n');
      out_ << line_;
      break;
    case Format::json:
      out_ << kJsonStart;
      break;
  }
}

void TableWriter::write(const DesignRow& row, const RowResult& result,
                        const RowSimulation& simulation, const RowSimulation& size) {
  const RowView view{row, result, simulation, solve_, &size};
  switch (format_) {
    case Format::text:
      write_text(view);
      break;
    case Format::csv:
    case Format::tsv:
      write_separated(view, separator_of(format_));
      break;
    case Format::json:
      write_json(view);
      break;
  }
  // Counted after the row is out: write_json() must still see 0 at the first row, so that three
  // rows get two separators.
  ++rows_written_;
}

void TableWriter::end() {
  if (format_ == Format::json) out_ << (rows_written_ == 0 ? kJsonEmptyEnd : kJsonEnd);
  out_.flush();
}

// Numbers right-aligned and names left-aligned under their headers, two blanks apart; the
// last column (the status) is left-aligned and not padded.
void TableWriter::append_aligned(std::size_t n, std::string_view text) {
  if (n > 0) line_ += "  ";
  // A text as wide as its column or wider is written whole, and the size test keeps the
  // subtractions below from wrapping. In a column 6 wide, "0.80" gets two blanks.
  const bool padded = n + 1 < columns_.size() && text.size() < width_[n];
  if (padded && !columns_[n]->left_aligned) line_.append(width_[n] - text.size(), ' ');
  line_ += text;
  if (padded && columns_[n]->left_aligned) line_.append(width_[n] - text.size(), ' ');
}

void TableWriter::write_text(const RowView& view) {
  line_.clear();
  for (std::size_t n = 0; n < columns_.size(); ++n) {
    // The cell is built apart from the line because its length must be known before the blanks
    // that may precede it.
    cell_.clear();
    append_text(columns_[n]->cell(view), cell_);
    append_aligned(n, cell_);
  }
  line_.push_back('\n');
  out_ << line_;
}

void TableWriter::write_separated(const RowView& view, char separator) {
  line_.clear();
  for (std::size_t n = 0; n < columns_.size(); ++n) {
    if (n > 0) line_.push_back(separator);
    append_separated(columns_[n]->cell(view), line_);
  }
  line_.push_back('\n');
  out_ << line_;
}

// One object per row, one row per line, inside a JSON array.
void TableWriter::write_json(const RowView& view) {
  line_.clear();
  if (rows_written_ > 0) line_ += kJsonBetween;
  append_json_object(columns_, json_key_, view, line_);
  out_ << line_;
}

}  // namespace gxeplan::table
