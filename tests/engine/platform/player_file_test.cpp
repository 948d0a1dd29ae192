#include "engine/platform/player_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The stores' own tests cover opening; this pins down the part of saving they cannot see: a save
// that works again says so, and a later failure is reported afresh instead of staying quiet.
TEST(PlayerFileTest, FailingSavesWarnOnceAndAgainAfterASaveHasWorked) {
  testing_support::TempDir temp;
  const fs::path folder = fs::path(temp.path()) / "saves";
  const fs::path file = folder / "notes.txt";
  Log log;
  PlayerFile player_file("notes", "them");
  ASSERT_TRUE(player_file.open(file, &log, [](std::string_view) { return std::nullopt; }));
  const auto contents = [] { return std::string("n=1\n"); };
  const auto break_folder = [&] {
    fs::remove_all(folder);
    std::ofstream(folder) << "in the way";
  };
  const std::string failed =
      "notes " + file.string() + " could not be saved (cannot create directory " + folder.string();

  LogCapture capture(log);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    capture.clear();
    break_folder();
    EXPECT_FALSE(player_file.save(contents));
    EXPECT_FALSE(player_file.save(contents));
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::warning);
    EXPECT_EQ(capture.entries()[0].message.rfind(failed, 0), 0u) << capture.entries()[0].message;
    EXPECT_TRUE(capture.entries()[0].message.ends_with("; keeping them in memory")) << capture.entries()[0].message;

    fs::remove(folder);
    EXPECT_TRUE(player_file.save(contents));
    EXPECT_TRUE(player_file.save(contents));
    ASSERT_EQ(capture.entries().size(), 2u);
    EXPECT_EQ(capture.entries()[1].level, LogLevel::info);
    EXPECT_EQ(capture.entries()[1].message, "notes " + file.string() + " saved again");
  }
}

}  // namespace
}  // namespace engine
