// The built program as a user runs it: the chart files, the progress bar under a
// pseudo-terminal and its absence elsewhere, Ctrl-C, and write errors that name the file.
// No test waits for time to pass: the bar is awaited on the terminal, while the program
// waits on a pipe the test has not read yet, and where the bar must be there from the
// start, the run is made in process with a bar shown at once.

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/output_stream.h"
#include "table/run_table.h"
#include "tests/support/chart_files.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawned_program.h"

namespace gxeplan {
namespace {

using namespace std::chrono_literals;
using testing_support::PseudoTerminal;
using testing_support::read_file;
using testing_support::ScratchDir;

const std::vector<std::string> kPowerTable = {
    "--k", "4",      "--probg", "0.3",   "--c",       "1",        "--or-e",
    "1.5", "--or-g", "2",       "--ror", "1.5,2,2.5", "--ncases", "100:1000:100"};

// Ten rows of a hundred studies each.
const std::vector<std::string> kSimulatedRun = {
    "--k",        "4",      "--probg",   "0.3",   "--c", "1",        "--or-e",
    "1.5",        "--or-g", "2",         "--ror", "2",   "--ncases", "100:1000:100",
    "--simulate", "100",    "--threads", "1"};

// 99,999 rows of text, about 7 MB: a hundred times what a pipe holds, so that the program
// waits at its standard output for as long as the test leaves the pipe unread.
const std::vector<std::string> kManyRows = {"--k",   "4",      "--probg",  "0.3",       "--c",
                                            "1",     "--or-e", "1.5",      "--or-g",    "2",
                                            "--ror", "2",      "--ncases", "2:100000:1"};

// The descriptors are those of the program's standard output and error.
class Program : public testing_support::SpawnedProgram {
 public:
  explicit Program(const std::vector<std::string>& args, int out = testing_support::kDevNull,
                   int err = testing_support::kDevNull, bool terminal_type = false)
      : SpawnedProgram(GXEPLAN_TABLE_BINARY, args, {testing_support::kDevNull, out, err},
                       terminal_type) {}
};

// A file in the scratch folder that the program writes to, read back after the run.
class Capture : public testing_support::Capture {
 public:
  Capture(const ScratchDir& dir, const std::string& name)
      : testing_support::Capture(dir.file(name)) {}
};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The chart's size is 800 x 520 CSS pixels, the PNG's at 300 pixels per inch, and 600 x
// 390 PDF points; the SVG carries its words as text.
TEST(TableProgram, WritesAPowerChartAsAValidSvgPngAndPdfOfTheExpectedSize) {
  ScratchDir dir;
  const std::string svg = dir.file("power.svg");
  const std::string png = dir.file("power.png");
  const std::string pdf = dir.file("power.PDF");
  for (const std::string& path : {svg, png, pdf}) {
    Program program(with(kPowerTable, {"--power", "0.8", "--plot", path}));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(), 0) << path;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"power.PDF", "power.png", "power.svg"}));
  testing_support::check_pdf(pdf, 600, 390);

  const std::string svg_text = read_file(svg);
  const testing_support::SvgRoot root = testing_support::parse_svg(svg_text);
  EXPECT_TRUE(root.parsed);
  EXPECT_EQ(root.root, "svg");
  EXPECT_EQ(root.attributes.at("width"), "800px");
  EXPECT_EQ(root.attributes.at("height"), "520px");
  EXPECT_EQ(root.attributes.at("viewBox"), "0 0 800 520");
  EXPECT_NE(svg_text.find(">Number of cases</text>"), std::string::npos);
  EXPECT_NE(svg_text.find(">Target power 0.8</text>"), std::string::npos);

  cairo_surface_t* image = testing_support::check_png(png, 2500, 1625);
  ASSERT_NE(image, nullptr);
  // The three curves in the first colours of the palette.
  EXPECT_GT(testing_support::pixels_of_colour(image, 0x0072b2), 500);
  EXPECT_GT(testing_support::pixels_of_colour(image, 0xd55e00), 500);
  EXPECT_GT(testing_support::pixels_of_colour(image, 0x009e73), 500);
  cairo_surface_destroy(image);
}

// Cairo writes the face's ascent and descent into the PDF's font descriptors, in
// thousandths of an em: poppler boxes each word by its size times their sum.
double pdf_line_height_em(const std::string& pdf) {
  const std::size_t ascent = pdf.find("/Ascent ");
  const std::size_t descent = pdf.find("/Descent ");
  if (ascent == std::string::npos || descent == std::string::npos) return 0.0;
  return (std::stod(pdf.substr(ascent + 8)) - std::stod(pdf.substr(descent + 9))) / 1000.0;
}

// A chart for a journal's column, 3.5 x 2.6 inches, read back from its PDF by poppler:
// every word set at 7 points or more (its title at 8.5), the subscripts at 6 (the least
// journals take for them); the PNG 1050 x 780 pixels at 300 per inch, the SVG the size in
// CSS pixels.
TEST(TableProgram, AtAJournalColumnTheChartsWordsAreSevenPointsOrMore) {
  if (!testing_support::have_pdftotext()) {
    GTEST_SKIP() << "pdftotext (Debian's poppler-utils, installed by tools/install-deps all) is "
                    "missing: the PDF's words are not measured";
  }
  ScratchDir dir;
  for (const char* name : {"column.pdf", "column.png", "column.svg"}) {
    Program program(with(
        kPowerTable, {"--power", "0.8", "--plot-size", "3.5inx2.6in", "--plot", dir.file(name)}));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(), 0) << name;
  }
  const std::string pdf = dir.file("column.pdf");
  EXPECT_NE(testing_support::pdfinfo(pdf).find("Page size:       252 x 187.2 pts\n"),
            std::string::npos);
  const double em = pdf_line_height_em(read_file(pdf));
  ASSERT_GT(em, 1.0);
  const std::vector<testing_support::PdfWord> words = testing_support::pdf_words(pdf);
  ASSERT_GT(words.size(), 40u);
  constexpr double kSlack = 0.005;  // poppler's boxes are written to the millionth of a point
  double smallest = 100.0;
  std::vector<std::string> subscripts;
  for (const testing_support::PdfWord& word : words) {
    // The y axis' title reads upwards: its box is taller than wide, its size across it.
    const double wide = word.right - word.left;
    const double high = word.bottom - word.top;
    const bool turned = word.text == "Power" && high > wide;
    const double across = turned ? wide : high;
    const double size = across / em;
    if (size < 7.0 - kSlack) {
      subscripts.push_back(word.text);
      EXPECT_GE(size, 6.0 - kSlack) << word.text;
    } else {
      smallest = std::min(smallest, size);
    }
    if (word.text == "Power" && !turned) {
      EXPECT_NEAR(size, 8.5, kSlack);  // the title's first word
    }
  }
  EXPECT_NEAR(smallest, 7.0, kSlack);
  // The subscripts of OR_{E|G=0}, OR_{G|E=0} and the legend's ROR_{E|G}, and nothing else.
  std::sort(subscripts.begin(), subscripts.end());
  EXPECT_EQ(subscripts, (std::vector<std::string>{"E|G", "E|G=0", "G|E=0"}));

  cairo_surface_t* image = testing_support::check_png(dir.file("column.png"), 1050, 780);
  cairo_surface_destroy(image);
  const testing_support::SvgRoot root =
      testing_support::parse_svg(read_file(dir.file("column.svg")));
  EXPECT_EQ(root.attributes.at("width"), "336px");
  EXPECT_EQ(root.attributes.at("height"), "249.6px");
}

// What a terminal shows after the bytes, line by line: '\r' returns to the start of the
// line, ESC [ K erases to its end, '\n' starts a new line.
std::vector<std::string> screen_lines(const std::string& bytes) {
  const std::string erase = "\033[K";
  std::vector<std::string> lines(1);
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string& line = lines.back();
    if (bytes[i] == '\r') {
      cursor = 0;
    } else if (bytes[i] == '\n') {
      lines.emplace_back();
      cursor = 0;
    } else if (bytes.compare(i, erase.size(), erase) == 0) {
      line.resize(cursor);
      i += erase.size() - 1;
    } else {
      if (cursor == line.size()) {
        line.push_back(bytes[i]);
      } else {
        line[cursor] = bytes[i];
      }
      ++cursor;
    }
  }
  return lines;
}

// Far longer than any machine takes to start the program and draw the bar; waited for in
// full only by a test that fails.
constexpr auto kPatience = 60s;

// The last line of the bar drawn whole: the text between a '\r' and the erase to the end
// of the line that ends each redraw. Empty before the first.
std::string last_bar_line(const std::string& screen) {
  const std::size_t end = screen.rfind("\033[K");
  if (end == std::string::npos) return "";
  const std::size_t start = screen.rfind('\r', end);
  if (start == std::string::npos) return "";
  return screen.substr(start + 1, end - start - 1);
}

// The count of a bar line "   12/100000000 studies ...", or -1 when the line is none.
long long counted(const std::string& line, const std::string& of) {
  const std::size_t slash = line.find(of);
  if (slash == std::string::npos) return -1;
  try {
    return std::stoll(line.substr(0, slash));
  } catch (const std::exception&) {
    return -1;
  }
}

// Whether the screen has shown a bar that counts some of the units: the run is inside its
// rows (its simulation, with studies), its files opened and its handler set.
std::function<bool(const std::string&)> bar_counting(const std::string& of) {
  return [of](const std::string& screen) { return counted(last_bar_line(screen), of) > 0; };
}

// The bar appears after a second, whatever the machine's speed: the program cannot end
// before, waiting at a pipe that the test reads only once the bar is there.
TEST(TableProgram, ProgressBarIsDrawnOnATerminalAndErasedAtTheEnd) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  testing_support::Pipe out;
  ASSERT_TRUE(out.ok());
  Program program(kManyRows, out.writer(), fileno(terminal.program_side()), true);
  ASSERT_TRUE(program.started());
  out.close_writer();
  terminal.read_until(" rows/s", kPatience);
  const std::string table = out.read_all();
  const int status = program.wait();
  const std::string screen = terminal.drain(kPatience);

  EXPECT_EQ(status, 0);
  // Rows done, percent, bar, rate and time left; which counts are drawn depends on the
  // machine's speed.
  for (const std::string part : {"\r", "/99999 rows ", "% [", "]  ", " rows/s  ", " left\033[K"}) {
    EXPECT_NE(screen.find(part), std::string::npos) << part << " in " << screen;
  }
  EXPECT_EQ(screen.substr(screen.size() - 4), "\r\033[K") << screen;
  EXPECT_EQ(screen_lines(screen), std::vector<std::string>{""}) << screen;
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2 + 99999);
}

// One row of many studies: the bar counts the studies as they are simulated, so that it
// moves and estimates the time left long before the row ends.
TEST(TableProgram, TheBarCountsStudiesWithinARowAndEstimatesTheTimeLeft) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  // Minutes of work: stopped by Ctrl-C once the bar has counted studies.
  const std::vector<std::string> one_row = {
      "--k",    "4", "--probg", "0.3", "--c",      "1",   "--or-e",     "1.5",
      "--or-g", "2", "--ror",   "2",   "--ncases", "500", "--simulate", "100000000"};
  Program program(one_row, testing_support::kDevNull, fileno(terminal.program_side()), true);
  ASSERT_TRUE(program.started());
  const std::string shown = terminal.read_until(bar_counting("/100000000 studies "), kPatience);
  program.interrupt();
  EXPECT_EQ(program.wait_for(kPatience), 130);
  // The last line drawn whole: some studies done, none of the table's one row written,
  // and a rate, from which the time left is estimated (shown as --:-- beyond a day, as a
  // machine slower than 1157 studies a second would estimate it).
  const std::string line = last_bar_line(shown);
  EXPECT_GT(counted(line, "/100000000 studies "), 0) << shown;
  EXPECT_NE(line.find(" studies/s  "), std::string::npos) << line;
  EXPECT_EQ(line.find("-- studies/s"), std::string::npos) << line;
  EXPECT_NE(line.find(" left"), std::string::npos) << line;
}

// In process, the bar shown at once and never redrawn: the table goes to the bar's
// terminal, the bar makes way, and what stays on the screen is the table alone.
TEST(TableProgram, TableWrittenToTheBarsTerminalStandsAloneOnTheScreen) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  DescriptorOutput screen_output(fileno(terminal.program_side()));
  std::ostream out(&screen_output);
  std::ostringstream err;
  table::Terminal bar;
  bar.progress = terminal.program_side();
  bar.out_is_terminal = true;
  bar.timing = ProgressTiming{std::chrono::milliseconds(0), std::chrono::hours(1)};
  std::vector<const char*> argv = {"gxeplan-table"};
  for (const std::string& a : kSimulatedRun) argv.push_back(a.c_str());
  const int status = table::run_table(static_cast<int>(argv.size()), argv.data(), out, err, bar);
  out.flush();
  const std::string screen = terminal.drain(kPatience);

  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(screen.rfind("\r   0/1000 studies   0% [", 0), 0u) << screen;
  const std::vector<std::string> lines = screen_lines(screen);
  ASSERT_EQ(lines.size(), 13u) << screen;
  EXPECT_EQ(lines[0].rfind("Test: ", 0), 0u) << screen;
  EXPECT_EQ(lines[1].rfind("k  probg  c  or_e", 0), 0u) << screen;
  for (std::size_t i = 2; i < 12; ++i) {
    EXPECT_EQ(lines[i].rfind("4    0.3  1   1.5     2    2", 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].find("studies"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(err.str(), "");
}

// In process, with a bar that would be drawn at once on a terminal: a file gets none.
TEST(TableProgram, WithoutATerminalNothingReachesTheBarsStream) {
  ScratchDir dir;
  std::FILE* log = std::fopen(dir.file("err.txt").c_str(), "w");
  ASSERT_NE(log, nullptr);
  std::ostringstream out;
  std::ostringstream err;
  table::Terminal bar;
  bar.progress = log;
  bar.timing = ProgressTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(1)};
  std::vector<const char*> argv = {"gxeplan-table"};
  for (const std::string& a : kSimulatedRun) argv.push_back(a.c_str());
  const int status = table::run_table(static_cast<int>(argv.size()), argv.data(), out, err, bar);
  std::fclose(log);

  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(read_file(dir.file("err.txt")), "");
  EXPECT_EQ(err.str(), "");
  const std::string table = out.str();
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 12);
}

// Ctrl-C once the bar counts studies, inside a run of hours: the run stops within its
// rows, for else the patience runs out.
TEST(TableProgram, CtrlCStopsWithStatus130AndLeavesNoFile) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  ScratchDir files;
  Program program(with(kPowerTable, {"--simulate", "100000000", "--threads", "2", "--plot",
                                     files.file("p.svg"), "--output", files.file("t.csv")}),
                  -1, fileno(terminal.program_side()), true);
  ASSERT_TRUE(program.started());
  terminal.read_until(bar_counting("/3000000000 studies "), kPatience);
  program.interrupt();
  EXPECT_EQ(program.wait_for(kPatience), 130);
  EXPECT_FALSE(program.killed_by_a_signal());
  EXPECT_TRUE(files.names().empty());
  // Nothing but the bar, erased.
  EXPECT_EQ(screen_lines(terminal.drain(kPatience)), std::vector<std::string>{""});
}

// /dev/full fails every write as a full disk does.
TEST(TableProgram, AFullStandardOutputIsReportedWithStatusOneAndLeavesNoChart) {
  ScratchDir dir;
  Capture err(dir, "err.txt");
  ScratchDir files;
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  Program program(with(kPowerTable, {"--plot", files.file("p.png")}), full, err.fd());
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait(), 1);
  close(full);
  EXPECT_EQ(err.text(), "gxeplan-table: cannot write standard output: No space left on device\n");
  EXPECT_TRUE(files.names().empty());
}

// Through a link in the scratch folder, which gives the chart its ending; the link and
// the device stay as they were.
TEST(TableProgram, AChartOnAFullDiskIsReportedWithItsNameAndStatusOne) {
  ScratchDir dir;
  Capture err(dir, "err.txt");
  ScratchDir files;
  const std::string chart = files.file("full.png");
  ASSERT_EQ(symlink("/dev/full", chart.c_str()), 0);
  Program program(with(kPowerTable, {"--plot", chart}), -1, err.fd());
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait(), 1);
  EXPECT_EQ(err.text(), "gxeplan-table: cannot write '" + chart + "': No space left on device\n");
  EXPECT_EQ(files.names(), std::vector<std::string>{"full.png"});
  struct stat link {};
  ASSERT_EQ(lstat(chart.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
}

}  // namespace
}  // namespace gxeplan
