// Zone 6 flown by the autopilot, as the shipped binary runs it, with the ship as mortal as a
// player's: on seeds 1 to 6 it plays from its start through every phase to the Warden, beats it
// within ten minutes and goes on into zone 7, without a game over, a crash or a warning; and the
// same seed played twice writes the same log byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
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

ZoneRun play_zone6(int seed, double seconds) { return testing_support::play_zone(6, seed, seconds); }

class Zone6Seeds : public ::testing::TestWithParam<int> {};

TEST_P(Zone6Seeds, ReachesAndBeatsTheWardenAndGoesOnIntoZoneSeven) {
  const ZoneRun first = play_zone6(GetParam(), 600);
  ASSERT_EQ(first.status, 0);
  const std::vector<Line> lines = lines_of(first.log);
  ASSERT_FALSE(lines.empty());

  const std::pair<const char*, double> milestones[] = {
      {"Level6_1 Started", 0},
      {"spawn BounsAll 25.000 0.000 0.000 Enemy", 0},
      {"Level6_2 Started", 45},
      {"Check Point 2", 191},
      {"Level6_3 Started", 191},
      {"Level6_4 Started", 356},
      {"Check Point 3", 356},
      {"spawn L6_Boss 22.500 0.000 -1.000 Enemy", 357},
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
  // The Warden's end, and zone 7 after it.
  size_t blast = from;
  while (blast < lines.size() && lines[blast].message.rfind("spawn L6_BossBlast ", 0) != 0) ++blast;
  ASSERT_LT(blast, lines.size()) << "the Warden was not beaten";
  size_t next = blast;
  while (next < lines.size() && lines[next].message != "Level7_1 Started") ++next;
  ASSERT_LT(next, lines.size());
  EXPECT_GT(lines[next].time, lines[blast].time + 2.9);

  int lives_lost = 0;
  for (size_t i = 0; i < blast; ++i) lives_lost += lines[i].message.rfind("player life=", 0) == 0;
  EXPECT_LT(lives_lost, 5) << "no game over on the way";
  std::cout << "seed " << GetParam() << ": " << lives_lost << " lives lost, the Warden beaten at "
            << lines[blast].time << " s\n";
  for (const Line& l : lines) {
    EXPECT_NE(l.message.rfind("warning: ", 0), 0u) << l.time << " " << l.message;
    EXPECT_NE(l.message.rfind("error: ", 0), 0u) << l.time << " " << l.message;
  }
  if (GetParam() == 1) {
    const ZoneRun again = play_zone6(GetParam(), 600);
    EXPECT_TRUE(again.log == first.log) << "the same seed gave another run";
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Zone6Seeds, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& seed) { return "Seed" + std::to_string(seed.param); });

}  // namespace
