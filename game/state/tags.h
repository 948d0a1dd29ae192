#pragma once
// The tags the game's objects carry and react to, and the input actions the ship answers, each
// interned once: a frame compares tags, it never looks a name up.

#include "engine/core/tag.h"

namespace game {

struct GameTags {
  engine::Tag Player = engine::Tag::of("Player");        // the ship
  engine::Tag MagicBall = engine::Tag::of("MagicBall");  // an option
  engine::Tag Bullet = engine::Tag::of("Bullet");        // the player's shots
  engine::Tag Bounce = engine::Tag::of("Bounce");        // capsules
  engine::Tag Enemy = engine::Tag::of("Enemy");          // enemies, bosses, emplacements
  engine::Tag EnemyBullet = engine::Tag::of("EnemyBullet");
  engine::Tag Enemy11 = engine::Tag::of("Enemy11");      // the members of one formation each
  engine::Tag Enemy12 = engine::Tag::of("Enemy12");
  engine::Tag Enemy13 = engine::Tag::of("Enemy13");
  engine::Tag Enemy14 = engine::Tag::of("Enemy14");
  engine::Tag Scene = engine::Tag::of("Scene");          // ground and scenery
  engine::Tag Stone = engine::Tag::of("Stone");          // solid scenery
  engine::Tag Particle = engine::Tag::of("Particle");    // effects
  engine::Tag DeadZone = engine::Tag::of("DeadZone");    // removal zones around the play area
  engine::Tag BulletEndZone = engine::Tag::of("BulletEndZone");
  engine::Tag ReturnZone = engine::Tag::of("ReturnZone");
  // Input actions (content/settings bindings).
  engine::Tag fire = engine::Tag::of("fire");
  engine::Tag bar = engine::Tag::of("bar");

  static const GameTags& get() {
    static const GameTags tags;
    return tags;
  }
};

}  // namespace game
