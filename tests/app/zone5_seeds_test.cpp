// Zone 5 flown by the autopilot, as the shipped binary runs it, with the ship as mortal as a
// player's: on seeds 1 to 6 it plays from its start through the boss (333 s in) and beats it within
// 600 s, without a warning and without a game over, so zone 6 begins; and the same seed played twice
// writes the same log and spawn trace byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "helpers/files.h"
#include "helpers/temp_dir.h"
#include "helpers/zone_run.h"

namespace {

using testing_support::ZoneRun;

ZoneRun play_zone5(int seed) { return testing_support::play_zone(5, seed, 600); }

// The game time of the first line whose message is `message`, -1 when there is none.
double time_of(const std::string& log, const std::string& message) {
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space != std::string::npos && line.substr(space + 1) == message) return std::stod(line.substr(0, space));
  }
  return -1;
}

int lines_containing(const std::string& log, const std::string& what) {
  int n = 0;
  for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
  return n;
}

class Zone5Seeds : public ::testing::TestWithParam<int> {};

TEST_P(Zone5Seeds, TheAutopilotReachesAndBeatsTheBoss) {
  const ZoneRun run = play_zone5(GetParam());
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(lines_containing(run.log, "warning"), 0);
  EXPECT_NEAR(time_of(run.log, "Level5_4 Started"), 332, 1e-3);
  EXPECT_EQ(lines_containing(run.log, "spawn L5_Boss "), 1);
  const double next = time_of(run.log, "Level6_1 Started");
  EXPECT_GT(next, 333) << "the boss was beaten and zone 6 began";
  EXPECT_LT(lines_containing(run.log, "player life="), 5) << "no game over";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Zone5Seeds, ::testing::Values(1, 2, 3, 4, 5, 6));

TEST(Zone5SeedsRepeat, TheSameSeedPlaysTheSameRun) {
  const ZoneRun a = play_zone5(4), b = play_zone5(4);
  ASSERT_FALSE(a.log.empty());
  EXPECT_EQ(a.log, b.log);
}

}  // namespace
