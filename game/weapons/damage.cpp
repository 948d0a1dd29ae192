/*
 * Decides when a projectile goes off and carries out what follows. The fuse polled in update and
 * the trigger contacts both lead to Active, and spent_ lets only the first of them through. Direct
 * damage is dealt in hit and blast damage in Active, so an explosive shot does not hurt its target
 * by both ways. Owner has to be set by the time start runs, because the collider pairs to ignore
 * are made there.
 */
#include "game/weapons/damage.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/particles.h"
#include "game/weapons/damage_manager.h"
#include "game/weapons/weapon_base.h"

namespace game {

void Damage::describe(engine::Describe<Damage>& d) {
  describe_damage_base(d);
  d.field("Explosive", &Damage::Explosive)
      .field("ExplosionRadius", &Damage::ExplosionRadius, engine::NumberRange::at_least(0))
      .field("ExplosionForce", &Damage::ExplosionForce)
      .field("HitedActive", &Damage::HitedActive)
      .field("TimeActive", &Damage::TimeActive, engine::NumberRange::at_least(0))
      .field("RandomTimeActive", &Damage::RandomTimeActive)
      .field("show_debug", &Damage::show_debug)
      .field("DestroyAfterObject", &Damage::destroy_after_part_)
      .field("DestryAfterDuration", &Damage::DestryAfterDuration, engine::NumberRange::at_least(0))
      .field("pass_through", &Damage::pass_through)
      .field("dont_care_scene", &Damage::dont_care_scene)
      .field("is_enemy", &Damage::is_enemy)
      .field("is_bullet_to_bullet", &Damage::is_bullet_to_bullet);
}

void Damage::on_enable() {
  // The part reference becomes a handle once and is then cleared, so enabling the part again keeps
  // the handle.
  if (destroy_after_part_.object) {
    DestroyAfterObject = handle_of(destroy_after_part_);
    destroy_after_part_.object = nullptr;
  }
}

void Damage::start() {
  timetemp = time().time();
  // A TimeActive of 4 becomes a random fuse of 2 to 4 seconds; 0 stays 0, which update takes as no
  // fuse.
  if (RandomTimeActive) TimeActive = random().range_float(TimeActive * 0.5f, TimeActive);
  // A shot never hits its own shooter.
  engine::GameObject* owner = Owner.is_null() ? nullptr : engine().get(Owner);
  if (owner && owner->collider()) {
    for (const auto& mine : object().colliders()) {
      for (const auto& theirs : owner->colliders()) engine().physics().set_ignore(*mine, *theirs);
    }
  }
}

void Damage::update() {
  if (TimeActive > 0 && time().time() >= timetemp + static_cast<double>(TimeActive)) Active();
}

void Damage::Active() {
  if (spent_) return;
  // Marked before the blast, so a call that comes back here while damage is dealt does nothing.
  spent_ = true;
  engine::Engine& e = engine();
  const engine::vec3 here = object().position();
  if (Effect) {
    engine::GameObject& fx = e.instantiate(*Effect.get(), here, object().rotation());
    e.destroy(fx, LifeTimeEffect);
  }
  if (Explosive) {
    // Every collider in the radius counts: an enemy with two colliders inside takes two hits.
    std::vector<engine::Collider*> inside;
    e.physics().overlap_circle({here.x, here.y}, ExplosionRadius, inside);
    std::vector<engine::ObjectHandle> hit_objects;
    hit_objects.reserve(inside.size());
    for (engine::Collider* c : inside) hit_objects.push_back(c->object().handle());
    for (engine::ObjectHandle h : hit_objects) {
      // Checked again for each: a hit before may have removed what this one touches.
      engine::GameObject* other = e.get(h);
      if (!other) continue;
      // No tag is checked here: any DamageManager within the radius loses the full amount,
      // whatever its distance.
      if (auto* hp = other->get_component<DamageManager>()) hp->ApplyDamage(DamageBase::Damage, Owner);
      if (engine::RigidBody* body = other->rigid_body()) {
        body->add_explosion_force(ExplosionForce, here, ExplosionRadius, 3.0f);
      }
    }
  }
  // The trail is detached before the projectile is destroyed, so it does not go with its parent.
  // At rate 0 it emits nothing new, and it is removed after DestryAfterDuration seconds.
  if (engine::GameObject* trail = DestroyAfterObject.is_null() ? nullptr : e.get(DestroyAfterObject)) {
    trail->set_parent(nullptr, true);
    if (auto* particles = trail->get_component<engine::ParticleEmitter>()) particles->rate = 0.0f;
    e.destroy(*trail, DestryAfterDuration);
  }
  e.destroy(object());
}

void Damage::on_trigger_begin(const engine::Contact& contact) {
  if (!HitedActive || spent_) return;
  const GameTags& t = GameTags::get();
  const engine::Tag tag = contact.other_tag;
  if (is_enemy) {
    if (show_debug) log().info("hit=" + tag.name());
    // At a removal zone the shot vanishes without passing through Active: no effect, no blast and
    // no released trail.
    if (tag == t.BulletEndZone || tag == t.ReturnZone) {
      spent_ = true;
      engine().destroy(object());
      return;
    }
    if (dont_care_scene && tag == t.Scene) return;
    // Enemy shots work from a list of what they react to: only the player takes a direct hit,
    // scenery and, by option, the player's bullets just set them off, and other tags are passed
    // by.
    if (tag == t.Player) {
      hit(contact);
    } else if (tag == t.Stone || tag == t.Scene || (tag == t.Bullet && is_bullet_to_bullet)) {
      Active();
    }
    return;
  }
  if (tag == t.BulletEndZone || tag == t.ReturnZone) {
    spent_ = true;
    engine().destroy(object());
    return;
  }
  // The player's shots work the other way round: whatever is not listed here gets hit. Comparing
  // with the object's own tag keeps shots of one kind from striking each other.
  if ((dont_care_scene && tag == t.Scene) || tag == t.Particle || tag == object().tag() || tag == t.Bounce ||
      tag == t.Player)
    return;
  hit(contact);
}

void Damage::hit(const engine::Contact& contact) {
  if (!Explosive && contact.other) {
    if (auto* hp = contact.other->get_component<DamageManager>()) hp->ApplyDamage(DamageBase::Damage, Owner);
  }
  // A pass_through shot stays unspent, so it can hurt further targets along its way.
  if (!pass_through) Active();
}

}  // namespace game
