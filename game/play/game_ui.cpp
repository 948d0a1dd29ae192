#include "game/play/game_ui.h"

namespace game {

void GameUI::Boss_Dead(int) {}

}  // namespace game
