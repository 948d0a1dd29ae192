#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

Input::Input() { joystick_.radius = joystick_radius_720_; }

void Input::begin_frame() {
  for (Key k : changed_) down_[k] = up_[k] = false;
  changed_.clear();
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::stationary;
    t.delta = vec2(0.0f);
  }
  for (ActionState& a : actions_) a.down = a.up = false;
}

void Input::handle_event(const SDL_Event& e, const Screen& screen) {
  screen_ = screen;
  switch (e.type) {
    case SDL_KEYDOWN:
      if (!e.key.repeat) press_key(e.key.keysym.scancode);
      break;
    case SDL_KEYUP: release_key(e.key.keysym.scancode); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        vec2 p;
        screen.window_to_view(static_cast<float>(e.button.x), static_cast<float>(e.button.y), p.x, p.y);
        touch_begin(kMouseTouch, p);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK)) {
        vec2 p;
        screen.window_to_view(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), p.x, p.y);
        touch_move(kMouseTouch, p);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        vec2 p;
        screen.window_to_view(static_cast<float>(e.button.x), static_cast<float>(e.button.y), p.x, p.y);
        touch_end(kMouseTouch, p);
      }
      break;
    default: break;
  }
}

bool Input::key_down(Key key) const { return key >= 0 && key < SDL_NUM_SCANCODES && down_[key]; }
bool Input::key_up(Key key) const { return key >= 0 && key < SDL_NUM_SCANCODES && up_[key]; }
bool Input::key_held(Key key) const { return key >= 0 && key < SDL_NUM_SCANCODES && held_[key]; }

void Input::press_key(Key key) {
  if (key <= 0 || key >= SDL_NUM_SCANCODES || held_[key]) return;
  held_[key] = down_[key] = true;
  changed_.push_back(key);
  for (const auto& [k, a] : key_bindings_)
    if (k == key) press_action(a);
  refresh_joystick();
}

void Input::release_key(Key key) {
  if (key <= 0 || key >= SDL_NUM_SCANCODES || !held_[key]) return;
  held_[key] = false;
  up_[key] = true;
  changed_.push_back(key);
  for (const auto& [k, a] : key_bindings_)
    if (k == key) release_action(a);
  refresh_joystick();
}

int Input::touch_count() const {
  int n = 0;
  for (const Touch& t : touches_)
    if (t.phase != TouchPhase::ended && t.phase != TouchPhase::canceled) ++n;
  if (joystick_.held && !joystick_.by_touch) ++n;
  return n;
}

void Input::touch_begin(int id, vec2 position) {
  touches_.push_back({id, position, vec2(0.0f), TouchPhase::began});
  refresh_joystick();
}

void Input::touch_move(int id, vec2 position) {
  for (Touch& t : touches_) {
    if (t.id != id || t.phase == TouchPhase::ended) continue;
    t.delta += position - t.position;
    t.position = position;
    if (t.phase != TouchPhase::began) t.phase = TouchPhase::moved;
  }
  refresh_joystick();
}

void Input::touch_end(int id, vec2 position) {
  for (Touch& t : touches_) {
    if (t.id != id || t.phase == TouchPhase::ended) continue;
    t.position = position;
    t.phase = TouchPhase::ended;
  }
  refresh_joystick();
}

void Input::set_stick(float horizontal, float vertical) {
  stick_ = {std::clamp(horizontal, -1.0f, 1.0f), std::clamp(vertical, -1.0f, 1.0f)};
  refresh_joystick();
}

void Input::refresh_joystick() {
  JoystickState& j = joystick_;
  j.radius = joystick_radius_720_ * screen_.ui_scale();
  // A finger that went down in the left half owns the joystick until it lifts.
  const Touch* finger = nullptr;
  for (const Touch& t : touches_) {
    if (t.id == joystick_finger_ && t.phase != TouchPhase::ended && t.phase != TouchPhase::canceled) finger = &t;
  }
  if (!finger) {
    joystick_finger_ = -100;
    for (const Touch& t : touches_) {
      if (t.phase == TouchPhase::began && t.position.x < static_cast<float>(screen_.width) * 0.5f) {
        joystick_finger_ = t.id;
        finger = &t;
        j.base = t.position;
        break;
      }
    }
  }
  if (finger) {
    vec2 d = finger->position - j.base;
    const float len = glm::length(d);
    if (len > j.radius && len > 0.0f) d *= j.radius / len;
    j.knob = j.base + d;
    j.horizontal = d.x / j.radius;
    j.vertical = -d.y / j.radius;
    j.held = j.by_touch = true;
    return;
  }
  float h = stick_.x, v = stick_.y;
  if (held_[SDL_SCANCODE_LEFT] || held_[SDL_SCANCODE_A]) h -= 1.0f;
  if (held_[SDL_SCANCODE_RIGHT] || held_[SDL_SCANCODE_D]) h += 1.0f;
  if (held_[SDL_SCANCODE_UP] || held_[SDL_SCANCODE_W]) v += 1.0f;
  if (held_[SDL_SCANCODE_DOWN] || held_[SDL_SCANCODE_S]) v -= 1.0f;
  j.horizontal = std::clamp(h, -1.0f, 1.0f);
  j.vertical = std::clamp(v, -1.0f, 1.0f);
  j.held = j.horizontal != 0.0f || j.vertical != 0.0f;
  j.by_touch = false;
}

void Input::bind_key(std::string_view action, Key key) { key_bindings_.emplace_back(key, Tag::of(action)); }
void Input::bind_button(std::string_view action, int button) { button_bindings_.emplace_back(button, Tag::of(action)); }
void Input::clear_bindings() {
  key_bindings_.clear();
  button_bindings_.clear();
}
void Input::load_bindings(const Settings&, Log*) {}

Input::ActionState& Input::action_state(Tag action) {
  for (ActionState& a : actions_)
    if (a.action == action) return a;
  return actions_.emplace_back(ActionState{action});
}

const Input::ActionState* Input::find_action(Tag action) const {
  for (const ActionState& a : actions_)
    if (a.action == action) return &a;
  return nullptr;
}

bool Input::action_down(Tag action) const {
  const ActionState* a = find_action(action);
  return a && a->down;
}
bool Input::action_up(Tag action) const {
  const ActionState* a = find_action(action);
  return a && a->up;
}
bool Input::action_held(Tag action) const {
  const ActionState* a = find_action(action);
  return a && a->held > 0;
}

void Input::press_action(Tag action) {
  ActionState& a = action_state(action);
  if (a.held++ == 0) a.down = true;
}

void Input::release_action(Tag action) {
  ActionState& a = action_state(action);
  if (a.held == 0) return;
  if (--a.held == 0) a.up = true;
}

Key Input::key_from_name(std::string_view name) {
  return SDL_GetScancodeFromName(std::string(name).c_str());
}

}  // namespace engine
