/*
 * Finds its weapon, ship and target once at the start, then each late update fires, steps the
 * weapon on the key and moves, in that order, so LaunchWeapon runs before the orb's step. The
 * target is kept as a handle and looked up each frame; when it is gone, the orb stays put.
 */
#include "game/player/magic_ball.h"

#include <SDL_scancode.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "game/player/player_controller1.h"
#include "game/weapons/weapon_controller1.h"

namespace game {

void MagicBall::describe(engine::Describe<MagicBall>& d) {
  d.field("target", &MagicBall::target)
      .field("smoothTime", &MagicBall::smoothTime)
      .field("xOffset", &MagicBall::xOffset)
      .field("yOffset", &MagicBall::yOffset);
}

void MagicBall::start() {
  weapon = object().get_component<WeaponController1>();
  // The ship may be hidden (lost, awaiting the continue) when an option first shows.
  play = engine().find_object_of_type<PlayerController1>();
  if (!play) {
    for (engine::GameObject* o : engine().objects()) {
      if (auto* ship = o->get_component<PlayerController1>(); ship && !o->destroy_pending()) {
        play = ship;
        break;
      }
    }
  }
  // Without a usable `target` the orb trails the ship itself.
  if (engine::GameObject* t = target.resolve(engine(), type().name(), "target"))
    target_ = t->handle();
  else if (PlayerController1* ship = play.get())
    target_ = ship->game_object().handle();
}

bool MagicBall::follow(engine::vec3 to, float t) {
  const engine::vec3 at = object().position();
  movescalex = to.y < at.y ? -1.0f : 1.0f;
  movescaley = to.x < at.x ? -1.0f : 1.0f;
  distancex = std::fabs(to.x - at.x);
  distancey = std::fabs(to.y - at.y);
  if (distancex > distancey && distancex > xOffset) {
    x = at.x + ((to.x + movescalex) - at.x) * t;
    y = at.y + (to.y - at.y) * t;
  } else if (distancex <= distancey && distancey > yOffset) {
    // Equal distances count as mainly vertical.
    y = at.y + ((to.y + movescaley) - at.y) * t;
    x = at.x + (to.x - at.x) * t;
  } else {
    // Only the larger distance is tested, and one exactly equal to its offset already counts as
    // rest.
    return false;
  }
  object().set_position(engine::vec3(x, y, at.z));
  return true;
}

void MagicBall::late_update() {
  // 1. Fire with the ship: the selector reads the ship's weapon flags.
  if (const PlayerController1* ship = play.get(); (ship && ship->but_onfire) || run_state.ship.is_auto_shoot == 1) {
    if (WeaponController1* w = weapon.get()) w->LaunchWeapon();
  }
  // 2. A developer key steps the selector's current weapon.
  if (const engine::Input* input = engine().service<engine::Input>(); input && input->key_down(SDL_SCANCODE_V)) {
    if (WeaponController1* w = weapon.get()) {
      w->CurrentWeapon += 1;
      // Wraps to 0 past the last weapon, and also when the list is empty.
      if (w->CurrentWeapon >= static_cast<int>(w->WeaponLists.size())) w->CurrentWeapon = 0;
    }
  }
  // 3 to 6. Follow.
  const engine::GameObject* to = engine().get(target_);
  if (!to) return;
  // The clamp keeps a long frame from overshooting; at rate 0.3, a 0.1 s frame covers 3% of the
  // way.
  follow(to->position(), engine::clamp01(time().delta() * smoothTime));
}

}  // namespace game
