/*
 * Drives Settings through whole sessions on a real file: open, typed reads with a fallback, typed
 * writes by dotted path, save, and a second Settings that reads the result back. Reads never fail
 * outright here; a missing or mistyped value gives the caller's fallback, and the mistyped one
 * also a warning. A file that does not parse is moved aside before defaults take its place, and
 * when that cannot be done the object works in memory and refuses to save. Tests compare log
 * messages exactly or by their fixed parts, through a LogCapture made just before the step of
 * interest.
 */
#include "engine/platform/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <toml++/toml.h>

#include "engine/core/log.h"
#include "engine/platform/safe_file.h"
#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::read_bytes;
using testing_support::write_bytes;
using testing_support::all_lines;

// Gives each test its own folder and log. file() need not exist until a test writes or saves it,
// and kept(n) is the name under which the nth damaged file is expected beside it.
class SettingsTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_ / "settings.toml"; }
  fs::path kept(int n) const { return dir_ / ("settings.toml.damaged-" + std::to_string(n)); }

  testing_support::TempDir temp_;
  const fs::path dir_{temp_.path()};
  Log log_;
};

TEST_F(SettingsTest, MissingFileGivesDefaultsSilently) {
  LogCapture capture(log_);
  Settings settings;
  // A missing file, even with its folders missing too, is a normal first run and counts as
  // success.
  EXPECT_TRUE(settings.open(dir_ / "not" / "yet" / "settings.toml", &log_));
  EXPECT_EQ(settings.get_int("window.width", 1280), 1280);
  EXPECT_EQ(settings.get_number("audio.music", 0.8), 0.8);
  EXPECT_TRUE(settings.get_bool("window.fullscreen", true));
  EXPECT_EQ(settings.get_string("ads.provider", "none"), "none");
  EXPECT_FALSE(fs::exists(dir_ / "not")) << "opening alone must not write";
  EXPECT_TRUE(capture.entries().empty()) << all_lines(capture);
}

TEST_F(SettingsTest, EveryTypeRoundTripsThroughTheFileUnderNestedTables) {
  // The two limits catch a detour through double, which cannot hold them both: the maximum, 2^63 -
  // 1, would round up to 2^63.
  const std::pair<const char*, int64_t> ints[] = {
      {"window.width", 1920},
      {"zero", 0},
      {"limits.max", std::numeric_limits<int64_t>::max()},
      {"limits.min", std::numeric_limits<int64_t>::min()},
  };
  // Compared for exact equality later, so the writer must keep enough digits: with six,
  // 0.7071067811865476 would come back as 0.707107.
  const std::pair<const char*, double> numbers[] = {
      {"audio.volume.music", 0.1},
      {"audio.volume.effects", 0.7071067811865476},
      {"audio.volume.whole", 1.0},
      {"huge", 1e300},
      {"negative", -2.5},
  };
  const std::pair<const char*, bool> bools[] = {{"window.fullscreen", true}, {"input.rumble", false}};
  // The last string mixes characters TOML must escape in a basic string with a multi-byte UTF-8
  // one, which has to come through unchanged.
  const std::pair<const char*, std::string> strings[] = {
      {"ads.provider", "test-provider"},
      {"empty", ""},
      {"input.keys.fire", "quote \" backslash \\ tab \t newline \n star \xe2\x98\x86"},
  };
  {
    Settings settings;
    ASSERT_TRUE(settings.open(file(), &log_));
    for (const auto& [path, value] : ints) settings.set_int(path, value);
    for (const auto& [path, value] : numbers) settings.set_number(path, value);
    for (const auto& [path, value] : bools) settings.set_bool(path, value);
    for (const auto& [path, value] : strings) settings.set_string(path, value);
    settings.set_int("window.height", 1);
    settings.set_int("window.height", 1080);  // a second write replaces, not appends
    ASSERT_TRUE(settings.save());
  }
  // Created after the first session has ended, so it holds messages from the second alone.
  LogCapture capture(log_);
  Settings reread;
  ASSERT_TRUE(reread.open(file(), &log_));
  // The fallbacks in these four loops differ from the stored values, so a key that was lost cannot
  // pass: 7 is none of the integers or numbers, and !value is the opposite of each flag.
  for (const auto& [path, value] : ints) EXPECT_EQ(reread.get_int(path, 7), value) << path;
  for (const auto& [path, value] : numbers) EXPECT_EQ(reread.get_number(path, 7.0), value) << path;
  for (const auto& [path, value] : bools) EXPECT_EQ(reread.get_bool(path, !value), value) << path;
  for (const auto& [path, value] : strings) EXPECT_EQ(reread.get_string(path, "default"), value) << path;
  EXPECT_EQ(reread.get_int("window.height", 0), 1080);
  EXPECT_TRUE(capture.entries().empty()) << all_lines(capture);

  // Read back independently: the dots became real tables, not keys with dots in them.
  const toml::table on_disk = toml::parse(read_bytes(file()));
  EXPECT_TRUE(on_disk["window"].is_table());
  EXPECT_TRUE(on_disk["audio"]["volume"].is_table());
  // value_exact converts nothing, so this also proves that the value was stored as an integer and
  // not as a float or a string.
  EXPECT_EQ(on_disk["window"]["width"].value_exact<int64_t>(), 1920);
  EXPECT_EQ(on_disk["input"]["keys"]["fire"].value_exact<std::string>(), strings[2].second);
  EXPECT_FALSE(fs::exists(dir_ / "settings.toml.tmp"));
}

TEST_F(SettingsTest, WritesReplaceWhateverIsInTheWayAndKeepTheRest) {
  // Both writes below need a table where the file has a plain value: window is the integer 5 and
  // audio.music is 0.5. Each gives way to a table, while the unrelated player_note stays.
  write_bytes(file(), "window = 5\nplayer_note = \"keep me\"\n[audio]\nmusic = 0.5\n");
  Settings settings;
  ASSERT_TRUE(settings.open(file(), &log_));
  settings.set_int("window.width", 800);
  settings.set_bool("audio.music.muted", true);
  ASSERT_TRUE(settings.save());

  Settings reread;
  ASSERT_TRUE(reread.open(file(), &log_));
  EXPECT_EQ(reread.get_int("window.width", 0), 800);
  EXPECT_TRUE(reread.get_bool("audio.music.muted", false));
  EXPECT_EQ(reread.get_string("player_note", ""), "keep me") << "keys the engine does not know survive a save";
}

TEST_F(SettingsTest, WrongTypeGivesTheDefaultAndOneWarningWithItsPosition) {
  const std::string text =
      "[window]\n"
      "width = \"big\"\n"
      "height = 720\n"
      "fullscreen = 1\n"
      "scale = 2.5\n"
      "[audio]\n"
      "music = \"loud\"\n"
      "effects = 1\n"
      "[ads]\n"
      "provider = false\n"
      "[input]\n"
      "keys = [1, 2]\n"
      "video = 3\n";
  write_bytes(file(), text);
  const std::string f = file().string();
  struct Case {
    std::function<void(const Settings&)> read;  // reads the value and checks it is the default
    std::string warning;
  };
  // Nothing is converted to fit: 1 is not taken for true, and 2.5 is not cut to 2. In the last
  // case the fault lies on the way to the key: input.video is the integer 3, so input.video.vsync
  // cannot exist, and the warning points at input.video.
  const Case cases[] = {
      {[](const Settings& s) { EXPECT_EQ(s.get_int("window.width", 1280), 1280); },
       "settings " + f + ":2:9: window.width should be an integer, not a string; using 1280"},
      {[](const Settings& s) { EXPECT_TRUE(s.get_bool("window.fullscreen", true)); },
       "settings " + f + ":4:14: window.fullscreen should be true or false, not an integer; using true"},
      {[](const Settings& s) { EXPECT_EQ(s.get_int("window.scale", 1), 1); },
       "settings " + f + ":5:9: window.scale should be an integer, not a float; using 1"},
      {[](const Settings& s) { EXPECT_EQ(s.get_number("audio.music", 0.8), 0.8); },
       "settings " + f + ":7:9: audio.music should be a number, not a string; using 0.8"},
      {[](const Settings& s) { EXPECT_EQ(s.get_string("ads.provider", "none"), "none"); },
       "settings " + f + ":10:12: ads.provider should be a string, not a boolean; using \"none\""},
      {[](const Settings& s) { EXPECT_EQ(s.get_string("input.keys", "wasd"), "wasd"); },
       "settings " + f + ":12:8: input.keys should be a string, not an array; using \"wasd\""},
      {[](const Settings& s) { EXPECT_FALSE(s.get_bool("input.video.vsync", false)); },
       "settings " + f + ":13:9: input.video should be a table holding input.video.vsync, not an integer; using false"},
  };
  LogCapture capture(log_);
  Settings settings;
  EXPECT_TRUE(settings.open(file(), &log_)) << "a mistyped value does not make the file unusable";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    capture.clear();
    c.read(settings);
    // The second read must give the fallback again but add no message, or a value read every frame
    // would flood the log.
    c.read(settings);
    ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::warning);
    EXPECT_EQ(capture.entries()[0].message, c.warning);
  }

  // The rest of the file still counts, integers serve as numbers, and the file stays where it is.
  capture.clear();
  EXPECT_EQ(settings.get_int("window.height", 0), 720);
  // An integer is accepted where a number is asked for: effects = 1 reads as 1.0 and not as the
  // fallback 0.5. The reverse, a float read as an integer, is refused above.
  EXPECT_EQ(settings.get_number("audio.effects", 0.5), 1.0);
  EXPECT_TRUE(capture.entries().empty()) << all_lines(capture);
  EXPECT_EQ(read_bytes(file()), text);
  EXPECT_FALSE(fs::exists(kept(1)));

  // A value set to the wrong type in memory has no file position to give.
  settings.set_string("window.depth", "deep");
  EXPECT_EQ(settings.get_int("window.depth", 32), 32);
  ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
  EXPECT_EQ(capture.entries()[0].message, "settings " + f + ": window.depth should be an integer, not a string; using 32");

  // Each session reports again.
  capture.clear();
  // What has already been warned about is not carried over to another Settings object, so the same
  // mistake is reported again.
  Settings next_session;
  ASSERT_TRUE(next_session.open(file(), &log_));
  cases[0].read(next_session);
  EXPECT_EQ(capture.entries().size(), 1u) << all_lines(capture);
}

TEST_F(SettingsTest, BrokenFileGivesDefaultsOneWarningAndIsKeptAside) {
  struct Case {
    const char* name;
    std::string bytes;
    int line;
  };
  const Case cases[] = {
      {"value missing", "[window]\nwidth = 1280\nheight =\n", 3},
      {"key given twice", "[window]\nwidth = 1280\nwidth = 1920\n", 3},
      {"not text", std::string("\xff\xfe\x00garbage", 10), 1},
      {"unclosed table", "[window\nwidth = 1\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case keeps the numbering apart, so the damaged file is number 1 every
    // time.
    const fs::path dir = dir_ / c.name;
    fs::create_directory(dir);
    const fs::path path = dir / "settings.toml";
    write_bytes(path, c.bytes);

    LogCapture capture(log_);
    Settings settings;
    EXPECT_FALSE(settings.open(path, &log_));
    ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
    const LogEntry& entry = capture.entries()[0];
    EXPECT_EQ(entry.level, LogLevel::warning);
    const std::string prefix = "settings " + path.string() + ":" + std::to_string(c.line) + ":";
    EXPECT_EQ(entry.message.rfind(prefix, 0), 0u) << entry.message;
    const std::string suffix = "; using defaults, kept as " + path.string() + ".damaged-1";
    // Must come before the suffix is cut out: a shorter message would make the unsigned
    // subtraction wrap. It also demands some text between the two fixed parts.
    ASSERT_GT(entry.message.size(), prefix.size() + suffix.size()) << entry.message;
    EXPECT_EQ(entry.message.substr(entry.message.size() - suffix.size()), suffix) << entry.message;
    // Between them: the column, then the parser's own description.
    EXPECT_NE(entry.message.find(": ", prefix.size()), std::string::npos) << entry.message;

    // The first two texts hold a readable width = 1280 before the fault, yet the fallback 7 comes
    // back: a file is taken whole or not at all.
    EXPECT_EQ(settings.get_int("window.width", 7), 7) << "nothing of a broken file is trusted";
    EXPECT_EQ(read_bytes(path.string() + ".damaged-1"), c.bytes);
    // In its place, at once, the defaults under a comment naming where the player's file went.
    EXPECT_EQ(
        read_bytes(path).rfind(
            "# The settings file that was here could not be read; it is kept as " + path.string() + ".damaged-1.\n", 0),
        0u)
        << read_bytes(path);

    // Once the damaged file is out of the way, saving works as usual, and it must leave the kept
    // copy byte for byte as it was.
    settings.set_int("window.width", 640);
    EXPECT_TRUE(settings.save());
    Settings reread;
    EXPECT_TRUE(reread.open(path, &log_));
    EXPECT_EQ(reread.get_int("window.width", 0), 640);
    EXPECT_EQ(read_bytes(path.string() + ".damaged-1"), c.bytes);
  }
}

TEST_F(SettingsTest, SecondBreakageIsKeptUnderTheNextNumber) {
  write_bytes(file(), "first = \n");
  Settings settings;
  EXPECT_FALSE(settings.open(file(), &log_));
  // The first open left a file of defaults here; this puts new damage over it, and the same object
  // opens it again.
  write_bytes(file(), "second = \n");
  LogCapture capture(log_);
  EXPECT_FALSE(settings.open(file(), &log_));
  ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
  // Number 1 still holds the first breakage, so the second goes to 2 and neither copy replaces the
  // other.
  EXPECT_NE(capture.entries()[0].message.find("kept as " + kept(2).string()), std::string::npos);
  EXPECT_EQ(read_bytes(kept(1)), "first = \n");
  EXPECT_EQ(read_bytes(kept(2)), "second = \n");
}

TEST_F(SettingsTest, FileThatCannotBeKeptAsideOrReadIsNeverSavedOver) {
  struct Case {
    const char* name;
    fs::path path;
    std::string warning_part;
  };
  // A broken file whose name leaves no room for the suffix cannot be moved aside, even by root.
  const fs::path long_name = dir_ / std::string(250, 's');
  write_bytes(long_name, "[window\nwidth = 3\n");
  const fs::path folder = dir_ / "settings.toml";
  fs::create_directory(folder);
  // In both cases the player's data is still at the path itself, so a save would destroy it.
  // open() therefore returns false and saving stays off for this object.
  const Case cases[] = {
      {"cannot move aside", long_name,
       std::string("could not move it aside (") + std::strerror(ENAMETOOLONG) + "), so it will not be saved over"},
      {"cannot read", folder,
       "settings " + folder.string() + " is a folder, not a file; using defaults and not saving"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture(log_);
    Settings settings;
    EXPECT_FALSE(settings.open(c.path, &log_));
    settings.set_int("window.width", 1);
    EXPECT_EQ(settings.get_int("window.width", 0), 1) << "memory still works";
    // Refused saves report false but log nothing: the one message expected below is the warning
    // that open() gave.
    EXPECT_FALSE(settings.save());
    EXPECT_FALSE(settings.save());
    ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
    EXPECT_NE(capture.entries()[0].message.find(c.warning_part), std::string::npos) << capture.entries()[0].message;
  }
  EXPECT_EQ(read_bytes(long_name), "[window\nwidth = 3\n");
  EXPECT_TRUE(fs::is_directory(folder));
  // With ".tmp" the name has 254 characters and would still fit, so a temporary could have been
  // left here; none was.
  EXPECT_FALSE(fs::exists(temp_path_for(long_name)));
}

TEST_F(SettingsTest, FailedSaveWarnsOnceKeepsMemoryAndRecovers) {
  const fs::path folder = dir_ / "config";
  Settings settings;
  ASSERT_TRUE(settings.open(folder / "settings.toml", &log_));
  settings.set_int("window.width", 1024);
  // Puts a file where the settings folder has to be made. The open above succeeded because a
  // folder that does not exist yet is no fault.
  write_bytes(folder, "in the way");

  LogCapture capture(log_);
  EXPECT_FALSE(settings.save());
  // A failure that repeats is not reported again, so a game that saves often warns once.
  EXPECT_FALSE(settings.save());
  ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
  EXPECT_EQ(capture.entries()[0].message.rfind("settings " + (folder / "settings.toml").string() +
                                                   " could not be saved (cannot create directory " + folder.string(),
                                               0),
            0u)
      << capture.entries()[0].message;
  EXPECT_EQ(settings.get_int("window.width", 0), 1024);

  fs::remove(folder);
  // The value set before the failures is still in memory, so this save writes it with no further
  // set. The warning count stays at 1: recovering is not itself a warning.
  EXPECT_TRUE(settings.save());
  EXPECT_EQ(capture.count_at_least(LogLevel::warning), 1) << all_lines(capture);
  Settings reread;
  ASSERT_TRUE(reread.open(folder / "settings.toml", &log_));
  EXPECT_EQ(reread.get_int("window.width", 0), 1024);
}

TEST_F(SettingsTest, LeftoverTempIsRemovedAndIgnored) {
  write_bytes(file(), "[window]\nwidth = 800\n");
  // Different from the real file and itself readable as TOML, so a wrong 90 would show if the
  // leftover were ever used.
  write_bytes(dir_ / "settings.toml.tmp", "[window]\nwidth = 90");  // a save cut short
  LogCapture capture(log_);
  Settings settings;
  EXPECT_TRUE(settings.open(file(), &log_));
  EXPECT_EQ(settings.get_int("window.width", 0), 800);
  EXPECT_FALSE(fs::exists(dir_ / "settings.toml.tmp"));
  EXPECT_EQ(capture.count_at_least(LogLevel::warning), 0) << all_lines(capture);
}

TEST_F(SettingsTest, PathsWithAnEmptyPartAreRefused) {
  Settings settings;
  ASSERT_TRUE(settings.open(file(), &log_));
  // The part between dots is missing everywhere it can be: the whole path, both sides of a lone
  // dot, the end, the start and the middle.
  for (const char* path : {"", ".", "window.", ".width", "window..width"}) {
    SCOPED_TRACE(path);
    LogCapture capture(log_);
    settings.set_int(path, 5);
    // The value 5 was refused, so the fallback comes back. The capture is new for each path and
    // expects one warning for the write and the read together.
    EXPECT_EQ(settings.get_int(path, 3), 3);
    EXPECT_EQ(capture.count_at_least(LogLevel::warning), 1) << all_lines(capture);
  }
  ASSERT_TRUE(settings.save());
  // Settings with no keys are saved as a single newline, so any of the five values that slipped in
  // would show.
  EXPECT_EQ(read_bytes(file()), "\n") << "nothing was stored";
}

}  // namespace
}  // namespace engine
