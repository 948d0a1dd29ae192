/*
 * Flies a missile along its own local axes and handles its contact with scenery. start() notes the
 * time and books the destruction; fixed_update() flies the diagonal until change_t is over and
 * then drops the x motion. Both it and on_trigger_begin() read and set change_flg, so the body is
 * tilted for the course change only once, whether time or a contact brings it about.
 */
#include "game/weapons/mover_bullet_missle.h"

#include "game/state/run_state.h"
#include "game/weapons/damage.h"

namespace game {

void MoverBulletMissle::describe(engine::Describe<MoverBulletMissle>& d) {
  describe_weapon_base(d);
  d.field("Lifetime", &MoverBulletMissle::Lifetime)
      .field("Speed", &MoverBulletMissle::Speed)
      .field("missle", &MoverBulletMissle::missle_part_)
      .field("change_t", &MoverBulletMissle::change_t)
      .field("go_up", &MoverBulletMissle::go_up);
}

void MoverBulletMissle::bind_own_parts() {
  // A body already set in code wins over the one the template names.
  if (missle.is_null()) missle = handle_of(missle_part_);
}

void MoverBulletMissle::start() {
  bind_parts();
  dmage = object().get_component<Damage>();
  // The timed course change is seen only when change_t is shorter than Lifetime.
  engine().destroy(object(), Lifetime);
  change_buf = time().time();
  change_flg = false;
}

void MoverBulletMissle::tilt_body(float degrees) {
  if (engine::GameObject* body = live(missle)) body->rotate(engine::vec3(0, 0, degrees), engine::Space::self);
}

void MoverBulletMissle::fixed_update() {
  if (!object().rigid_body()) return;
  // At Speed 80 and a step of 0.02 s, v is 1.6: the diagonal covers about 2.26 units a step, the
  // vertical leg 1.6.
  const float v = Speed * time().delta();
  const float vy = go_up ? v : -v;
  if (change_flg) {
    object().translate({0, vy, 0}, engine::Space::self);
  } else if (time().time() < change_buf + static_cast<double>(change_t)) {
    object().translate({v, vy, 0}, engine::Space::self);
  } else {
    change_flg = true;
    object().translate({0, vy, 0}, engine::Space::self);
    tilt_body(go_up ? 52.0f : -40.0f);
  }
}

void MoverBulletMissle::on_trigger_begin(const engine::Contact& contact) {
  if (contact.other_tag != GameTags::get().Scene) return;
  if (run_state.ship.missile_type == 1) {
    // The first variant creeps along the ground: each scenery contact turns it a quarter.
    if (!change_flg) {
      // Ends the diagonal early; without the flag fixed_update() would tilt the body again when
      // change_t runs out.
      change_flg = true;
      tilt_body(-40.0f);
    }
    log().info("missile touched " + contact.other_tag.name());
    // Movement is in self space, so turning the object also turns its line of flight.
    object().rotate(engine::vec3(0, 0, 90.0f), engine::Space::self);
  } else if (Damage* d = dmage.get()) {
    d->Active();
  }
}

}  // namespace game
