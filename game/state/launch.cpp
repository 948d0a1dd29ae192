/*
 * Starts a chosen zone by running the menu's store steps without the menu.
 */
#include "game/state/launch.h"

#include "game/state/persisted_keys.h"
#include "game/state/run_state.h"

namespace game {

void begin_play_at_zone(engine::KeyStore& store, int zone) {
  state::read_menu_start(store);
  // Set between the two calls: the read would overwrite it with the stored zone, and the write
  // saves it.
  run_state.menu.which_zone = zone;
  state::write_start_of_play(store);
}

}  // namespace game
