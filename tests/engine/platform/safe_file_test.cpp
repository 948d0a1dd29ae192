/*
 * Exercises the file helpers on real files in a temporary folder: the atomic write through a
 * temporary beside the target, moving a damaged file aside under a free number, clearing a
 * leftover temporary, and reading a whole file. Failures are provoked with obstacles in the file
 * system, and the tests check both the reported error and that what was on disk is still there.
 * The write reports by an error string that is empty on success; the others return a value and
 * some fill an error argument.
 */
#include "engine/platform/safe_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::read_bytes;
using testing_support::write_bytes;

// Lists one folder without descending into it. The set sorts the names, so the order in which the
// directory yields them does not matter.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

class SafeFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp_;
  // Initialised from temp_, so it must stay declared after it.
  const fs::path dir_{temp_.path()};
};

TEST_F(SafeFileTest, WriteCreatesFoldersReplacesWholeFileAndLeavesNoTemp) {
  const fs::path folder = dir_ / "made" / "on" / "demand";
  const fs::path file = folder / "f.txt";
  // The length is given because the text holds a NUL: the plain constructor would stop there and
  // keep 23 of the 31 bytes.
  const std::string first("first contents, with a \0 inside", 31);
  EXPECT_EQ(write_file_atomically(file, first), "");
  EXPECT_EQ(read_bytes(file), first);

  // A stale temporary longer than the new contents must not leave its tail in the file.
  write_bytes(temp_path_for(file), std::string(100, 'x'));
  EXPECT_EQ(write_file_atomically(file, "short"), "");
  EXPECT_EQ(read_bytes(file), "short");
  EXPECT_EQ(names_in(folder), std::set<std::string>{"f.txt"});

  // Empty contents are a valid write: the file stays, with size 0, and is not removed.
  EXPECT_EQ(write_file_atomically(file, ""), "");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(SafeFileTest, FailedWriteNamesThePathAndErrorAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> arrange;  // returns the path to write
    std::function<std::string(const fs::path& file)> expected;
  };
  const Case cases[] = {
      {"folder is a file",
       [](const fs::path& dir) {
         write_bytes(dir / "folder", "in the way");
         return dir / "folder" / "f.txt";
       },
       [](const fs::path& file) { return "cannot create directory " + file.parent_path().string() + ": "; }},
      {"target is a folder",
       [](const fs::path& dir) {
         // The folder in the way has something in it, so the last check of this test can tell that
         // it was not cleared to make room.
         fs::create_directories(dir / "f.txt" / "player stuff");
         return dir / "f.txt";
       },
       [](const fs::path& file) {
         return "cannot rename " + temp_path_for(file).string() + " to " + file.string() + ": " +
                std::strerror(EISDIR);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / c.name;
    fs::create_directory(dir);
    const fs::path file = c.arrange(dir);
    // Taken after arrange(), so the obstacle counts as part of the state that must not change.
    const std::set<std::string> before = names_in(dir);
    const std::string old = fs::is_regular_file(file) ? read_bytes(file) : "";

    const std::string error = write_file_atomically(file, "new");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The first case leaves the system's reason after the colon open.
    EXPECT_EQ(error.rfind(c.expected(file), 0), 0u) << error;
    EXPECT_EQ(names_in(dir), before) << "nothing added or removed";
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(read_bytes(file), old);
    }
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "target is a folder" / "f.txt" / "player stuff"));
}

TEST_F(SafeFileTest, KeepAsideTakesTheFirstFreeNumberAndNeverReplacesACopy) {
  const fs::path file = dir_ / "keys.txt";
  write_bytes(dir_ / "keys.txt.damaged-1", "earlier one");
  write_bytes(dir_ / "keys.txt.damaged-3", "earlier three");

  std::string error;
  write_bytes(file, "second");
  // Numbers 1 and 3 are taken, so the gap at 2 is filled first; the next call finds 1 to 3 taken
  // and goes on to 4.
  EXPECT_EQ(keep_aside(file, error), dir_ / "keys.txt.damaged-2") << error;
  write_bytes(file, "fourth");
  EXPECT_EQ(keep_aside(file, error), dir_ / "keys.txt.damaged-4") << error;

  // The file is moved, not copied: its old name is free again.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(read_bytes(dir_ / "keys.txt.damaged-1"), "earlier one");
  EXPECT_EQ(read_bytes(dir_ / "keys.txt.damaged-2"), "second");
  EXPECT_EQ(read_bytes(dir_ / "keys.txt.damaged-3"), "earlier three");
  EXPECT_EQ(read_bytes(dir_ / "keys.txt.damaged-4"), "fourth");
}

TEST_F(SafeFileTest, KeepAsideThatFailsSaysWhyAndLeavesTheFile) {
  // Room for the name but not for the suffix: fails the same way for root, unlike permissions.
  const fs::path long_name = dir_ / std::string(250, 'k');
  write_bytes(long_name, "player data");
  std::string error;
  // The suffix ".damaged-1" adds 10 characters, and 260 is over the 255 bytes a name may have on
  // common file systems.
  EXPECT_EQ(keep_aside(long_name, error), std::nullopt);
  EXPECT_EQ(error, std::strerror(ENAMETOOLONG));
  EXPECT_EQ(read_bytes(long_name), "player data");

  // Emptied so that the first failure's text cannot pass for the second's.
  error.clear();
  EXPECT_EQ(keep_aside(dir_ / "missing", error), std::nullopt);
  EXPECT_EQ(error, std::strerror(ENOENT));
}

TEST_F(SafeFileTest, StaleTempIsRemovedAndTheRealFileLeftAlone) {
  const fs::path file = dir_ / "settings.toml";
  write_bytes(file, "real");
  // Nothing to remove gives false; true means that a leftover was there and is gone.
  EXPECT_FALSE(remove_stale_temp(file));
  write_bytes(temp_path_for(file), "half a save");
  EXPECT_TRUE(remove_stale_temp(file));
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"settings.toml"});
  EXPECT_EQ(read_bytes(file), "real");
}

TEST_F(SafeFileTest, ReadsWholeFilesAndTellsMissingFromUnreadable) {
  std::string big;
  // The pattern repeats every 251 bytes, which does not divide a power-of-two buffer size, so a
  // chunk lost or read twice would shift it: 4096 bytes on, the value differs by 80.
  for (int i = 0; big.size() < 20000; ++i) big += static_cast<char>(i % 251);  // several reads, NULs included
  write_bytes(dir_ / "big", big);
  int err = 0;
  EXPECT_EQ(read_whole_file(dir_ / "big", err), big);

  EXPECT_EQ(read_whole_file(dir_ / "missing", err), std::nullopt);
  EXPECT_EQ(err, ENOENT);
  // A folder exists but cannot be read as a file. The result is empty as for a missing file, so
  // callers must look at err to tell the two apart.
  EXPECT_EQ(read_whole_file(dir_, err), std::nullopt);
  EXPECT_EQ(err, EISDIR);
}

}  // namespace
}  // namespace engine
