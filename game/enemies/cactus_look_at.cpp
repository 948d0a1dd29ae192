/*
 * Each frame update either leans the whole object toward the player or turns craft in the
 * direction rotate_left gives; Go_Left and Go_Right flip that flag and schedule each other, so the
 * sway runs on once start has queued the first flip.
 */
#include "game/enemies/cactus_look_at.h"

#include "game/enemies/gun_look_at.h"

namespace game {

namespace {
// At the default 20 degrees per second a swing covers about 50 degrees, from the starting pose out
// and back.
constexpr double kSwing = 2.5;  // seconds each way
}  // namespace

void Cactus_LookAT::describe(engine::Describe<Cactus_LookAT>& d) {
  d.field("is_look_at", &Cactus_LookAT::is_look_at)
      .field("craft", &Cactus_LookAT::craft)
      .field("speed_rotation", &Cactus_LookAT::speed_rotation)
      .field("rotate_left", &Cactus_LookAT::rotate_left);
  // schedule is given these names as strings, so rename both together.
  d.method("Go_Left", &Cactus_LookAT::Go_Left).method("Go_Right", &Cactus_LookAT::Go_Right);
}

void Cactus_LookAT::start() {
  if (is_look_at) return;
  schedule(rotate_left ? "Go_Right" : "Go_Left", kSwing);
}

void Cactus_LookAT::update() {
  if (!is_look_at) {
    spin(craft, rotate_left ? speed_rotation : -speed_rotation);
    return;
  }
  if (!find_player()) return;  // no ship: it stays as it leans
  const engine::vec3 toward = playerPosition - object().position();
  // A slow lean, half the gun's pace.
  ease_toward_aim(object(), engine::vec2(toward.x, toward.y), 0.5f * dt());
}

void Cactus_LookAT::Go_Left() {
  rotate_left = true;
  schedule("Go_Right", kSwing);
}

void Cactus_LookAT::Go_Right() {
  rotate_left = false;
  schedule("Go_Left", kSwing);
}

}  // namespace game
