// The far-off traffic: flights pass and leave, as plain scenery (no collider, no tag), and they draw
// nothing from the game's random numbers or the looks'; the game flown with and without them writes
// the same log and spawn trace.

#include "game/levels/scenery_traffic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace {

TEST(SceneryTrafficTest, FlightsPassAsPlainSceneryAndLeaveBothRandomStreamsAlone) {
  engine::Engine e;
  engine::Engine untouched;  // the same seeds, nothing drawn
  engine::GameObject& holder = e.create_object("GameUI");
  auto& traffic = holder.add_component<game::SceneryTraffic>();
  traffic.Models = {"dart"};
  size_t most = 0;
  for (int i = 0; i < 60 * 60; ++i) {
    e.frame(1.0 / 60.0);
    most = std::max(most, traffic.pieces());
    for (const engine::GameObject* o : e.objects()) {
      if (o->model != "dart") continue;
      ASSERT_TRUE(o->colliders().empty());
      ASSERT_EQ(o->rigid_body(), nullptr);
      ASSERT_TRUE(o->tag().name().empty());
      ASSERT_GT(o->position().z, 400.0f) << "far behind the play";
    }
  }
  EXPECT_GE(traffic.flights(), 3) << "a minute has several flights";
  EXPECT_GT(most, 0u);
  int left = 0;
  for (const engine::GameObject* o : e.objects()) left += o->model == "dart" ? 1 : 0;
  EXPECT_EQ(static_cast<size_t>(left), traffic.pieces()) << "a piece that passed is gone";
  EXPECT_EQ(e.random().next_u64(), untouched.random().next_u64());
  EXPECT_EQ(e.visual_random().next_u64(), untouched.visual_random().next_u64());
}

// Zone 1 flown by the autopilot as the shipped binary runs it, with the content as it is and with a
// copy that has no traffic.
std::string run_zone1(const std::string& content, int seed) {
  testing_support::TempDir dir;
  const std::string log = dir.path() + "/zone1.log";
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) +
                          " --headless --zone 1 --pilot auto --trace spawns --seed " + std::to_string(seed) +
                          " --seconds 200 --log " + log + " --data-dir " + dir.path() + " --config-dir " + dir.path() +
                          (content.empty() ? "" : " --content " + content) + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return testing_support::read_bytes(log);
}

TEST(SceneryTrafficTest, ASeededRunWritesTheSameLogWithAndWithoutTheTraffic) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  const fs::path copy = fs::path(dir.path()) / "content";
  fs::copy(ZONEFALL_CONTENT_DIR, copy, fs::copy_options::recursive);
  const fs::path play = copy / "templates" / "play.toml";
  std::string text = testing_support::read_bytes(play.string());
  const size_t at = text.find("[GameUI.SceneryTraffic]");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, text.find("\n\n", at) - at);
  std::ofstream(play) << text;
  for (int seed : {1, 2}) {
    SCOPED_TRACE(seed);
    const std::string with = run_zone1("", seed), without = run_zone1(copy.string(), seed);
    ASSERT_FALSE(with.empty());
    EXPECT_TRUE(with == without) << "the traffic changed the run";
  }
}

}  // namespace
