// Arguments that a user did not mean, or that a message must not repeat as given: an
// option whose value is missing takes no other option for it; a grid too large is
// refused from its counts, before any of its lists is built; and a value holding control
// characters or thousands of digits is shown escaped and cut.
//
// This test program counts the heap through its own global operator new, so that a
// list built only to be refused shows as the memory it took.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/shown_text.h"
#include "table/options.h"
#include "table/run_table.h"
#include "tests/support/scratch_dir.h"
#include "tests/table/in_process_table.h"

namespace {

// Every block carries its size in front, at the alignment that operator new promises.
constexpr std::size_t kHeader = alignof(std::max_align_t);
std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* counted_allocation(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = held_bytes.fetch_add(size) + size;
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void counted_release(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  held_bytes.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* pointer) noexcept { counted_release(pointer); }
void operator delete[](void* pointer) noexcept { counted_release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_release(pointer); }
// The library's own buffers (std::stable_sort's) come from the nothrow forms: they must be
// this program's too, or their blocks, freed above, would lack the header.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_allocation(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept { counted_release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { counted_release(pointer); }

namespace gxeplan::table {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;

using Outcome = TableOutcome;

Outcome table(const std::vector<std::string>& args) { return run_in_process(args); }

std::vector<std::string> design(const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--k", "4",      "--probg", "0.3",    "--c",
                                   "1",   "--or-e", "1.5",     "--or-g", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// For the life of the object the test runs in a scratch folder, where a file of a
// relative name would be made.
class InScratchFolder {
 public:
  InScratchFolder() {
    char* here = getcwd(nullptr, 0);
    if (here != nullptr) saved_ = here;
    std::free(here);
    EXPECT_EQ(chdir(dir_.path().c_str()), 0);
  }
  ~InScratchFolder() { EXPECT_EQ(chdir(saved_.c_str()), 0); }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;
  const ScratchDir& dir() const { return dir_; }

 private:
  ScratchDir dir_;
  std::string saved_;
};

// `-o --two-sided` used to write the table to a file named "--two-sided" and run the
// one-sided test.
TEST(UnsafeArguments, AnOptionGivenAsTheValueOfAnotherIsAUsageError) {
  const InScratchFolder here;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {design({"--ror", "0.5", "--ncases", "100", "-o", "--two-sided"}),
       "gxeplan-table: -o/--output needs a file name\n"},
      {design({"--ror", "0.5", "--ncases", "100", "--output", "--plot", "p.svg"}),
       "gxeplan-table: -o/--output needs a file name\n"},
      {design({"--ror", "0.5", "--ncases", "100", "--plot", "--format=csv"}),
       "gxeplan-table: --plot needs a file name\n"},
      {design({"--ror", "--ncases", "100"}), "gxeplan-table: --ror needs a value\n"},
      {design({"--ror", "2", "--ncases", "100", "--format", "-h"}),
       "gxeplan-table: --format needs a value\n"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome o = table(args);
    EXPECT_EQ(o.status, kUsageStatus) << message;
    EXPECT_EQ(o.out, "") << message;
    EXPECT_EQ(o.err, message);
  }
  EXPECT_TRUE(here.dir().names().empty());
}

TEST(UnsafeArguments, AFileNamedAsAnOptionCanStillBeGivenWithAnEqualsSign) {
  const InScratchFolder here;
  const Outcome o = table(design({"--ror", "0.5", "--ncases", "100", "--output=--two-sided"}));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(here.dir().names(), std::vector<std::string>{"--two-sided"});
  EXPECT_EQ(read_file(here.dir().file("--two-sided")),
            table(design({"--ror", "0.5", "--ncases", "100"})).out);
}

// Built, the six lists of ten million values would take 480 MB; a list of ten million
// values is within its own limit and takes 80 MB.
TEST(UnsafeArguments, AGridTooLargeIsRefusedWithoutBuildingItsLists) {
  constexpr std::size_t kFewMegabytes = std::size_t{4} << 20;
  const std::string ten_million = "1:10000000:1";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--k", "4", "--probg", "1e-7:0.9999999:1e-7", "--c", ten_million, "--or-e", ten_million,
        "--or-g", ten_million, "--ror", ten_million, "--ncases", "2:10000001:1"},
       "the grid has more than 10000000 rows; give fewer values"},
      {design({"--ror", ten_million, "--ncases", "100,200"}),
       "the grid has more than 10000000 rows; give fewer values"},
      {design({"--ror", "2", "--ncases", "100", "--simulate", ten_million}),
       "--simulate takes one value"},
      // The levels are a list of the grid like any other.
      {design({"--ror", "2", "--ncases", "2:10001:1", "--alpha", "0.01:0.02:1e-6"}),
       "the grid has more than 10000000 rows; give fewer values"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<const char*> argv = {"gxeplan-table"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    const std::size_t before = held_bytes.load();
    peak_bytes.store(before);
    const CommandLine command = read_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(command.action, CommandLine::Action::refuse) << message;
    EXPECT_EQ(command.text, message);
    EXPECT_LT(peak_bytes.load() - before, kFewMegabytes) << message;
  }
}

// Each message is one line, whatever the value holds, and short, however long it is.
TEST(UnsafeArguments, MessagesShowValuesEscapedAndCutToOneShortLine) {
  const std::string digits(5000, '1');
  const std::string cut = std::string(40, '1') + "...";
  std::string many_models = "dominant";
  for (int n = 0; n < 2000; ++n) many_models += n % 2 == 0 ? ",recessive" : ",dominant";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {design({"--ror", "2\n3", "--ncases", "100"}), "--ror: '2\\n3' is not a number"},
      {design({"--ror", "2", "--ncases", digits}), "--ncases: '" + cut + "' is out of range"},
      {design({"--ror", "1:" + digits + ":1", "--ncases", "100"}),
       "--ror: '" + cut + "' is out of range"},
      {design({"--ror", "2", "--ncases", "100", "--format", "csv\x1b[2J"}),
       "--format: 'csv\\x1b[2J' is not one of text, csv, tsv, json"},
      {design({"--ror", "2", "--ncases", "100", "--simulate", "10", "--seed", digits}),
       "--seed: '" + cut + "' is not a whole number from 0 to 18446744073709551615"},
      {design({"--ror", "2", "--ncases", "100", "--plot", "chart\n.eps"}),
       "--plot: 'chart\\n.eps' does not end in .svg, .png or .pdf"},
      {design({"--ror", "2", "--ncases", "100", "--bo\ngus"}),
       "unknown option --bo\\ngus (gxeplan-table --help lists the options)"},
      {design({"--ror", "2", "--ncases", "100", "--" + std::string(5000, 'x') + "=1"}),
       "unknown option --" + std::string(38, 'x') + "... (gxeplan-table --help lists the options)"},
      {design({"--ror", "2", "--ncases", "100", "st\x1b[2Jray"}),
       "unexpected argument 'st\\x1b[2Jray': every value follows its option, as in --ror 2"},
      {design({"--ror", "1.5", digits, "--ncases", "100"}),
       "--ror 1.5 " + std::string(30, '1') + "...: give a list (--ror 1.5," + std::string(36, '1') +
           "...) instead"},
      {design({"--ror", "2", "--ncases", "100", "-o", "missing/a\nb.csv"}),
       "cannot write 'missing/a\\nb.csv': No such file or directory"},
      // Names are values too: a test, a tail, a genotype model, an exposure kind.
      {design({"--ror", "2", "--ncases", "100", "--test", "wald\nnull\x1b[31mRED"}),
       "--test: 'wald\\nnull\\x1b[31mRED' is not one of wald-null, wald, lrt, case-only, score, "
       "joint, eb"},
      {design({"--ror", "2", "--ncases", "100", "--test", "wald," + digits}),
       "--test: '" + cut + "' is not one of wald-null, wald, lrt, case-only, score, joint, eb"},
      {design({"--ror", "2", "--ncases", "100", "--tail", "up\rper"}),
       "--tail: 'up\\rper' is not one of upper, lower, both"},
      {{"--genotype", "dominant,rec\x1b]0;x\x07", "--maf", "0.3", "--k", "4", "--c", "1", "--or-e",
        "1.5", "--or-g", "2", "--ror", "2", "--ncases", "100"},
       "--genotype: 'rec\\x1b]0;x\\x07' is not one of carrier, dominant, recessive, additive, "
       "codominant"},
      {{"--exposure", std::string(100000, 'x'), "--probg", "0.3", "--c", "1", "--or-e", "1.5",
        "--or-g", "2", "--ror", "2", "--ncases", "100"},
       "--exposure: '" + std::string(40, 'x') + "...' is not one of quantiles, binary, normal"},
      // Each model a name, but thousands of them.
      {design({"--ror", "2", "--ncases", "100", "--genotype", many_models}),
       "--probg is the carrier prevalence of --genotype carrier; --genotype "
       "dominant,recessive,dominant,recessive,do... takes --maf"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome o = table(args);
    EXPECT_EQ(o.err, "gxeplan-table: " + message + "\n");
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

// `gxeplan-table *` in a large folder: 10,000 names of 44 characters took half a minute
// to refuse while CLI11's message of them all was escaped name by name. The first is
// shown, escaped and cut, and the others counted.
TEST(UnsafeArguments, StrayArgumentsAreCountedAndTheFirstShownEscapedAndCut) {
  std::vector<std::string> folder;
  for (int n = 0; n < 10000; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "results_of_the_study_in_its_long_name_%04d.csv", n);
    folder.emplace_back(name);
  }
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {folder, "unexpected arguments 'results_of_the_study_in_its_long_name_00...' and 9999 more"},
      {{"x\ny", "--bogus"}, "unexpected argument 'x\\ny'"},
      {{"\xff\xfe", std::string(41, '\xe9')}, "unexpected arguments '\\xff\\xfe' and 1 more"},
  };
  for (const auto& [stray, message] : cases) {
    std::vector<std::string> args = design({"--ror", "2", "--ncases", "100", "--format", "csv"});
    args.insert(args.end(), stray.begin(), stray.end());
    const Outcome o = table(args);
    EXPECT_EQ(o.status, kUsageStatus);
    EXPECT_EQ(o.err,
              "gxeplan-table: " + message + ": every value follows its option, as in --ror 2\n");
  }
}

// A list of ten million values is within the rules; under a limit of 128 MiB of address
// space (where a table of one row takes less than 40) it cannot be built.
TEST(UnsafeArguments, RunningOutOfMemoryIsSaidInPlainWordsWithStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit";
#else
  constexpr rlim_t kAddressSpace = rlim_t{128} << 20;
  ScratchDir dir;
  const std::string err = dir.file("err.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDWR);
    if (err_fd < 0 || null < 0 || dup2(err_fd, 2) < 0 || dup2(null, 1) < 0) _exit(125);
    const rlimit limit{kAddressSpace, kAddressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    alarm(60);  // a list built after all would take its rows hours to solve
    execl(GXEPLAN_TABLE_BINARY, GXEPLAN_TABLE_BINARY, "--k", "4", "--probg", "0.3", "--c", "1",
          "--or-e", "1.5", "--or-g", "2", "--ror", "2", "--ncases", "2:10000001:1", "--threads",
          "1", static_cast<char*>(nullptr));
    _exit(125);
  }
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(read_file(err), "gxeplan-table: out of memory\n");
#endif
}

}  // namespace
}  // namespace gxeplan::table
