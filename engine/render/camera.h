#pragma once
// The world camera: orthographic, looking along its object's forward (+z by default) at the x-y
// plane. The view shows `size` world units above and below the camera's centre; the width follows
// the view's 16:9 shape. The current camera is the first active, enabled one in the scene.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/render/color.h"

namespace engine {

struct Screen;

// What the camera sees this frame: its view matrix (shake included) and the view's size. The world
// renderer and world_to_screen both go through it, so a marker the GUI puts on an object sits on the
// object's drawn model.
struct CameraView {
  mat4 view{1.0f};       // world to camera space: x right, y up, z the distance along forward
  vec3 forward{0, 0, 1};  // in world space
  float half_width = 1.0f, half_height = 1.0f;  // world units
  float width = 1280.0f, height = 720.0f;      // view pixels

  vec3 to_camera(const vec3& world) const { return vec3(view * vec4(world, 1.0f)); }
  // Camera space to view pixels with the origin at the bottom-left; z is kept.
  vec3 to_pixels(const vec3& cam) const {
    return {(cam.x / half_width * 0.5f + 0.5f) * width, (cam.y / half_height * 0.5f + 0.5f) * height, cam.z};
  }
  vec3 world_to_screen(const vec3& world) const { return to_pixels(to_camera(world)); }
};

class Camera : public Behaviour {
 public:
  float size = 10.0f;                         // half the view height, in world units
  Color background{0.02f, 0.02f, 0.06f, 1.0f};  // cleared to before the world is drawn
  // With some alpha, the sky is a vertical gradient from this colour at the top of the view down to
  // `background` at the bottom; fully transparent (the default), the sky is `background` alone.
  Color background_top{0.0f, 0.0f, 0.0f, 0.0f};
  bool has_gradient() const { return background_top.a > 0.0f; }

  static void describe(Describe<Camera>& d);
  // The first active, enabled camera; null when the scene has none.
  static Camera* current(const Engine& engine);

  // A world point in view pixels with the origin at the bottom-left, as a 3D screen point: z is the
  // distance in front of the camera along its forward. Uses the engine's Screen (1280 x 720 when the
  // run has none).
  vec3 world_to_screen(const vec3& world) const;
  vec3 world_to_screen(const vec3& world, const Screen& screen) const;
  vec3 forward() const;
  CameraView view(const Screen& screen) const;
  // The same view without the shake: what play decides by (what is in the picture, what to aim at).
  // The shake comes from the visual random stream, so anything that reads it would let a spark or a
  // puff of smoke change the run.
  CameraView steady_view(const Screen& screen) const;

  // A short shake of the picture (looks only; drawn offsets come from the visual random stream).
  void shake(float amplitude, float seconds);
  vec2 shake_offset() const { return shake_offset_; }
  void update() override;

 private:
  float shake_amplitude_ = 0.0f;
  float shake_left_ = 0.0f;
  float shake_total_ = 0.0f;
  vec2 shake_offset_{0.0f};

  CameraView view_from(const Screen& screen, vec2 offset) const;
};

// Shakes the current camera once, when its object starts: put on an explosion, it gives the blast
// its weight. The strongest shake under way wins (see Camera::shake). Looks only.
class CameraShake : public Behaviour {
 public:
  float amplitude = 0.2f;  // world units, at the start of the shake
  float seconds = 0.3f;

  static void describe(Describe<CameraShake>& d);
  void start() override;
};

}  // namespace engine
