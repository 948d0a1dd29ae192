#pragma once
// Hit points of everything that damage can destroy: hit sounds, a burning effect below half health,
// the death handler and the death explosion. FlightOnDead is the death handler's base.

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"

namespace engine {
class ModelLibrary;
}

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
  // How long a hit that leaves it alive tints every part whose model has a second material (white,
  // as a rule) toward it: the player sees hits land. 0 turns the flash off.
  float HitFlash = 0.08f;
  // How far the tint goes toward the second material: enough to read as a hit, little enough that
  // the object keeps its own colours.
  float HitTint = 0.45f;
  // The shortest time from one flash to the next: a stream of hits, such as the laser's, blinks the
  // object at this pace instead of holding it lit.
  float HitFlashGap = 0.2f;

  static void describe(engine::Describe<DamageManager>& d);
  void on_enable() override;
  void start() override;

  void ApplyDamage(int damage, engine::ObjectHandle killer);
  void ApplyDamage(int damage, const engine::GameObject* killer) {
    ApplyDamage(damage, killer ? killer->handle() : engine::ObjectHandle{});
  }
  void Dead();
  void End_Hit_Flash();

 private:
  void set_burning(bool on);
  void hit_flash();
  void find_flash_parts(const engine::ModelLibrary& models, const engine::GameObject& o);
  engine::PartRef on_fire_part_;
  bool parts_bound_ = false;
  std::vector<engine::ObjectHandle> flashed_;  // the parts showing the flash now
  // The parts whose model has a flash material, found by name once, at the first hit survived.
  std::vector<engine::ObjectHandle> flash_parts_;
  bool flash_parts_found_ = false;
  double last_flash_ = -1.0e9;  // game time the last flash began
};

}  // namespace game
