// Zone 7 flown by the autopilot, as the shipped binary runs it, with the ship as mortal as a
// player's: on seeds 1 to 6 it plays from its start to its boss, beats the boss before 600 s with
// lives to spare and goes on into zone 1, without a warning; the same seed played twice writes the
// same log byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <iterator>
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

ZoneRun play_zone7(int seed) { return testing_support::play_zone(7, seed, 600); }

class Zone7Seeds : public ::testing::TestWithParam<int> {};

TEST_P(Zone7Seeds, BeatsTheBossAndGoesOnToZoneOne) {
  const ZoneRun first = play_zone7(GetParam());
  ASSERT_EQ(first.status, 0);
  const std::vector<Line> lines = lines_of(first.log);
  ASSERT_FALSE(lines.empty());

  // The milestones, in this order: the phases, the boss, its end and zone 1.
  const char* milestones[] = {
      "Level7_1 Started", "Level7_2 Started", "Check Point 2", "Level7_3 Started", "Level7_4 Started",
      "Check Point 3",    "spawn L7_Boss 42.000 -9.000 0.000 Enemy", "Level1_1 Started",
  };
  const double at[] = {0, 46, 192, 192, 357, 357, 358, -1};
  size_t from = 0;
  double boss_beaten = -1;
  for (size_t m = 0; m < std::size(milestones); ++m) {
    SCOPED_TRACE(milestones[m]);
    size_t i = from;
    while (i < lines.size() && lines[i].message != milestones[m]) ++i;
    ASSERT_LT(i, lines.size()) << "missing, or out of order";
    if (at[m] >= 0) {
      EXPECT_NEAR(lines[i].time, at[m], 1e-6);
    }
    if (m + 1 == std::size(milestones)) boss_beaten = lines[i].time - 3;  // the reload comes 3 s after
    from = i + 1;
  }
  int lost = 0;
  for (const Line& l : lines) {
    EXPECT_NE(l.message.rfind("warning: ", 0), 0u) << l.time << " " << l.message;
    EXPECT_NE(l.message.rfind("error: ", 0), 0u) << l.time << " " << l.message;
    if (l.time < boss_beaten && l.message.rfind("player life=", 0) == 0) ++lost;
  }
  EXPECT_LT(lost, 5) << "beaten with a life left";
  std::cout << "seed " << GetParam() << ": lives lost " << lost << ", the boss beaten at " << boss_beaten << " s\n";

  const ZoneRun again = play_zone7(GetParam());
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.log == first.log) << "the same seed gave another run";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Zone7Seeds, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& seed) { return "Seed" + std::to_string(seed.param); });

}  // namespace
