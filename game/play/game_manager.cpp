/*
 * Adds up the run's score, raises the high score along with it and shows both on labels looked up
 * once in start. The two numbers sit in the shared run state, so GameUI's game over dialog reads
 * them without holding this object.
 */
#include "game/play/game_manager.h"

#include <string>

#include "engine/core/engine.h"
#include "game/play/game_ui.h"
#include "game/state/persisted_keys.h"

namespace game {

void GameManager::describe(engine::Describe<GameManager>& d) {
  d.field("Killed", &GameManager::Killed);
  d.field("ScoreObj", &GameManager::ScoreObj);
  d.field("UI_HiScore", &GameManager::UI_HiScore);
  d.method("Save_Parameter", &GameManager::Save_Parameter);
  d.method("GameOver", &GameManager::GameOver);
}

void GameManager::start() {
  Killed = 0;
  const std::string& me = type().name();
  if (engine::GameObject* o = ScoreObj.resolve(engine(), me, "ScoreObj"))
    Scoreinstruction = o->get_component_in_children<engine::UiLabel>(true);
  if (engine::GameObject* o = UI_HiScore.resolve(engine(), me, "UI_HiScore"))
    hi_score_label = o->get_component_in_children<engine::UiLabel>(true);
  // Must run before the texts below are set, since they print the score state as it stands after
  // this read.
  state::read_score(engine().store());
  // A run carried into this zone shows its score from the start; a fresh run keeps the scene's own
  // text until the first gain.
  if (Scoreinstruction && Score != 0) Scoreinstruction->set_text(std::to_string(Score));
  if (hi_score_label) hi_score_label->set_text(std::to_string(Game_HiScore));
}

void GameManager::AddScore(int score) {
  Score += score;
  Killed += 1;
  if (Scoreinstruction) Scoreinstruction->set_text(std::to_string(Score));
  // Strictly greater: with a high score of 42810, reaching 42810 changes nothing, while 42820
  // raises it and redraws its label.
  if (Score > Game_HiScore) {
    Game_HiScore = Score;
    if (hi_score_label) hi_score_label->set_text(std::to_string(Game_HiScore));
  }
}

void GameManager::on_application_quit() { Save_Parameter(); }

void GameManager::Save_Parameter() { state::write_high_score(engine().store()); }

void GameManager::GameOver() {
  // In kStopped, GameUI draws no dialog and ignores the pause action; the save below happens even
  // without a GameUI.
  if (GameUI* ui = engine().find_object_of_type<GameUI>()) ui->Mode = GameUI::kStopped;
  Save_Parameter();
}

}  // namespace game
