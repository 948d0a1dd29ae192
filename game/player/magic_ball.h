#pragma once
// An option: an orb that trails the ship (or the option before it) and fires the ship's weapons from
// where it is whenever the ship fires. It eases towards a point one unit beside its target on the
// axis it is mostly off by, and rests once inside a box around the target.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "game/play/scene_ref.h"

namespace game {

class PlayerController1;
class WeaponController1;

class MagicBall : public engine::Behaviour {
 public:
  SceneRef target;          // what it follows: the ship or another option, by name
  float smoothTime = 0.3f;  // follow rate per second
  float xOffset = 1.0f;     // horizontal rest zone
  float yOffset = 1.0f;     // vertical rest zone
  float movescalex = 1.0f;  // side of the horizontal shift, from the vertical relation
  float movescaley = 1.0f;  // side of the vertical shift, from the horizontal relation
  engine::Ref<WeaponController1> weapon;
  engine::Ref<PlayerController1> play;
  engine::vec2 velocity{0.0f};  // not read
  float x = 0.0f, y = 0.0f;
  float distancex = 0.0f, distancey = 0.0f;

  static void describe(engine::Describe<MagicBall>& d);
  void start() override;
  void late_update() override;

  // One step of the follow rule towards `to` with the fraction `t` (0..1); returns whether it moved.
  bool follow(engine::vec3 to, float t);

 private:
  engine::ObjectHandle target_;
};

}  // namespace game
