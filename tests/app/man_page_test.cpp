// The example of the calculator's man page, run as printed: its roff read back as man
// shows it, then given to the shell with the built calculator first on the PATH.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string slurp_command(const std::string& command, int& status) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The lines between .nf and .fi of the EXAMPLE section, with the escapes the page uses
// turned into what man prints for them.
std::vector<std::string> example_lines(const std::string& page) {
  std::ifstream in(page);
  std::vector<std::string> lines;
  bool in_example = false;
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) in_example = line == ".SH EXAMPLE";
    if (!in_example) continue;
    if (line == ".nf") {
      in_block = true;
      continue;
    }
    if (line == ".fi") break;
    if (!in_block) continue;
    std::string shown;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line.compare(i, 4, "\\(aq") == 0) {
        shown += '\'';
        i += 3;
      } else if (line.compare(i, 2, "\\e") == 0) {
        shown += '\\';
        i += 1;
      } else if (line.compare(i, 2, "\\-") == 0) {
        shown += '-';
        i += 1;
      } else {
        shown += line[i];
      }
    }
    lines.push_back(shown);
  }
  return lines;
}

TEST(ManPage, TheExampleRunsAsPrinted) {
  const std::vector<std::string> lines = example_lines(GXEPLAN_MAN_PAGE);
  ASSERT_EQ(lines.size(), 1u);
  // Where man is installed, what it prints is what the test reads.
  int status = -1;
  const std::string rendered =
      slurp_command("command -v man >/dev/null 2>&1 && MANWIDTH=200 man -l '" +
                        std::string(GXEPLAN_MAN_PAGE) + "' 2>/dev/null",
                    status);
  if (status == 0 && !rendered.empty()) {
    EXPECT_NE(rendered.find(lines[0]), std::string::npos) << rendered;
  }
  const std::string out = slurp_command(
      "PATH='" + std::string(GXEPLAN_BINARY_DIR) + "':\"$PATH\"; " + lines[0] + " 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Power     =     .49156\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 28), "Stop - Program terminated.\r\n") << out;
}

}  // namespace
