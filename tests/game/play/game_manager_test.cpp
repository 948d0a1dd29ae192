// The score keeper: the high score's floor, what the labels show, and when the high score is saved.

#include "game/play/game_manager.h"

#include <gtest/gtest.h>

#include "tests/game/play/play_scene.h"

namespace {

using game::GameManager;

// Exercises the score keeper through a running play scene, with the persistent store as its input
// and output. Each test puts values in the store, calls start_scene() so that the keeper reads
// them, then calls the keeper and checks game::run_state.score, the label texts and the store
// again. The order matters: a value stored after start_scene() does not feed the running score, so
// later writes serve to reveal a save.
class GameManagerTest : public play_testing::PlayScene {};

TEST_F(GameManagerTest, TheHighScoreStartsFromTheStoreNeverBelowTheFloor) {
  // Stored high score (none: -1) -> shown.
  for (const auto& [stored, shown] : std::vector<std::pair<int, int>>{{-1, 42810}, {100, 42810}, {42809, 42810},
                                                                       {42810, 42810}, {60000, 60000}}) {
    // 42809 and 42810 sit on either side of the floor's edge: both show 42810, and 60000 passes
    // through unchanged.
    SCOPED_TRACE(stored);
    engine::Engine& en = e;
    for (engine::GameObject* o : en.objects()) en.destroy(*o);
    // The old objects go and a frame runs before the next start_scene(), so each case gets a
    // keeper that reads its own stored value.
    frame();
    if (stored < 0) store.delete_key("Game_HiScore");
    else store.set_int("Game_HiScore", stored);
    start_scene();
    EXPECT_EQ(game::run_state.score.Game_HiScore, shown);
    EXPECT_EQ(label("UI_HiScore").text, std::to_string(shown));
    EXPECT_EQ(label("ScoreObj").text, "placeholder") << "the score label waits for the first gain";
  }
}

TEST_F(GameManagerTest, GainsCountAndRaiseTheHighScorePastItNotAtATie) {
  store.set_int("Game_HiScore", 50000);
  store.set_int("score", 49000);
  start_scene();
  EXPECT_EQ(game::run_state.score.Score, 49000) << "the run's score carries over from the last zone";
  keeper().AddScore(1000);  // a tie
  EXPECT_EQ(label("ScoreObj").text, "50000");
  EXPECT_EQ(game::run_state.score.Game_HiScore, 50000);
  EXPECT_EQ(keeper().Killed, 1);
  EXPECT_EQ(store.get_int("Game_HiScore", -1), 50000) << "nothing is saved during play";

  // A tie has reached the high score: leaving through a dialog saves it.
  game::run_state.score.Game_HiScore = 50000;
  // The 1 makes the save visible: the 50000 stored at the top would otherwise satisfy the check
  // without any write.
  store.set_int("Game_HiScore", 1);
  keeper().Save_Parameter();
  EXPECT_EQ(store.get_int("Game_HiScore", -1), 50000);

  // One point past a tie is enough to move the high score: 50000 + 5 = 50005. Killed rises by one
  // per call, whatever the points.
  keeper().AddScore(5);
  EXPECT_EQ(label("UI_HiScore").text, "50005");
  EXPECT_EQ(keeper().Killed, 2);
}

TEST_F(GameManagerTest, ARunBelowTheHighScoreSavesNothing) {
  store.set_int("Game_HiScore", 50000);
  start_scene();
  keeper().AddScore(300);
  keeper().Save_Parameter();
  EXPECT_EQ(store.get_int("Game_HiScore", -1), 50000);
  EXPECT_FALSE(store.has_key("score")) << "only a boss defeat carries the score";
}

TEST_F(GameManagerTest, GameOverStopsTheControllerAndSaves) {
  start_scene();
  // 43000 is above the floor of 42810, so it becomes the high score that GameOver() has to store.
  keeper().AddScore(43000);
  keeper().GameOver();
  EXPECT_EQ(ui().Mode, game::GameUI::kStopped);
  EXPECT_EQ(store.get_int("Game_HiScore", -1), 43000);
}

}  // namespace
