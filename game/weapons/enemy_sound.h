#pragma once
// An enemy that sounds when the player's shots touch it.

#include "engine/audio/audio.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class EnemySound : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> asource;  // the object's own source, taken when it starts
  engine::SoundRef esound1;
  // The shortest time between two sounds (0: every touch sounds): a boss under a stream of shots
  // rings at a steady beat instead of a drone.
  float MinInterval = 0.0f;

  static void describe(engine::Describe<EnemySound>& d) {
    d.field("esound1", &EnemySound::esound1);
    d.field("MinInterval", &EnemySound::MinInterval);
  }
  void start() override;
  void on_trigger_begin(const engine::Contact& contact) override;

 private:
  double last_ = -1.0e9;  // game time of the last sound
};

}  // namespace game
