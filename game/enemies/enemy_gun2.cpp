/*
 * Runs a burner as a cycle of waiting, burning and resting, held in start_burn and burn_enabled.
 * update() starts a burn when the ship is near and queues its releases and its end. Stop_Burn()
 * then queues the call that enables the next one, so two burns begin at least 11 s apart.
 */
#include "game/enemies/enemy_gun2.h"

namespace game {

namespace {
constexpr float kRange = 17.0f;
constexpr double kBurn = 5.0;  // seconds of spinning from the trigger
constexpr double kRest = 6.0;  // seconds idle after a burn
// Counted from the trigger; they all fall inside the 5 s burn, so nothing is let out during the
// rest.
constexpr double kReleases[] = {0.5, 0.8, 1.1, 1.4, 1.7};
constexpr float kReleaseOffset = 3.0f;
}  // namespace

void EnemyGun2::describe(engine::Describe<EnemyGun2>& d) {
  d.field("speed_rotation", &EnemyGun2::speed_rotation)
      .field("is_upsidedonw", &EnemyGun2::is_upsidedonw)
      .field("craft", &EnemyGun2::craft)
      .field("Enemy41", &EnemyGun2::Enemy41)
      .field("Enemy42", &EnemyGun2::Enemy42);
  d.method("Stop_Burn", &EnemyGun2::Stop_Burn)
      .method("Burn_is_enabled", &EnemyGun2::Burn_is_enabled)
      .method("Burn_Enemies", &EnemyGun2::Burn_Enemies);
}

void EnemyGun2::start() {
  burn_enabled = true;
  // A burner with nothing to let out still spins; say so once instead of failing in silence.
  if (!(is_upsidedonw ? Enemy42 : Enemy41))
    log().warning(std::string("EnemyGun2 on ") + object().name() + ": no " + (is_upsidedonw ? "Enemy42" : "Enemy41") +
                  " to release");
}

void EnemyGun2::update() {
  if (start_burn) {
    spin(craft, speed_rotation);
    // Leaving here keeps a running burn from queueing its calls again in every frame.
    return;
  }
  if (player_distance() < kRange && burn_enabled) {
    start_burn = true;
    schedule("Stop_Burn", kBurn);
    for (double t : kReleases) schedule("Burn_Enemies", t);
  }
}

void EnemyGun2::Burn_Enemies() {
  const engine::vec3 p = object().position();
  // The offset is added to y as it stands, whatever the burner's rotation.
  const float dy = is_upsidedonw ? -kReleaseOffset : kReleaseOffset;
  engine::GameObject* released = release(is_upsidedonw ? Enemy42 : Enemy41, engine::vec3(p.x, p.y + dy, 0.0f));
  if (released) released->set_tag(EnemyTag);
}

void EnemyGun2::Stop_Burn() {
  start_burn = false;
  burn_enabled = false;
  schedule("Burn_is_enabled", kRest);
}

void EnemyGun2::Burn_is_enabled() { burn_enabled = true; }

}  // namespace game
