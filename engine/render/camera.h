#pragma once
// The world camera: orthographic, looking along its object's forward (+z by default) at the x-y
// plane. The view shows `size` world units above and below the camera's centre; the width follows
// the view's 16:9 shape. The current camera is the first active, enabled one in the scene.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/render/color.h"

namespace engine {

struct Screen;

class Camera : public Behaviour {
 public:
  float size = 10.0f;                         // half the view height, in world units
  Color background{0.02f, 0.02f, 0.06f, 1.0f};  // cleared to before the world is drawn

  static void describe(Describe<Camera>& d);
  // The first active, enabled camera; null when the scene has none.
  static Camera* current(const Engine& engine);

  // A world point in view pixels with the origin at the bottom-left, as a 3D screen point: z is the
  // distance in front of the camera along its forward. Uses the engine's Screen (1280 x 720 when the
  // run has none).
  vec3 world_to_screen(const vec3& world) const;
  vec3 world_to_screen(const vec3& world, const Screen& screen) const;
  vec3 forward() const;

  // A short shake of the picture (looks only; drawn offsets come from the visual random stream).
  void shake(float amplitude, float seconds);
  vec2 shake_offset() const { return shake_offset_; }
  void update() override;

 private:
  float shake_amplitude_ = 0.0f;
  float shake_left_ = 0.0f;
  float shake_total_ = 0.0f;
  vec2 shake_offset_{0.0f};
};

}  // namespace engine
