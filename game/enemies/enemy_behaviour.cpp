/*
 * Supplies what enemy behaviours share: filtering contacts, finding the player, moving and turning
 * by frame time, firing and removal. Subclasses react through touched, which contact calls once
 * its checks pass. The player and weapon are held as references looked up again on use, so a
 * missing one is skipped.
 */
#include "game/enemies/enemy_behaviour.h"

#include "engine/core/time.h"
#include "game/state/tags.h"
#include "game/weapons/damage_manager.h"

namespace game {

void EnemyBehaviour::contact(const engine::Contact& c) {
  // Once removal is pending, further contacts are dropped, so a dying enemy does not react again.
  if (contacts_ == Contacts::none || object().destroy_pending()) return;
  if (c.other_tag == GameTags::get().DeadZone) {
    remove_self();
    return;
  }
  touched(c);
}

// Refreshes both cached player fields; with no player the position becomes the world origin, so
// check the result before aiming.
engine::GameObject* EnemyBehaviour::find_player() {
  engine::GameObject* player = engine().find_with_tag(GameTags::get().Player);
  playerTransform = player ? player->handle() : engine::ObjectHandle{};
  playerPosition = player ? player->position() : engine::vec3(0.0f);
  return player;
}

float EnemyBehaviour::player_distance() {
  find_player();
  return glm::distance(object().position(), playerPosition);
}

void EnemyBehaviour::remove_after(double seconds) { engine().destroy(object(), seconds); }

void EnemyBehaviour::remove_self() { engine().destroy(object()); }

float EnemyBehaviour::dt() const { return static_cast<float>(time().delta()); }

void EnemyBehaviour::move_by(float a, float b) {
  const float d = dt();
  object().translate(engine::vec3(a * d, b * d, 0.0f), engine::Space::self);
}

void EnemyBehaviour::spin(const EnemyPart& part, float degrees_per_second) {
  turn(part, engine::vec3(0, 0, 1), degrees_per_second);
}

void EnemyBehaviour::turn(const EnemyPart& part, const engine::vec3& axis, float degrees_per_second) {
  if (engine::GameObject* o = part.get(engine())) o->rotate(axis, degrees_per_second * dt(), engine::Space::self);
}

void EnemyBehaviour::show(const EnemyPart& part, bool shown) {
  if (engine::GameObject* o = part.get(engine())) o->set_active(shown);
}

// Call this before fire, which does nothing while weapon is empty.
void EnemyBehaviour::take_weapon() { weapon = object().get_component<WeaponControllerEnemy>(); }

void EnemyBehaviour::fire() {
  if (WeaponControllerEnemy* w = weapon.get()) w->LaunchWeapon();
}

void EnemyBehaviour::fire(int index) {
  if (WeaponControllerEnemy* w = weapon.get()) w->LaunchWeapon(index);
}

// Goes through DamageManager instead of removing the object directly; without that component
// nothing happens.
void EnemyBehaviour::destroy_through_hit_points() {
  if (auto* hp = object().get_component<DamageManager>()) hp->ApplyDamage(1000, object().handle());
}

// Returns null for an unset template, so callers must check.
engine::GameObject* EnemyBehaviour::release(const engine::TemplateRef& templ, const engine::vec3& at) {
  if (!templ) return nullptr;
  return &engine().instantiate(*templ.get(), at);
}

}  // namespace game
