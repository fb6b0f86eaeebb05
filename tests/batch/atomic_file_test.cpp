#include "batch/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace gxeplan {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_plain_file;

// Forwards every write to /dev/full, whose writes fail as on a full disk (ENOSPC).
ssize_t write_to_dev_full(int, const void* data, std::size_t size) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) return ::write(-1, data, size);  // EBADF: a failure all the same
  const ssize_t written = ::write(full, data, size);
  const int saved = errno;
  close(full);
  errno = saved;
  return written;
}

// Takes 10 bytes per call, then fails as a disk that fills up part of the way through.
ssize_t fill_up_after_some_bytes(int fd, const void* data, std::size_t size) {
  static thread_local std::size_t calls = 0;
  if (++calls > 3) {
    calls = 0;
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, size < 10 ? size : 10);
}

TEST(AtomicFile, CommitWritesTheWholeContentsAndLeavesNoTemporary) {
  ScratchDir dir;
  const std::string path = dir.file("table.csv");
  const std::string contents(200000, 'x');  // beyond one buffer's worth

  EXPECT_TRUE(write_file_atomically(path, contents).ok);

  EXPECT_EQ(read_file(path), contents);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"table.csv"});
}

TEST(AtomicFile, TemporaryLiesBesideTheFileUntilCommit) {
  ScratchDir dir;
  AtomicFile file(dir.file("chart.svg"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.temporary_path().rfind(dir.file("chart.svg.tmp."), 0), 0u);
  EXPECT_EQ(dir.names().size(), 1u);
  file.write("<svg/>");
  ASSERT_TRUE(file.commit().ok);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"chart.svg"});
}

TEST(AtomicFile, FolderThatDoesNotExistIsReportedWithTheFileName) {
  ScratchDir dir;
  const std::string path = dir.file("no-such-folder/chart.png");

  AtomicFile file(path);
  EXPECT_FALSE(file.ok());  // known before anything is written
  EXPECT_FALSE(file.write("data"));
  const WriteResult result = file.commit();

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot write '" + path + "': No such file or directory");
  EXPECT_TRUE(dir.names().empty());
}

TEST(AtomicFile, PrepareLeavesTheOldFileUntilPublishReplacesIt) {
  ScratchDir dir;
  const std::string path = dir.file("table.csv");
  write_plain_file(path, "old\n");

  AtomicFile file(path);
  file.write("new\n");
  ASSERT_TRUE(file.prepare().ok);
  EXPECT_FALSE(file.write("late\n"));  // the temporary is closed
  EXPECT_EQ(read_file(path), "old\n");
  EXPECT_EQ(dir.names().size(), 2u);  // the file and its temporary

  ASSERT_TRUE(file.publish().ok);
  EXPECT_EQ(read_file(path), "new\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"table.csv"});
}

// A file small enough to stay in the buffer meets the full disk only when prepared.
TEST(AtomicFile, FailedPrepareRemovesTheTemporaryAndPublishReportsTheSameFailure) {
  ScratchDir dir;
  const std::string path = dir.file("chart.svg");
  write_plain_file(path, "old");

  AtomicFile file(path, write_to_dev_full);
  EXPECT_TRUE(file.write("<svg/>"));
  const WriteResult prepared = file.prepare();
  const WriteResult published = file.publish();

  EXPECT_FALSE(prepared.ok);
  EXPECT_EQ(prepared.message, "cannot write '" + path + "': No space left on device");
  EXPECT_FALSE(published.ok);
  EXPECT_EQ(published.message, prepared.message);
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"chart.svg"});
}

TEST(AtomicFile, DiscardAfterPrepareLeavesTheOldFileAndNoTemporary) {
  ScratchDir dir;
  const std::string path = dir.file("table.csv");
  write_plain_file(path, "old");

  AtomicFile file(path);
  file.write("new");
  ASSERT_TRUE(file.prepare().ok);
  file.discard();

  EXPECT_FALSE(file.publish().ok);
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"table.csv"});
}

TEST(AtomicFile, FullDiskLeavesTheOldFileAndNoTemporary) {
  ScratchDir dir;
  const std::string path = dir.file("table.txt");
  write_plain_file(path, "old table\n");

  AtomicFile file(path, write_to_dev_full);
  file.write("new table\n");
  const WriteResult result = file.commit();

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot write '" + path + "': No space left on device");
  EXPECT_EQ(read_file(path), "old table\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"table.txt"});
}

TEST(AtomicFile, DiskFillingUpAfterShortWritesIsReported) {
  ScratchDir dir;
  const std::string path = dir.file("table.txt");

  AtomicFile file(path, fill_up_after_some_bytes);
  file.write(std::string(100, 'y'));
  const WriteResult result = file.commit();

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot write '" + path + "': No space left on device");
  EXPECT_TRUE(dir.names().empty());
}

TEST(AtomicFile, SuccessReplacesAnExistingFileAndKeepsItsMode) {
  ScratchDir dir;
  const std::string path = dir.file("table.txt");
  write_plain_file(path, "a much longer old table\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  ASSERT_TRUE(write_file_atomically(path, "new\n").ok);

  EXPECT_EQ(read_file(path), "new\n");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicFile, NewFileGetsTheModeOfAPlainCreation) {
  ScratchDir dir;
  const std::string path = dir.file("table.txt");
  const mode_t mask = umask(022);

  const bool written = write_file_atomically(path, "x").ok;
  umask(mask);

  ASSERT_TRUE(written);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // mkstemp alone would give 0600.
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~static_cast<unsigned>(mask));
}

TEST(AtomicFile, DroppingOrDiscardingBeforeCommitLeavesTheOldFile) {
  ScratchDir dir;
  const std::string path = dir.file("chart.png");
  write_plain_file(path, "old");
  {
    AtomicFile dropped(path);
    dropped.write("half a chart");
  }
  AtomicFile discarded(path);
  discarded.write("half a chart");
  discarded.discard();

  EXPECT_FALSE(discarded.commit().ok);
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"chart.png"});
}

TEST(AtomicFile, FolderInPlaceOfTheFileIsReportedAndLeftAlone) {
  ScratchDir dir;
  const std::string path = dir.file("out");
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);

  const WriteResult result = write_file_atomically(path, "x");

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot write '" + path + "': Is a directory");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out"});
}

TEST(AtomicFile, LinkToAFileKeepsPointingAtTheNewContents) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("data").c_str(), 0755), 0);
  const std::string target = dir.file("data/table.csv");
  const std::string link = dir.file("table.csv");
  write_plain_file(target, "old\n");
  ASSERT_EQ(symlink("data/table.csv", link.c_str()), 0);

  AtomicFile file(link);
  EXPECT_EQ(file.temporary_path().rfind(target + ".tmp.", 0), 0u) << file.temporary_path();
  file.write("new\n");
  ASSERT_TRUE(file.commit().ok);

  struct stat status {};
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(read_file(target), "new\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"data", "table.csv"}));
}

// Through links in the scratch folder, so that a fault can only ever replace the link,
// never the device node.
TEST(AtomicFile, DeviceIsWrittenInPlaceAndAFullOneIsReportedWithTheFileName) {
  ScratchDir dir;
  const std::string full = dir.file("full.png");
  const std::string null = dir.file("null.csv");
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", null.c_str()), 0);

  const WriteResult to_full = write_file_atomically(full, "x");
  const WriteResult to_null = write_file_atomically(null, "x");

  EXPECT_FALSE(to_full.ok);
  EXPECT_EQ(to_full.message, "cannot write '" + full + "': No space left on device");
  EXPECT_TRUE(to_null.ok) << to_null.message;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"full.png", "null.csv"}));
  struct stat link {};
  ASSERT_EQ(lstat(full.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
}

TEST(AtomicFile, ARevocablePublishIsTakenBackOrConfirmedWithNothingLeftBeside) {
  ScratchDir dir;
  const std::string old_file = dir.file("old.csv");
  const std::string new_file = dir.file("new.csv");
  for (const bool take_back : {true, false}) {
    write_plain_file(old_file, "old\n");
    std::remove(new_file.c_str());
    AtomicFile replacing(old_file);
    AtomicFile making(new_file);
    replacing.write("replaced\n");
    making.write("made\n");
    ASSERT_TRUE(replacing.publish_revocably().ok);
    ASSERT_TRUE(making.publish_revocably().ok);
    EXPECT_EQ(read_file(old_file), "replaced\n");
    EXPECT_EQ(read_file(new_file), "made\n");
    if (take_back) {
      EXPECT_TRUE(replacing.revoke());
      EXPECT_TRUE(making.revoke());
      EXPECT_EQ(read_file(old_file), "old\n");
      EXPECT_EQ(dir.names(), std::vector<std::string>{"old.csv"});
    } else {
      replacing.confirm();
      making.confirm();
      EXPECT_FALSE(replacing.revoke());
      EXPECT_EQ(read_file(old_file), "replaced\n");
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"new.csv", "old.csv"}));
    }
  }
}

// /proc/self/fd/N of a deleted file is a link that names no file: a rename beside it
// would replace the link. The file is written through the descriptor instead.
TEST(AtomicFile, ALinkToAnOpenDeletedFileIsWrittenThroughItsDescriptorAndKept) {
  ScratchDir dir;
  const std::string hidden = dir.file("hidden");
  const int fd = open(hidden.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(unlink(hidden.c_str()), 0);
  const std::string link = dir.file("table.csv");
  ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link.c_str()), 0);

  const WriteResult result = write_file_atomically(link, "table\n");

  EXPECT_TRUE(result.ok) << result.message;
  struct stat status {};
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"table.csv"});
  char written[16] = {};
  EXPECT_EQ(pread(fd, written, sizeof written, 0), 6);
  EXPECT_EQ(std::string(written), "table\n");
  close(fd);
}

// The link stays and leads to the new file, as `> link` in a shell would; a link whose
// folder is missing is reported as the missing folder of a plain name is.
TEST(AtomicFile, ALinkToAFileNotYetMadeMakesTheFileAndKeepsTheLink) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("data").c_str(), 0755), 0);
  const std::string link = dir.file("table.csv");
  const std::string nowhere = dir.file("nowhere.csv");
  ASSERT_EQ(symlink("data/table.csv", link.c_str()), 0);
  ASSERT_EQ(symlink("missing/table.csv", nowhere.c_str()), 0);

  const WriteResult made = write_file_atomically(link, "new\n");
  const WriteResult refused = write_file_atomically(nowhere, "new\n");

  EXPECT_TRUE(made.ok) << made.message;
  EXPECT_EQ(read_file(dir.file("data/table.csv")), "new\n");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "cannot write '" + nowhere + "': No such file or directory");
  for (const std::string& path : {link, nowhere}) {
    struct stat status {};
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << path;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"data", "nowhere.csv", "table.csv"}));
}

// Where the bytes of each kind of path go: to a temporary beside the file that the path
// leads to, renamed over it at the end, or in place (through a descriptor, or into a node
// that is no file). A regular file under /dev, as /dev/shm is an ordinary tmpfs, is a file
// like any other: written in place it lost its contents on a full disk, and to the
// truncation before the first row on Ctrl-C.
TEST(AtomicFile, EachKindOfPathIsRenamedOverOrWrittenInPlaceAsItMust) {
  ScratchDir dir;
  ScratchDir shm("/dev/shm/", false);
  const bool have_shm = !shm.path().empty();
  write_plain_file(dir.file("t.csv"), "old\n");
  ASSERT_EQ(symlink("/dev/null", dir.file("null.csv").c_str()), 0);
  ASSERT_EQ(symlink("later.csv", dir.file("to-later.csv").c_str()), 0);
  const int open_file = open(dir.file("open.csv").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(open_file, 0);
  if (have_shm) {
    write_plain_file(shm.file("t.csv"), "old\n");
    ASSERT_EQ(symlink(shm.file("t.csv").c_str(), dir.file("to-shm.csv").c_str()), 0);
  }
  const std::string descriptor = std::to_string(open_file);
  const struct {
    const char* what;
    std::string path;
    bool needs_shm;
    // The temporary's folder and name up to ".tmp."; empty for a path written in place.
    std::string beside;
    // A file that must keep "old\n" when the write fails; empty when none.
    std::string kept;
  } cases[] = {
      {"a file", dir.file("t.csv"), false, dir.file("t.csv"), dir.file("t.csv")},
      {"a file under /dev/shm", shm.file("t.csv"), true, shm.file("t.csv"), shm.file("t.csv")},
      {"a new file under /dev/shm", shm.file("new.csv"), true, shm.file("new.csv"), ""},
      {"a link to a file under /dev/shm", dir.file("to-shm.csv"), true, shm.file("t.csv"),
       shm.file("t.csv")},
      {"a link to a file not yet made", dir.file("to-later.csv"), false, dir.file("later.csv"), ""},
      {"a link to a device", dir.file("null.csv"), false, "", ""},
      {"an open descriptor as /dev/fd/N", "/dev/fd/" + descriptor, false, "", ""},
      {"an open descriptor as /proc/self/fd/N", "/proc/self/fd/" + descriptor, false, "", ""},
  };
  for (const auto& c : cases) {
    if (c.needs_shm && !have_shm) continue;
    {
      AtomicFile file(c.path);
      ASSERT_TRUE(file.ok()) << c.what << ": " << file.error();
      if (c.beside.empty()) {
        EXPECT_EQ(file.temporary_path(), "") << c.what;
      } else {
        EXPECT_EQ(file.temporary_path().rfind(c.beside + ".tmp.", 0), 0u)
            << c.what << ": " << file.temporary_path();
      }
      file.discard();
    }
    if (c.kept.empty()) continue;
    AtomicFile failing(c.path, write_to_dev_full);
    failing.write("new\n");
    const WriteResult result = failing.commit();
    EXPECT_EQ(result.message, "cannot write '" + c.path + "': No space left on device") << c.what;
    EXPECT_EQ(read_file(c.kept), "old\n") << c.what;
  }
  close(open_file);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"null.csv", "open.csv", "t.csv", "to-later.csv",
                                                   "to-shm.csv"}));
  if (!have_shm) GTEST_SKIP() << "no /dev/shm here (a bare chroot): its rows were not run";
  EXPECT_EQ(shm.names(), std::vector<std::string>{"t.csv"});
}

// The kernel's fs.protected_symlinks (Documentation/admin-guide/sysctl/fs.rst): in a folder
// with the sticky bit that anyone may write to, a link is followed only when it belongs to
// the follower or to the folder's owner. AtomicFile follows links by hand, so that the
// kernel never sees them: it must keep the rule itself, or root's -o /tmp/results.csv
// replaces whatever file another user's link there names.
TEST(AtomicFile, ALinkInAStickyFolderAnyoneMayWriteToIsFollowedOnlyAsTheKernelWould) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make links that belong to another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' to own the links";
  const uid_t other = nobody->pw_uid;
  const struct {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool through_a_link_of_mine;  // the path is root's link, elsewhere, to the link
    bool followed;
  } cases[] = {
      {"another user's link in root's sticky folder", 01777, 0, other, false, false},
      {"the same, reached through a link of root's", 01777, 0, other, true, false},
      {"root's own link", 01777, 0, 0, false, true},
      {"a link of the folder's owner", 01777, other, other, false, true},
      {"a folder without the sticky bit", 0777, 0, other, false, true},
      {"a sticky folder that not everyone may write to", 01775, 0, other, false, true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string folder = dir.file("st");
    const std::string victim = dir.file("victim.csv");
    const std::string link = folder + "/results.csv";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), c.folder_owner, 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    write_plain_file(victim, "victim\n");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    if (lchown(link.c_str(), c.link_owner, 0) != 0) {
      GTEST_SKIP() << "cannot give a link to another user here: " << std::strerror(errno);
    }
    std::string path = link;
    if (c.through_a_link_of_mine) {
      path = dir.file("mine.csv");
      ASSERT_EQ(symlink(link.c_str(), path.c_str()), 0);
    }

    AtomicFile file(path);
    if (c.followed) {
      ASSERT_TRUE(file.ok()) << c.what << ": " << file.error();
      EXPECT_EQ(file.temporary_path().rfind(victim + ".tmp.", 0), 0u) << c.what;
      file.discard();
    } else {
      EXPECT_FALSE(file.ok()) << c.what;
      EXPECT_EQ(file.error(), "cannot write '" + path + "': Permission denied") << c.what;
      file.write("new\n");
      EXPECT_FALSE(file.commit().ok) << c.what;
    }
    EXPECT_EQ(read_file(victim), "victim\n") << c.what;
    struct stat status {};
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << c.what;
    EXPECT_EQ(status.st_uid, c.link_owner) << c.what;
  }
}

// Two paths that a run writes to are one file when their destinations are one name, also
// before the file exists: through ./, d/.., a link, or two links to one name.
TEST(AtomicFile, TheDestinationNameIsTheEndOfTheLinksWhetherTheFileExistsOrNot) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
  ASSERT_EQ(symlink("x.svg", dir.file("y.svg").c_str()), 0);
  ASSERT_EQ(symlink("y.svg", dir.file("z.csv").c_str()), 0);
  ASSERT_EQ(symlink("d/../x.svg", dir.file("w.csv").c_str()), 0);
  char* real = realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string x = std::string(real) + "/x.svg";
  std::free(real);
  for (const std::string& path :
       {dir.file("x.svg"), dir.path() + "/./x.svg", dir.file("d/../x.svg"), dir.file("y.svg"),
        dir.file("z.csv"), dir.file("w.csv")}) {
    EXPECT_EQ(destination_name(path), x) << path;
  }
  EXPECT_EQ(destination_name(dir.file("missing/x.svg")), "");
  EXPECT_EQ(destination_name(""), "");
}

// A name the file system takes has no room left for ".tmp.XXXXXX" beside it: the
// temporary's name is shortened, still beside the file.
TEST(AtomicFile, ANameAsLongAsTheFileSystemTakesIsWritten) {
  ScratchDir dir;
  const long longest = pathconf(dir.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  for (const std::size_t length : {std::size_t{250}, static_cast<std::size_t>(longest)}) {
    const std::string name = std::string(length - 4, 'n') + ".csv";
    const std::string path = dir.file(name);
    AtomicFile file(path);
    ASSERT_TRUE(file.ok()) << length << ": " << file.error();
    const std::string temporary = file.temporary_path();
    EXPECT_EQ(temporary.rfind(dir.path() + "/nnnn", 0), 0u) << temporary;
    EXPECT_LE(temporary.size() - dir.path().size() - 1, static_cast<std::size_t>(longest));
    file.write("x\n");
    ASSERT_TRUE(file.commit().ok) << length;
    EXPECT_EQ(read_file(path), "x\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace gxeplan
