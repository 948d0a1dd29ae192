#include "game/play/game_manager.h"

namespace game {

void GameManager::AddScore(int score) { Score += score; }

}  // namespace game
