// The built program as a user runs it: the chart files, the progress bar under a
// pseudo-terminal and its absence elsewhere, Ctrl-C, and write errors that name the file.

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

// About 2.4 s in a release build on one core, 3.3 s under the sanitizers: well past the
// second after which the bar appears, on a machine half as fast or twice as fast.
const std::vector<std::string> kLongRun = {
    "--k",        "4",      "--probg",   "0.3",   "--c", "1",        "--or-e",
    "1.5",        "--or-g", "2",         "--ror", "2",   "--ncases", "100:1000:100",
    "--simulate", "30000",  "--threads", "1"};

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

// The chart's size is 800 x 520 CSS pixels, twice that in PNG pixels, and 600 x 390 PDF
// points.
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

  const testing_support::SvgRoot root = testing_support::parse_svg(read_file(svg));
  EXPECT_TRUE(root.parsed);
  EXPECT_EQ(root.root, "svg");
  EXPECT_EQ(root.attributes.at("width"), "800px");
  EXPECT_EQ(root.attributes.at("height"), "520px");
  EXPECT_EQ(root.attributes.at("viewBox"), "0 0 800 520");

  cairo_surface_t* image = testing_support::check_png(png, 1600, 1040);
  ASSERT_NE(image, nullptr);
  // The three curves in the first colours of the palette.
  EXPECT_GT(testing_support::pixels_of_colour(image, 0x0072b2), 500);
  EXPECT_GT(testing_support::pixels_of_colour(image, 0xd55e00), 500);
  EXPECT_GT(testing_support::pixels_of_colour(image, 0x009e73), 500);
  cairo_surface_destroy(image);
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

constexpr auto kPatience = 60s;

TEST(TableProgram, ProgressBarIsDrawnOnATerminalAndErasedAtTheEnd) {
  ScratchDir dir;
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  Capture out(dir, "table.txt");
  Program program(kLongRun, out.fd(), fileno(terminal.program_side()), true);
  ASSERT_TRUE(program.started());
  terminal.read_until(" studies  ", kPatience);
  const int status = program.wait();
  const std::string screen = terminal.read_available();

  EXPECT_EQ(status, 0);
  // Studies done (10 rows of 30000), percent, bar, rate and time left; which counts are
  // drawn depends on the machine's speed.
  for (const std::string part :
       {"\r", "/300000 studies ", "% [#", ".]  ", " studies/s  0:0", " left\033[K"}) {
    EXPECT_NE(screen.find(part), std::string::npos) << part << " in " << screen;
  }
  EXPECT_EQ(screen.substr(screen.size() - 4), "\r\033[K") << screen;
  EXPECT_EQ(screen_lines(screen), std::vector<std::string>{""}) << screen;
  const std::string table = out.text();
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 12) << table;
}

// One row of many studies: the bar counts the studies as they are simulated, so that it
// moves and estimates the time left long before the row ends.
TEST(TableProgram, TheBarCountsStudiesWithinARowAndEstimatesTheTimeLeft) {
  ScratchDir dir;
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  // Minutes of work: stopped by Ctrl-C once the bar has been seen.
  const std::vector<std::string> one_row = {
      "--k",    "4", "--probg", "0.3", "--c",      "1",   "--or-e",     "1.5",
      "--or-g", "2", "--ror",   "2",   "--ncases", "500", "--simulate", "100000000"};
  Program program(one_row, testing_support::kDevNull, fileno(terminal.program_side()), true);
  ASSERT_TRUE(program.started());
  const std::string shown = terminal.read_until(" left", kPatience);
  program.interrupt();
  EXPECT_EQ(program.wait(), 130);
  // The last line drawn: some studies done, none of the table's one row written, and an
  // estimate of the time left.
  const std::size_t start = shown.rfind('\r');
  ASSERT_NE(start, std::string::npos) << shown;
  const std::string line = shown.substr(start + 1);
  const std::size_t slash = line.find("/100000000 studies ");
  ASSERT_NE(slash, std::string::npos) << line;
  EXPECT_GT(std::stoll(line.substr(0, slash)), 0) << line;
  EXPECT_EQ(line.find("--:--"), std::string::npos) << line;
}

// The table goes to the bar's terminal: the bar makes way, and what stays on the screen
// is the table alone.
TEST(TableProgram, TableWrittenToTheBarsTerminalStandsAloneOnTheScreen) {
  PseudoTerminal terminal(100);
  ASSERT_TRUE(terminal.ok());
  const int screen_fd = fileno(terminal.program_side());
  Program program(kLongRun, screen_fd, screen_fd, true);
  ASSERT_TRUE(program.started());
  terminal.read_until(" studies  ", kPatience);
  const int status = program.wait();
  const std::string screen = terminal.read_available();

  EXPECT_EQ(status, 0);
  EXPECT_NE(screen.find(" studies/s"), std::string::npos) << screen;
  const std::vector<std::string> lines = screen_lines(screen);
  ASSERT_EQ(lines.size(), 13u) << screen;
  EXPECT_EQ(lines[0].rfind("Test: ", 0), 0u) << screen;
  EXPECT_EQ(lines[1].rfind("k  probg  c  or_e", 0), 0u) << screen;
  for (std::size_t i = 2; i < 12; ++i) {
    EXPECT_EQ(lines[i].rfind("4    0.3  1   1.5     2    2", 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].find("studies"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(lines[12], "");
}

TEST(TableProgram, WithoutATerminalNothingReachesStandardError) {
  ScratchDir dir;
  Capture err(dir, "err.txt");
  Program program(kLongRun, -1, err.fd(), true);
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait(), 0);
  EXPECT_EQ(err.text(), "");
}

TEST(TableProgram, CtrlCStopsWithStatus130AndLeavesNoFile) {
  ScratchDir dir;
  Capture err(dir, "err.txt");
  ScratchDir files;
  // Hours of work: only Ctrl-C ends it within the test.
  Program program(with(kPowerTable, {"--simulate", "100000000", "--plot", files.file("p.svg"),
                                     "--output", files.file("t.csv")}),
                  -1, err.fd());
  ASSERT_TRUE(program.started());
  // The temporaries are made before the first row is solved, after the handler is set.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (files.names().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(files.names().size(), 2u);
  std::this_thread::sleep_for(200ms);  // well inside the simulation
  program.interrupt();
  const auto interrupted_at = std::chrono::steady_clock::now();
  EXPECT_EQ(program.wait(), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - interrupted_at, 5s);
  EXPECT_TRUE(files.names().empty());
  EXPECT_EQ(err.text(), "");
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
