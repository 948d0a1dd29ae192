// The run's shared state: one object, reached under the owning classes' names, with one reset back
// to what a fresh program starts with.

#include <gtest/gtest.h>

#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/player/player_controller2.h"
#include "game/state/run_state.h"

namespace {

// Writes and reads the menu, ship, second ship, UI and score parts of one global object, then
// checks what its reset leaves in them. One test looks for parts that overlap, the other fills the
// fields, resets and reads them back. The object outlives each test, so the fixture resets it in
// TearDown; without that, a laser type of 2 or a stopped scene would carry over into later tests
// in the same program.
class RunStateTest : public ::testing::Test {
 protected:
  void TearDown() override { game::run_state.reset(); }
};

TEST_F(RunStateTest, ClassNamesReachTheOneRunState) {
  game::run_state.menu.which_zone = 4;
  game::run_state.ship.bounce_cnt = 3;
  game::run_state.ship2.laser_type = 2;
  game::run_state.ui.scense_stop = true;
  game::run_state.score.Score = 1200;
  EXPECT_EQ(game::run_state.menu.which_zone, 4);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 3);
  EXPECT_EQ(game::run_state.ship2.laser_type, 2);
  EXPECT_EQ(game::run_state.ship.laser_type, 1) << "the second ship's fields are its own";
  EXPECT_TRUE(game::run_state.ui.scense_stop);
  EXPECT_EQ(game::run_state.score.Score, 1200);
}

TEST_F(RunStateTest, ResetGivesTheProgramStartValues) {
  auto& s = game::run_state;
  // None of the values set here equals its start value, so a field that reset passes over shows up
  // in the checks below.
  s.menu = {0, 7, 8};
  s.ship = {6, 4, 3, 1, true, true, true, 4, 4, 3};
  s.ship2 = {true, true, true, 2, 3, 4};
  s.ui = {true, true};
  s.score = {50000, 1234};
  s.reset();
  EXPECT_EQ(s.menu.is_music_on, 1);
  EXPECT_EQ(s.menu.which_zone, 1);
  EXPECT_EQ(s.menu.play_zone, 1);
  EXPECT_EQ(s.ship.bounce_cnt, 0);
  EXPECT_EQ(s.ship.magicb_cnt, 0);
  EXPECT_EQ(s.ship.speed_cnt, 0);
  EXPECT_EQ(s.ship.is_auto_shoot, 0);
  EXPECT_FALSE(s.ship.isdouble || s.ship.islaser || s.ship.ismissile);
  EXPECT_EQ(s.ship.double_type, 1);
  EXPECT_EQ(s.ship.laser_type, 1);
  EXPECT_EQ(s.ship.missile_type, 1);
  EXPECT_FALSE(s.ship2.isdouble || s.ship2.islaser || s.ship2.ismissile);
  // The sum falls from 2 + 3 + 4 = 9 to 1 + 1 + 1 = 3.
  EXPECT_EQ(s.ship2.double_type + s.ship2.laser_type + s.ship2.missile_type, 3);
  EXPECT_FALSE(s.ui.scense_stop || s.ui.no_exit);
  EXPECT_EQ(s.score.Game_HiScore, 0);
  EXPECT_EQ(s.score.Score, 0);
  // The class names still point at the same object after a reset.
  EXPECT_EQ(&game::run_state.menu.which_zone, &s.menu.which_zone);
}

}  // namespace
