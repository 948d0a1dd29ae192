#pragma once
// The damage part of every projectile and explosion. On a trigger contact it decides by the other
// object's tag whether to ignore it, vanish, hurt it or go off; going off spawns the effect, hurts
// everything in the radius when explosive, releases a lingering trail and removes the projectile.

#include "engine/core/behaviour.h"
#include "game/weapons/damage_base.h"

namespace game {

class Damage : public DamageBase {
 public:
  bool Explosive = false;
  float ExplosionRadius = 20.0f;
  float ExplosionForce = 1000.0f;
  bool HitedActive = true;  // contacts are looked at at all
  float TimeActive = 0.0f;  // a fuse, when above zero
  bool RandomTimeActive = false;
  bool show_debug = false;
  double timetemp = 0.0;
  engine::ObjectHandle DestroyAfterObject;  // a trail that outlives the projectile
  float DestryAfterDuration = 10.0f;
  bool pass_through = false;
  bool dont_care_scene = false;
  bool is_enemy = false;
  bool is_bullet_to_bullet = false;

  static void describe(engine::Describe<Damage>& d);
  void on_enable() override;
  void start() override;
  void update() override;
  void on_trigger_begin(const engine::Contact& contact) override;

  void Active();
  // Gone off already: a projectile goes off once even when its fuse and contacts, or two contacts,
  // fall in the same frame (it is only removed at the frame's end).
  bool spent() const { return spent_; }

 private:
  void hit(const engine::Contact& contact);
  engine::PartRef destroy_after_part_;
  bool spent_ = false;
};

}  // namespace game
