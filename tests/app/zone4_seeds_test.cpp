// Zone 4 flown by the autopilot as the shipped binary runs it, with the ship as mortal as a
// player's: on seeds 1 and 4 it plays from its start through its boss, each phase and check point at
// its game time and the boss beaten, so the next zone begins, without a warning; and the same seed
// played twice writes the same log byte for byte.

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

ZoneRun play_zone4(int seed, double seconds) { return testing_support::play_zone(4, seed, seconds); }

class Zone4Seeds : public ::testing::TestWithParam<int> {};

TEST_P(Zone4Seeds, PlaysThroughItsBossOnTimeTheSameWayTwice) {
  const ZoneRun first = play_zone4(GetParam(), 420);
  ASSERT_EQ(first.status, 0);
  const std::vector<Line> lines = lines_of(first.log);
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
  bool next_zone = false;
  for (const Line& l : lines) {
    next_zone = next_zone || l.message == "Level5_1 Started";
    EXPECT_NE(l.message.rfind("warning: ", 0), 0u) << l.time << " " << l.message;
    EXPECT_NE(l.message.rfind("error: ", 0), 0u) << l.time << " " << l.message;
  }
  EXPECT_TRUE(next_zone) << "the boss was beaten and zone 5 began";

  const ZoneRun again = play_zone4(GetParam(), 420);
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.log == first.log) << "the same seed gave another run";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Zone4Seeds, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& seed) { return "Seed" + std::to_string(seed.param); });

}  // namespace
