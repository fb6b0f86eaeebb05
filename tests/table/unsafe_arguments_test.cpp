// Arguments that a user did not mean, or that a message must not repeat as given: an
// option whose value is missing takes no other option for it; a grid too large is
// refused from its counts, before any of its lists is built; and a value holding control
// characters or thousands of digits is shown escaped and cut.
//
// This test program counts the heap through its own global operator new, so that a
// list built only to be refused shows as the memory it took.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "table/options.h"
#include "table/run_table.h"
#include "tests/support/scratch_dir.h"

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

namespace gxeplan::table {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome table(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"gxeplan-table"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_table(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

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
      {design({"--ror", "2", "--ncases", "100", "--alpha", "0.01:0.02:1e-8"}),
       "--alpha takes one value"},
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

}  // namespace
}  // namespace gxeplan::table
