/*
 * Checks chart files with readers other than the code that wrote them: PNG header bytes are
 * compared directly and the image decoded by Cairo, SVG text goes through expat, and PDFs go to
 * poppler's command-line tools. Each tool runs as a child process through run_tool, which hands
 * back its exit status and captured output. Mismatches in PNGs and PDFs are non-fatal gtest
 * expectations, so the test carries on and must look at what a helper returned. render_pdf ends in
 * check_png, so a rendered page meets the same checks as a PNG.
 */
#include "tests/support/chart_files.h"

#include <expat.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tests/support/scratch_dir.h"

extern char** environ;

namespace gxeplan::testing_support {
namespace {

// Reads four bytes, most significant first, as PNG stores integers: 00 00 02 80 gives 640. The
// caller makes sure that at + 4 lies within bytes.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast stops a byte of 0x80 or more from being sign-extended over the higher bits.
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// started stays false when the pipe or the spawn fails; status is then -1, as it is for a tool
// ended by a signal.
struct ToolRun {
  bool started = false;
  int status = -1;
  std::string out;
};

// Runs a program found on the PATH, its standard output read whole, its error discarded.
ToolRun run_tool(std::vector<std::string> args) {
  ToolRun run;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order added, so the pipe is copied to standard output
  // before both original ends are closed.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the read loop below would never see end of file.
  close(pipe_ends[1]);
  if (error == 0) {
    run.started = true;
    char buffer[4096];
    ssize_t got = 0;
    // The pipe is emptied before waiting for the child: a tool with more output than the pipe
    // holds would otherwise block, and waitpid with it.
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
      if (got > 0) run.out.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(pipe_ends[0]);
  return run;
}

}  // namespace

cairo_surface_t* check_png(const std::string& path, int width, int height) {
  const std::string bytes = read_file(path);
  // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4), so the
  // fixed offsets below need 33.
  EXPECT_GE(bytes.size(), 33u);
  if (bytes.size() < 33) return nullptr;
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian(bytes, 16), static_cast<std::uint32_t>(width));
  EXPECT_EQ(big_endian(bytes, 20), static_cast<std::uint32_t>(height));
  // Cairo reports a failed decode through the surface's status, not by a null pointer.
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  return image;
}

SvgRoot parse_svg(const std::string& text) {
  SvgRoot svg;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &svg);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** atts) {
    auto* found = static_cast<SvgRoot*>(data);
    // The first element to start is the root; later ones leave the result alone.
    if (!found->root.empty()) return;
    found->root = name;
    // expat passes names and values alternately, ended by a null.
    for (int i = 0; atts[i] != nullptr; i += 2) found->attributes[atts[i]] = atts[i + 1];
  });
  // The final 1 marks the end of the input, so an element left open counts as an error.
  svg.parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return svg;
}

void check_pdf(const std::string& path, int width, int height) {
  const std::string bytes = read_file(path);
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  const std::string trailer = "%%EOF\n";
  EXPECT_TRUE(bytes.size() > trailer.size() &&
              bytes.compare(bytes.size() - trailer.size(), trailer.size(), trailer) == 0);
  const std::string page =
      "/MediaBox [ 0 0 " + std::to_string(width) + " " + std::to_string(height) + " ]";
  EXPECT_NE(bytes.find(page), std::string::npos) << page;
}

// Only the start matters here; the exit status of -v is ignored.
bool have_poppler() {
  return run_tool({"pdfinfo", "-v"}).started && run_tool({"pdftoppm", "-v"}).started;
}

std::string pdfinfo(const std::string& path) {
  const ToolRun run = run_tool({"pdfinfo", path});
  EXPECT_EQ(run.status, 0) << "pdfinfo " << path;
  return run.status == 0 ? run.out : std::string();
}

cairo_surface_t* render_pdf(const std::string& path, int dpi, const std::string& png_path,
                            int width, int height) {
  // pdftoppm adds the ending to the name it is given.
  const std::string stem = png_path.substr(0, png_path.size() - 4);
  // With -singlefile no page number is added to the name, so a stem of "page" gives "page.png",
  // the file check_png then opens.
  const ToolRun run =
      run_tool({"pdftoppm", "-png", "-singlefile", "-r", std::to_string(dpi), path, stem});
  EXPECT_EQ(run.status, 0) << "pdftoppm " << path;
  if (run.status != 0) return nullptr;
  return check_png(png_path, width, height);
}

bool have_pdftotext() { return run_tool({"pdftotext", "-v"}).started; }

std::vector<PdfWord> pdf_words(const std::string& path) {
  const ToolRun run = run_tool({"pdftotext", "-bbox", path, "-"});
  EXPECT_EQ(run.status, 0) << "pdftotext " << path;
  std::vector<PdfWord> words;
  // <word xMin="115.019531" yMin="14.418000" xMax="159.810281" yMax="29.246250">Power</word>
  const std::string open = "<word xMin=\"";
  for (std::size_t at = run.out.find(open); at != std::string::npos;
       at = run.out.find(open, at + 1)) {
    PdfWord w;
    const int read = std::sscanf(run.out.c_str() + at,
                                 "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">",
                                 &w.left, &w.top, &w.right, &w.bottom);
    const std::size_t text = run.out.find('>', at) + 1;
    const std::size_t end = run.out.find("</word>", text);
    // A tag without four readable numbers or a closing tag is skipped, and the search goes on one
    // character further.
    if (read != 4 || end == std::string::npos) continue;
    w.text = run.out.substr(text, end - text);
    words.push_back(w);
  }
  return words;
}

int pixels_of_colour(cairo_surface_t* image, std::uint32_t rgb) {
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  int count = 0;
  for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
    // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
      // The mask drops the top byte, so rgb is 0xRRGGBB and alpha plays no part.
      if ((row[x] & 0xffffff) == rgb) ++count;
    }
  }
  return count;
}

}  // namespace gxeplan::testing_support
