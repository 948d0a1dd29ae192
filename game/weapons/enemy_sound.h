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

  static void describe(engine::Describe<EnemySound>& d) { d.field("esound1", &EnemySound::esound1); }
  void start() override;
  void on_trigger_begin(const engine::Contact& contact) override;
};

}  // namespace game
