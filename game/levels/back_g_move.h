#pragma once
// A scrolling background piece: the ground and ceiling tiles the zone clock lays, and scenery set up
// on templates. It slides along its own x axis, so a piece laid upside down (a ceiling tile) runs
// the other way unless `reverse_flg` turns it back. It halts while the ground stands still for a
// boss fight unless it must `never_stop`, can spin a part, and, marked `is_falldown`, drops once the
// ship comes near and comes to rest on scenery. It goes when it leaves the removal zone, not when it
// enters it: tiles are laid off screen and scroll in through that zone's far side.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/handle.h"
#include "engine/core/tag.h"
#include "engine/core/template.h"
#include "game/state/tags.h"

namespace game {

class BackGMove : public engine::Behaviour {
 public:
  bool never_stop = false;
  float Speed = 6.5f;  // world units per second
  bool reverse_flg = false;
  bool is_rotation = false;
  float speed_rotation = 4.0f;  // degrees per second, about the part's own x axis
  engine::PartRef RoObj;
  bool is_falldown = false;

  static constexpr float kFallSpeed = 6.0f;
  static constexpr float kFallRange = 16.0f;  // the ship nearer than this sets a piece falling

  static void describe(engine::Describe<BackGMove>& d);

  void start() override;
  void update() override;
  void on_collision_begin(const engine::Contact& c) override { touched(c); }
  void on_trigger_begin(const engine::Contact& c) override { touched(c); }
  void on_collision_end(const engine::Contact& c) override { left(c); }
  void on_trigger_end(const engine::Contact& c) override { left(c); }

  bool falling() const { return is_start_falldown; }

 private:
  void touched(const engine::Contact& c);
  void left(const engine::Contact& c);

  engine::Tag DeadTag = GameTags::get().DeadZone;
  engine::ObjectHandle spinning_part;  // RoObj, held by handle from the start on
  bool is_start_falldown = false;
  engine::ObjectHandle playerTransform;
  engine::vec3 playerPosition{0.0f};
};

}  // namespace game
