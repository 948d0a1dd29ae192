/*
 * Registers two named parts with the engine's digest, each a callback that feeds live game state
 * to a hasher. The callbacks capture nothing and read the state when they are called, so
 * registering them early takes no snapshot. One covers the global run state and the GameUI
 * objects, the other the parts that hold hit points.
 */
#include "engine/core/engine.h"
#include "game/play/game_ui.h"
#include "game/register.h"
#include "game/state/run_state.h"
#include "game/weapons/damage_manager.h"

namespace game {

void add_state_parts(engine::Engine& engine) {
  engine.digest().add_part("score and lives", [](const engine::Engine& e, engine::StateHasher& h) {
    const RunState& r = run_state;
    h.add(r.score.Score), h.add(r.score.Game_HiScore);
    h.add(r.menu.which_zone), h.add(r.menu.play_zone), h.add(r.menu.is_music_on);
    const auto& s = r.ship;
    h.add(s.bounce_cnt), h.add(s.magicb_cnt), h.add(s.speed_cnt), h.add(s.is_auto_shoot);
    h.add(s.isdouble), h.add(s.islaser), h.add(s.ismissile);
    h.add(s.double_type), h.add(s.laser_type), h.add(s.missile_type);
    h.add(r.ui.scense_stop), h.add(r.ui.no_exit);
    for (const GameUI* ui : e.find_objects_of_type<GameUI>()) {
      h.add(ui->play_life);
      h.add(ui->Mode);
    }
  });
  engine.digest().add_part("hit points", [](const engine::Engine& e, engine::StateHasher& h) {
    for (const DamageManager* d : e.find_objects_of_type<DamageManager>()) {
      // The name goes in beside the count, so equal HP on differently named objects still feeds
      // different data.
      h.add(d->game_object().name());
      h.add(d->HP);
    }
  });
}

}  // namespace game
