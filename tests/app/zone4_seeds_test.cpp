// Zone 4 flown by the autopilot as the shipped binary runs it, with the ship as mortal as a
// player's: on seeds 1 to 6 it plays from its start through its boss, each phase and check point at
// its game time, and beats the boss within 600 s without a game over, so the next zone begins, and
// without a warning; and the same seed played twice writes the same log byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "helpers/zone_run.h"

namespace {

using testing_support::ZoneRun;
using Line = testing_support::LogLine;
constexpr auto& lines_of = testing_support::log_lines;

ZoneRun play_zone4(int seed) { return testing_support::play_zone(4, seed, 600); }

class Zone4Seeds : public ::testing::TestWithParam<int> {};

TEST_P(Zone4Seeds, PlaysThroughItsBossOnTimeAndBeatsIt) {
  const ZoneRun run = play_zone4(GetParam());
  ASSERT_EQ(run.status, 0);
  const std::vector<Line> lines = lines_of(run.log);
  ASSERT_FALSE(lines.empty());
  const std::pair<const char*, double> milestones[] = {
      {"Level4_1 Started", 0},
      {"Level4_2 Started", 38},
      {"Check Point 2", 152},
      {"Level4_3 Started", 152},
      {"Level4_4 Started", 231},
      {"Check Point 3", 232},
      {"spawn L4_Boss 21.000 0.000 0.000 Enemy", 232},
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
  // Lives lost in zone 4 itself: those after zone 5 began belong to zone 5.
  int lost = 0;
  bool next_zone = false;
  for (const Line& l : lines) {
    EXPECT_NE(l.message.rfind("warning: ", 0), 0u) << l.time << " " << l.message;
    EXPECT_NE(l.message.rfind("error: ", 0), 0u) << l.time << " " << l.message;
    if (l.message == "Level5_1 Started") {
      next_zone = true;
      EXPECT_GT(l.time, 232);
      break;
    }
    if (l.message.rfind("player life=", 0) == 0) ++lost;
  }
  EXPECT_TRUE(next_zone) << "the boss was beaten and zone 5 began";
  EXPECT_LT(lost, 5) << "no game over";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Zone4Seeds, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& seed) { return "Seed" + std::to_string(seed.param); });

TEST(Zone4SeedsRepeat, TheSameSeedPlaysTheSameRun) {
  const ZoneRun a = play_zone4(4), b = play_zone4(4);
  ASSERT_FALSE(a.log.empty());
  EXPECT_TRUE(a.log == b.log) << "the same seed gave another run";
}

}  // namespace
