#include "game/state/launch.h"

#include "game/menu/menu_start.h"
#include "game/state/persisted_keys.h"

namespace game {

void begin_play_at_zone(engine::KeyStore& store, int zone) {
  state::read_menu_start(store);
  MenuStart::which_zone = zone;
  state::write_start_of_play(store);
}

}  // namespace game
