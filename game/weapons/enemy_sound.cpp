/*
 * Plays a sound on the object's own audio source when a Bullet touches it, at a limited pace.
 */
#include "game/weapons/enemy_sound.h"

#include "engine/core/game_object.h"
#include "game/weapons/weapon_base.h"

namespace game {

void EnemySound::start() { asource = object().get_component<engine::AudioSource>(); }

void EnemySound::on_trigger_begin(const engine::Contact& contact) {
  if (contact.other_tag != GameTags::get().Bullet) return;
  engine::AudioSource* source = asource.get();
  if (!source || !source->is_active_and_enabled()) return;
  const double now = engine().time().time();
  // The tiny allowance absorbs rounding at exactly one interval; last_ starts far back, so the
  // first touch sounds.
  if (now - last_ < static_cast<double>(MinInterval) - 1e-9) return;
  last_ = now;
  source->play_one_shot(esound1, 0.5f);
}

}  // namespace game
