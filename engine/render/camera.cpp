#include "engine/render/camera.h"

#include "engine/core/engine.h"
#include "engine/core/screen.h"

namespace engine {

void Camera::describe(Describe<Camera>& d) {
  d.field("size", &Camera::size, NumberRange::positive());
  d.field("background", &Camera::background);
  d.field("background_top", &Camera::background_top);
}

Camera* Camera::current(const Engine& engine) {
  // Asked every frame by the renderer: the usual case (one camera, enabled) must not allocate.
  Camera* first = engine.find_object_of_type<Camera>();
  if (!first || first->enabled()) return first;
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

vec3 Camera::world_to_screen(const vec3& world, const Screen& screen) const { return view(screen).world_to_screen(world); }

CameraView Camera::view(const Screen& screen) const { return view_from(screen, shake_offset_); }

CameraView Camera::steady_view(const Screen& screen) const { return view_from(screen, vec2(0.0f)); }

CameraView Camera::view_from(const Screen& screen, vec2 offset) const {
  const GameObject& o = game_object();
  const quat rot = glm::normalize(o.rotation());
  // The shake moves the camera across its own picture plane, so everything on screen shakes alike.
  const vec3 eye = o.position() + rot * vec3(offset, 0.0f);
  CameraView v;
  v.view = glm::mat4_cast(glm::inverse(rot));
  v.view[3] = vec4(-(glm::inverse(rot) * eye), 1.0f);
  v.forward = rot * vec3(0, 0, 1);
  v.width = static_cast<float>(screen.width);
  v.height = static_cast<float>(screen.height);
  v.half_height = size > 0.0f ? size : 1.0f;
  v.half_width = v.half_height * v.width / (v.height > 0.0f ? v.height : 1.0f);
  return v;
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
  // Paused (time scale 0), the picture holds still where the shake left it: the shake's time does not
  // run, and a fresh offset every frame would tremble under the pause dialog for as long as it shows.
  if (time().delta() <= 0.0f) return;
  shake_left_ -= time().delta();
  const float k = shake_left_ > 0.0f ? shake_amplitude_ * shake_left_ / shake_total_ : 0.0f;
  Random& r = engine().visual_random();
  shake_offset_ = {r.range_float(-k, k), r.range_float(-k, k)};
}

void CameraShake::describe(Describe<CameraShake>& d) {
  d.field("amplitude", &CameraShake::amplitude);
  d.field("seconds", &CameraShake::seconds, NumberRange::at_least(0));
}

void CameraShake::start() {
  if (amplitude <= 0.0f || seconds <= 0.0f) return;
  if (Camera* c = Camera::current(engine())) c->shake(amplitude, seconds);
}

}  // namespace engine
