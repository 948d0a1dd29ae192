#pragma once
// Hit points of everything that damage can destroy: hit sounds, a burning effect below half health,
// the death handler and the death explosion. FlightOnDead is the death handler's base.

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"

namespace game {

class FlightOnDead : public engine::Behaviour {
 public:
  // Called when the hit points run out, with the shooter of the fatal shot (or a null handle).
  virtual void OnDead(engine::ObjectHandle killer) { (void)killer; }
  static void describe(engine::Describe<FlightOnDead>&) {}
};

class DamageManager : public engine::Behaviour {
 public:
  std::vector<engine::SoundRef> HitSound;  // one at random per hit
  engine::TemplateRef Effect;              // death explosion
  int HP = 100;
  int HPmax = 0;  // set from HP when it starts
  engine::ObjectHandle OnFireParticle;  // a part with a ParticleEmitter: burning below half health

  static void describe(engine::Describe<DamageManager>& d);
  void on_enable() override;
  void start() override;

  void ApplyDamage(int damage, engine::ObjectHandle killer);
  void ApplyDamage(int damage, const engine::GameObject* killer) {
    ApplyDamage(damage, killer ? killer->handle() : engine::ObjectHandle{});
  }
  void Dead();

 private:
  void set_burning(bool on);
  engine::PartRef on_fire_part_;
  bool parts_bound_ = false;
};

}  // namespace game
