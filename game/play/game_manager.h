#pragma once
// The score keeper of the game scene: the run's score, carried from zone to zone through the store,
// and a high score that never starts below 42810 and reaches the store only when the player leaves
// play through a dialog.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/render/ui.h"
#include "game/play/scene_ref.h"
#include "game/state/run_state.h"

namespace game {

class GameManager : public engine::Behaviour {
 public:
  // The class-level state shared with other scenes and subsystems; it lives in the run state.
  static constexpr int& Game_HiScore = run_state.score.Game_HiScore;
  static constexpr int& Score = run_state.score.Score;

  int Killed = 0;  // score gains since the scene started
  SceneRef ScoreObj;
  SceneRef UI_HiScore;

  static void describe(engine::Describe<GameManager>& d);
  void start() override;

  void AddScore(int score);
  void Save_Parameter();
  void GameOver();

 private:
  engine::Ref<engine::UiLabel> Scoreinstruction;
  engine::Ref<engine::UiLabel> hi_score_label;
};

}  // namespace game
