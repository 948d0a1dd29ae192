#include "engine/render/camera.h"

#include "engine/core/engine.h"
#include "engine/platform/screen.h"

namespace engine {

void Camera::describe(Describe<Camera>& d) {
  d.field("size", &Camera::size);
  d.field("background", &Camera::background);
}

Camera* Camera::current(const Engine& engine) {
  for (Camera* c : engine.find_objects_of_type<Camera>()) {
    if (c->enabled()) return c;
  }
  return nullptr;
}

vec3 Camera::forward() const { return game_object().forward(); }

vec3 Camera::world_to_screen(const vec3& world) const {
  const Screen* s = engine().service<Screen>();
  return world_to_screen(world, s ? *s : Screen{});
}

vec3 Camera::world_to_screen(const vec3& world, const Screen& screen) const {
  const GameObject& o = game_object();
  const vec3 local = glm::inverse(o.rotation()) * (world - o.position());
  const float h = static_cast<float>(screen.height), w = static_cast<float>(screen.width);
  const float half_h = size, half_w = size * w / h;
  return {(local.x / half_w * 0.5f + 0.5f) * w, (local.y / half_h * 0.5f + 0.5f) * h, local.z};
}

void Camera::shake(float amplitude, float seconds) {
  if (amplitude < shake_amplitude_ * (shake_left_ / (shake_total_ > 0 ? shake_total_ : 1.0f))) return;
  shake_amplitude_ = amplitude;
  shake_left_ = shake_total_ = seconds;
}

void Camera::update() {
  if (shake_left_ <= 0.0f) {
    shake_offset_ = vec2(0.0f);
    return;
  }
  shake_left_ -= time().delta();
  const float k = shake_left_ > 0.0f ? shake_amplitude_ * shake_left_ / shake_total_ : 0.0f;
  Random& r = engine().visual_random();
  shake_offset_ = {r.range_float(-k, k), r.range_float(-k, k)};
}

}  // namespace engine
