// Boss 4's long fight against its band of heights: its repeating steps 12..20 end each round 5
// units lower than they began, so left to them it walks down and out of the play area; with its
// band set it keeps its middle inside the band and its steps otherwise as they were.

#include <gtest/gtest.h>

#include "boss_scene.h"
#include "game/bosses/boss4_move.h"

namespace game {
namespace {

constexpr const char* kTemplates = R"(
[Free]
tag = "Enemy"
[Free.WeaponControllerEnemy]
[Free.parts.ice]
scale = [100, 10, 100]
[Free.parts.body]
active = false
[Free.Boss4Move]
Ice_Trans = "ice"
Boady_Trans = "body"

[Banded]
base = "Free"
[Banded.Boss4Move]
y_lowest = -6
y_highest = 7.5
)";

class Boss4BandTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.load(kTemplates); }
  testing_support::BossScene scene;
};

TEST_F(Boss4BandTest, ItsRoundsWalkItDownUnlessItsBandHoldsIt) {
  engine::GameObject& free = scene.spawn("Free", engine::vec3(21, 0, 0));
  engine::GameObject& banded = scene.spawn("Banded", engine::vec3(21, 0, 0));
  float free_low = 0, free_high = 0, low = 0, high = 0;
  double apart_x = 0;
  scene.run_to(42.2 + 3 * 46, [&] {
    free_low = std::min(free_low, free.position().y);
    free_high = std::max(free_high, free.position().y);
    low = std::min(low, banded.position().y);
    high = std::max(high, banded.position().y);
    apart_x = std::max(apart_x, static_cast<double>(std::abs(free.position().x - banded.position().x)));
  });
  // Steps 12..20 start at y 3.6 and lose 5 a round; step 17 climbs 10 above the round's start.
  EXPECT_NEAR(free_high, 13.6f, 0.1f);
  EXPECT_NEAR(free.position().y, 3.6f - 15, 0.1f) << "three rounds on, 15 lower";
  EXPECT_NEAR(free_low, -11.4f, 0.1f) << "and the next round would take it to -16.4, into the removal zone";
  EXPECT_NEAR(low, -6.0f, 1e-4f);
  EXPECT_NEAR(high, 7.5f, 1e-4f);
  EXPECT_LT(apart_x, 1e-3) << "the band changes nothing across";
}

}  // namespace
}  // namespace game
