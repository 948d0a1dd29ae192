// Zone 1 flown by the autopilot, as the shipped binary runs it, with the ship as mortal as a
// player's: on seeds 1, 2 and 3 it plays from its start to its boss with each phase and check point
// at its game time, without a crash or a warning, and the same seed played twice writes the same
// log byte for byte. Different seeds give different runs, and with nobody flying the ship is lost
// in phase 1, but not in its first seconds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/files.h"
#include "helpers/temp_dir.h"
#include "helpers/zone_run.h"

namespace {

using testing_support::ZoneRun;
using Line = testing_support::LogLine;
constexpr auto& lines_of = testing_support::log_lines;

ZoneRun play_zone1(int seed, double seconds, const std::string& pilot = "auto") { return testing_support::play_zone(1, seed, seconds, pilot); }

class Zone1Seeds : public ::testing::TestWithParam<int> {};

TEST_P(Zone1Seeds, PlaysToItsBossOnTimeTheSameWayTwice) {
  const ZoneRun first = play_zone1(GetParam(), 400);
  ASSERT_EQ(first.status, 0);
  const std::vector<Line> lines = lines_of(first.log);
  ASSERT_FALSE(lines.empty());
  EXPECT_GE(lines.back().time, 370.0) << "the run went on well past the boss";

  // Zone 1's milestones, in this order, each at its game time.
  const std::pair<const char*, double> milestones[] = {
      {"Level1_1 Started", 0},
      {"Level1_2 Started", 32},
      {"Check Point 2", 181.6},
      {"Level1_3 Started", 182},
      {"Level1_4 Started", 320},
      {"Check Point 3", 320},
      {"spawn L1_Boss 25.000 0.000 0.000 Enemy", 322},
  };
  size_t from = 0;
  for (const auto& [message, at] : milestones) {
    SCOPED_TRACE(message);
    size_t i = from;
    while (i < lines.size() && lines[i].message != message) ++i;
    ASSERT_LT(i, lines.size()) << "missing, or out of order";
    EXPECT_NEAR(lines[i].time, at, 1e-6);
    from = i + 1;
  }
  for (const Line& l : lines) {
    EXPECT_NE(l.message.rfind("warning: ", 0), 0u) << l.time << " " << l.message;
    EXPECT_NE(l.message.rfind("error: ", 0), 0u) << l.time << " " << l.message;
  }

  const ZoneRun again = play_zone1(GetParam(), 400);
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.log == first.log) << "the same seed gave another run";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Zone1Seeds, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& seed) { return "Seed" + std::to_string(seed.param); });

TEST(Zone1SeedsDiffer, AnotherSeedPlaysAnotherRun) {
  // When the flyers open fire and where the stalkers stop come from the game's random stream: by
  // 40 s two seeds have parted.
  const ZoneRun one = play_zone1(1, 40), two = play_zone1(2, 40);
  EXPECT_FALSE(one.log.empty());
  EXPECT_NE(one.log, two.log);
}

TEST(Zone1Unflown, TheShipIsLostInPhaseOneButNotAtOnce) {
  // Nobody at the stick: the first waves get the ship before phase 2, and none of them that soon
  // after the start that a player who has just picked up the phone could do nothing about it.
  const ZoneRun idle = play_zone1(4, 40, "idle");
  double lost_at = -1;
  for (const Line& l : lines_of(idle.log)) {
    if (l.message == "player life=4") {
      lost_at = l.time;
      break;
    }
  }
  EXPECT_GT(lost_at, 3.0);
  EXPECT_LT(lost_at, 32.0);
}

}  // namespace
