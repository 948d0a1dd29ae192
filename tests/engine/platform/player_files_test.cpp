// The player's files as they may be found on a real machine: something other than a file in their
// place, a file far too big, a save folder left blocked by a folder, a file kept elsewhere behind a
// link. None of it may hang the start, lose what the player has, or stop saves for good.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/content_error.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/key_store.h"
#include "engine/platform/settings.h"
#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using testing_support::read_bytes;

using testing_support::all_lines;

class PlayerFilesTest : public ::testing::Test {
 protected:
  testing_support::TempDir temp_;
  const fs::path dir_{temp_.path()};
  Log log_;
};

// A FIFO would block a plain open() for ever; a link to a device would be read without end. Both
// are reported once and left alone: nothing is saved over them this session.
TEST_F(PlayerFilesTest, WhatIsNotAFileIsNeitherReadNorSavedOver) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* is;
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"link to dev zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a device"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    fs::create_directory(folder);
    {
      c.make(folder / "keys.txt");
      LogCapture capture(log_);
      KeyStore store;
      EXPECT_FALSE(store.open(folder, &log_));
      store.set_int("which_zone", 2);
      EXPECT_EQ(store.get_int("which_zone", 1), 2) << "memory still works";
      EXPECT_EQ(store.save_count(), 0u);
      ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
      EXPECT_EQ(capture.entries()[0].message, "key store " + (folder / "keys.txt").string() + " is " + c.is +
                                                  ", not a file; using defaults and not saving this session");
    }
    {
      c.make(folder / "settings.toml");
      LogCapture capture(log_);
      Settings settings;
      EXPECT_FALSE(settings.open(folder / "settings.toml", &log_));
      EXPECT_FALSE(settings.save());
      ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
      EXPECT_NE(capture.entries()[0].message.find(std::string(" is ") + c.is + ", not a file;"), std::string::npos);
    }
    const fs::file_status still = fs::symlink_status(folder / "keys.txt");
    EXPECT_NE(still.type(), fs::file_type::regular) << "left as it was";
  }
}

// A file larger than any the game writes is set aside unread, and a fresh one takes its place.
TEST_F(PlayerFilesTest, AHugeFileIsKeptAsideAndAFreshOneWritten) {
  const fs::path file = dir_ / "settings.toml";
  const std::string huge = "# " + std::string(2 << 20, 'x') + "\n";
  std::ofstream(file) << huge;
  LogCapture capture(log_);
  Settings settings;
  EXPECT_FALSE(settings.open(file, &log_));
  ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
  EXPECT_EQ(capture.entries()[0].message,
            "settings " + file.string() + " is too large (" + std::to_string(huge.size()) +
                " bytes, more than the 1048576 it may hold); using defaults, kept as " + file.string() + ".damaged-1");
  EXPECT_EQ(read_bytes(file.string() + ".damaged-1"), huge);
  EXPECT_EQ(
      read_bytes(file).rfind(
          "# The settings file that was here could not be read; it is kept as " + file.string() + ".damaged-1.\n", 0),
      0u);
  Settings again;
  EXPECT_TRUE(again.open(file, &log_)) << "the fresh file reads back";
}

// A folder where a save stages its bytes would fail every save for ever: it is cleared, and one
// holding something is moved aside, not deleted.
TEST_F(PlayerFilesTest, AFolderInPlaceOfTheTemporaryIsCleared) {
  for (const bool holds_something : {false, true}) {
    SCOPED_TRACE(holds_something ? "folder with a file in it" : "empty folder");
    const fs::path folder = dir_ / (holds_something ? "full" : "empty");
    fs::create_directories(folder / "keys.txt.tmp");
    if (holds_something) std::ofstream(folder / "keys.txt.tmp" / "note") << "mine";
    KeyStore store;
    EXPECT_TRUE(store.open(folder, &log_));
    fs::create_directories(folder / "keys.txt.tmp");  // and one made again while the game runs
    LogCapture capture(log_);
    store.set_int("score", 5);
    EXPECT_EQ(store.save_count(), 1u) << all_lines(capture);
    KeyStore reread;
    EXPECT_TRUE(reread.open(folder, &log_));
    EXPECT_EQ(reread.get_int("score", 0), 5);
    EXPECT_FALSE(fs::exists(folder / "keys.txt.tmp"));
    if (holds_something) {
      EXPECT_EQ(read_bytes(folder / "keys.txt.tmp.stale-1" / "note"), "mine");
    }
  }
}

// A player who keeps the file elsewhere and links it in keeps the link: saves go to the file it
// points to, and a damaged one is kept aside there.
TEST_F(PlayerFilesTest, ALinkedSaveFileIsWrittenThroughItsLink) {
  const fs::path elsewhere = dir_ / "synced";
  const fs::path data = dir_ / "data";
  fs::create_directories(elsewhere);
  fs::create_directories(data);
  fs::create_symlink("../synced/keys.txt", data / "keys.txt");  // relative, and dangling at first
  {
    KeyStore store;
    EXPECT_TRUE(store.open(data, &log_));
    store.set_int("play_zone", 3);
    store.set_int("score", 100);
    EXPECT_EQ(store.save_count(), 2u);
  }
  EXPECT_TRUE(fs::is_symlink(data / "keys.txt"));
  EXPECT_NE(read_bytes(elsewhere / "keys.txt").find("play_zone=3\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(elsewhere / "keys.txt.tmp"));
  {
    KeyStore store;
    EXPECT_TRUE(store.open(data, &log_));
    EXPECT_EQ(store.get_int("play_zone", 1), 3);
  }
  std::ofstream(elsewhere / "keys.txt") << "garbage";
  KeyStore store;
  LogCapture capture(log_);
  EXPECT_FALSE(store.open(data, &log_));
  EXPECT_NE(all_lines(capture).find("kept as " + (elsewhere / "keys.txt.damaged-1").string()), std::string::npos)
      << all_lines(capture);
  store.set_int("score", 1);
  EXPECT_TRUE(fs::is_symlink(data / "keys.txt"));
  EXPECT_NE(read_bytes(elsewhere / "keys.txt").find("score=1\n"), std::string::npos);

  // A loop of links is reported, not followed for ever.
  fs::create_directories(dir_ / "loop");
  fs::create_symlink("keys.txt", dir_ / "loop" / "keys.txt");
  LogCapture loop_capture(log_);
  KeyStore looped;
  EXPECT_FALSE(looped.open(dir_ / "loop", &log_));
  ASSERT_EQ(loop_capture.entries().size(), 1u);
  EXPECT_NE(loop_capture.entries()[0].message.find("not saving this session"), std::string::npos);
}

// A warning quotes a short piece of what the player wrote, never all of it.
TEST_F(PlayerFilesTest, WarningsQuoteAShortExcerpt) {
  EXPECT_EQ(excerpt("Left Kontrol"), "\"Left Kontrol\"");
  EXPECT_EQ(excerpt("a\nb\"c"), "\"a\\x0ab\\\"c\"");
  EXPECT_EQ(excerpt(std::string(100, 'k'), 10), "\"kkkkkkkkkk...\" (100 bytes)");
  EXPECT_EQ(excerpt("\xc3\xa9\xc3\xa9", 3), "\"\xc3\xa9...\" (4 bytes)") << "never half a character";

  const fs::path file = dir_ / "settings.toml";
  const std::string long_name(500000, 'Q');
  std::ofstream(file) << "[bindings]\nfire = [\"" << long_name << "\"]\n";
  Settings settings;
  ASSERT_TRUE(settings.open(file, &log_));
  LogCapture capture(log_);
  Input input;
  input.load_bindings(read_bindings(settings, &log_), &log_);
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_LT(capture.entries()[0].message.size(), 200u);
  EXPECT_NE(capture.entries()[0].message.find("unknown key \"QQQQ"), std::string::npos) << capture.entries()[0].message;
  EXPECT_NE(capture.entries()[0].message.find("...\" (500000 bytes)"), std::string::npos);
}

}  // namespace
}  // namespace engine
