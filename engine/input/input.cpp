/*
 * Turns SDL events and recorded InputEvents into per-frame state for keys, touches, named actions
 * and one joystick. SDL events enter through handle_event and recorded ones through apply, and
 * both lead to the same methods, such as press_key, touch_begin and pad_button. Those open an
 * Entry, which reports the outermost call to on_event and tells whether input is muted. Changes to
 * keys, touches and sticks end in refresh_joystick, which merges them into one deflection.
 * begin_frame clears the one-frame flags, so it has to run before a frame's events are fed in.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/content_error.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Marks the joystick as unowned. No touch may use this value as its id, or refresh_joystick would
// take that touch for the owner.
constexpr int kNoFinger = -100;

// Ended and canceled touches stay in the list until the next begin_frame so that their last phase
// can be read; code that looks for a touch still down must filter with this.
bool live(const Touch& t) { return t.phase != TouchPhase::ended && t.phase != TouchPhase::canceled; }

// A stick's raw reading with the dead zone cut out and the rest stretched back to the full range,
// so the ship starts moving gently just past the dead zone instead of jumping.
vec2 shape_stick(vec2 raw) {
  const float len = glm::length(raw);
  if (len <= Input::kStickDeadZone) return vec2(0.0f);
  // Works on the length, not on each axis, so the direction is kept. A length halfway between the
  // dead zone and 1 becomes 0.5, and a diagonal reading longer than 1 is capped at 1.
  const float scaled = std::min(1.0f, (len - Input::kStickDeadZone) / (1.0f - Input::kStickDeadZone));
  return raw * (scaled / len);
}

// The negative side reaches -32768, which divides to slightly below -1, hence the clamp.
float axis_value(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }
}  // namespace

// set_screen drops a screen that compares equal here, so a field left out of this list could
// change without the new value being stored or reported.
bool same_screen(const Screen& a, const Screen& b) {
  return a.width == b.width && a.height == b.height && a.offset_x == b.offset_x && a.offset_y == b.offset_y &&
         a.pixel_ratio == b.pixel_ratio && a.window_width == b.window_width && a.window_height == b.window_height &&
         a.safe_left == b.safe_left && a.safe_top == b.safe_top && a.safe_right == b.safe_right &&
         a.safe_bottom == b.safe_bottom;
}

// Reports the event only when no other Entry is open: a key press that triggers press_action is
// reported once, as the key, and a replay of it derives the action again. The event is reported
// before the caller validates it, so presses that turn out to be ignored are reported too. Callers
// must check muted() before changing state.
Input::Entry::Entry(Input& input, const InputEvent& event) : input_(input), muted_(input.muted_) {
  if (!muted_ && input.depth_ == 0 && input.on_event) input.on_event(event, input.feed_);
  ++input.depth_;
}

// Reports an event without raising the depth and without giving the caller a muted state to obey;
// used where a pad is added.
void Input::note(const InputEvent& event) {
  if (!muted_ && depth_ == 0 && on_event) on_event(event, feed_);
}

// Names the source of the input that follows, for as long as this object lives. Feeds can nest,
// since the previous name and muted state are kept and put back by the destructor.
Input::Feed::Feed(Input& input, std::string_view name)
    : input_(input), previous_(input.feed_), muted_before_(input.muted_) {
  input.feed_ = name;
  if (input.replay_feed && !input.muted_) {
    // The replay runs before muted_ is set, so what it puts in takes effect while later live calls
    // within this feed are dropped. Setting the flag first would mute the replay as well. A feed
    // opened while already muted replays nothing.
    input.replay_feed(input, name);
    input.muted_ = true;
  }
}

Input::Feed::~Feed() {
  input_.feed_ = previous_;
  input_.muted_ = muted_before_;
}

void Input::set_screen(const Screen& screen) {
  // handle_event calls this for every SDL event, so without this test an unchanged screen would be
  // reported each time.
  if (same_screen(screen, screen_)) return;
  InputEvent e = InputEvent::make(InputEvent::Kind::screen);
  e.screen = screen;
  Entry entry(*this, e);
  if (entry.muted()) return;
  screen_ = screen;
}

// Feeds one recorded event through the same methods that live input uses. Pad events carry the
// pad's place in pads_, not its id, so pads must be added and removed in the recorded order for a
// place to mean the same pad. Places out of range are ignored.
void Input::apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::key_down: press_key(static_cast<Key>(e.a)); break;
    case K::key_up: release_key(static_cast<Key>(e.a)); break;
    case K::touch_begin: touch_begin(e.a, {e.x, e.y}); break;
    case K::touch_move: touch_move(e.a, {e.x, e.y}); break;
    case K::touch_end: touch_end(e.a, {e.x, e.y}); break;
    case K::stick: set_stick(e.x, e.y); break;
    case K::action_press: press_action(e.action); break;
    case K::action_release: release_action(e.action); break;
    case K::release_all: release_all(); break;
    case K::pad_added: {
      note(e);
      // A pad of the recording: no device behind it, only its buttons and stick.
      Pad p;
      p.id = next_replay_pad_--;
      pads_.push_back(p);
      break;
    }
    case K::pad_removed:
      if (e.a >= 0 && e.a < static_cast<int>(pads_.size())) close_controller(pads_[static_cast<size_t>(e.a)].id);
      break;
    case K::pad_button:
      if (e.a >= 0 && e.a < static_cast<int>(pads_.size()))
        pad_button(pads_[static_cast<size_t>(e.a)].id, e.b, e.x != 0.0f);
      break;
    case K::pad_axis:
      if (e.a >= 0 && e.a < static_cast<int>(pads_.size())) {
        // pad_axis opens no Entry of its own, so its callers do; without one, the ui_ actions it
        // presses would be reported as separate events.
        Entry entry(*this, e);
        pad_axis(pads_[static_cast<size_t>(e.a)], e.b, e.x);
      }
      break;
    case K::screen: set_screen(e.screen); break;
  }
}

int Input::pad_place(int32_t id) const {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Takes one axis at a time but keeps both raw values, because the dead zone depends on the length
// of the pair. The y axis is flipped: SDL gives positive for down, while p.stick uses positive for
// up.
void Input::pad_axis(Pad& p, int axis, float value) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) p.raw.x = value;
  else if (axis == SDL_CONTROLLER_AXIS_LEFTY) p.raw.y = value;
  else return;
  const vec2 s = shape_stick(p.raw);
  p.stick = {s.x, -s.y};
  stick_to_direction(p);
  refresh_joystick();
}

Input::Input() {
  joystick_.radius = joystick_radius_720_;
  bind_defaults();
}

// Replayed pads have no controller, hence the null test.
Input::~Input() {
  for (Pad& p : pads_)
    if (p.controller) SDL_GameControllerClose(p.controller);
}

// Starts a frame: one-frame flags go, held state stays. A touch that ended last frame is removed
// only now, so it was readable for the rest of that frame. changed_ lists the keys whose flags may
// be set, which saves a walk over the whole key table.
void Input::begin_frame() {
  for (Key k : changed_) down_[k] = up_[k] = false;
  changed_.clear();
  std::erase_if(touches_, [](const Touch& t) { return !live(t); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::stationary;
    t.delta = vec2(0.0f);
  }
  for (ActionState& a : actions_) a.down = a.up = false;
  button_down_ = -1;
}

void Input::handle_event(const SDL_Event& e, const Screen& screen) {
  // The screen goes first so that the positions below and the joystick's radius and area belong to
  // the same screen.
  set_screen(screen);
  const auto mouse_at = [&](int x, int y) {
    vec2 p;
    screen.window_to_view(static_cast<float>(x), static_cast<float>(y), p.x, p.y);
    return p;
  };
  // Fingers arrive in 0..1 of the window; the window's size in window coordinates is the drawable's
  // divided by the pixel ratio.
  const auto finger_at = [&](float nx, float ny) {
    // For example, a drawable 1200 wide at pixel ratio 2 is 600 in window coordinates, so a finger
    // at 0.5 lands at 300 before the conversion to the view.
    const float ww = static_cast<float>(screen.window_width) / screen.pixel_ratio;
    const float wh = static_cast<float>(screen.window_height) / screen.pixel_ratio;
    vec2 p;
    screen.window_to_view(nx * ww, ny * wh, p.x, p.y);
    return p;
  };
  switch (e.type) {
    case SDL_KEYDOWN:
      if (!e.key.repeat) press_key(e.key.keysym.scancode);
      break;
    case SDL_KEYUP: release_key(e.key.keysym.scancode); break;
    // SDL also reports each finger as a mouse (SDL_TOUCH_MOUSEID); the finger events count instead.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        touch_begin(kMouseTouch, mouse_at(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
        touch_move(kMouseTouch, mouse_at(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        touch_end(kMouseTouch, mouse_at(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN:
      touch_begin(finger_touch_id(e.tfinger.touchId, e.tfinger.fingerId), finger_at(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      touch_move(finger_touch_id(e.tfinger.touchId, e.tfinger.fingerId), finger_at(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      touch_end(finger_touch_id(e.tfinger.touchId, e.tfinger.fingerId), finger_at(e.tfinger.x, e.tfinger.y));
      // Has to come after touch_end: once forgotten, the finger would be given a new id and its
      // touch would never be found and ended.
      forget_finger(e.tfinger.touchId, e.tfinger.fingerId);
      break;
    // The two device events differ: for an added pad, which is a device index; for a removed one
    // it is the instance id that Pad::id holds.
    case SDL_CONTROLLERDEVICEADDED: open_controller(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: close_controller(e.cdevice.which); break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* p = find_pad(e.caxis.which)) {
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
        InputEvent ev = InputEvent::make(InputEvent::Kind::pad_axis, pad_place(p->id), e.caxis.axis, axis_value(e.caxis.value));
        Entry entry(*this, ev);
        if (!entry.muted()) pad_axis(*p, ev.b, ev.x);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN: pad_button(e.cbutton.which, e.cbutton.button, true); break;
    case SDL_CONTROLLERBUTTONUP: pad_button(e.cbutton.which, e.cbutton.button, false); break;
    default: break;
  }
}

bool Input::key_down(Key key) const { return key >= 0 && key < SDL_NUM_SCANCODES && down_[key]; }
bool Input::key_up(Key key) const { return key >= 0 && key < SDL_NUM_SCANCODES && up_[key]; }
bool Input::key_held(Key key) const { return key >= 0 && key < SDL_NUM_SCANCODES && held_[key]; }

void Input::press_key(Key key) {
  Entry entry(*this, InputEvent::make(InputEvent::Kind::key_down, static_cast<int32_t>(key)));
  if (entry.muted()) return;
  // Scancode 0 is SDL's unknown key. A key already held is skipped, since pressing its actions
  // twice would need two releases to let them go.
  if (key <= 0 || key >= SDL_NUM_SCANCODES || held_[key]) return;
  held_[key] = down_[key] = true;
  keys_in_use_ = true;
  changed_.push_back(key);
  // One key may serve several actions; Space by default presses both fire and ui_confirm.
  for (const auto& [k, a] : key_bindings_)
    if (k == key) press_action(a);
  refresh_joystick();
}

// Mirrors press_key and needs the key to be held. A key tapped within one frame ends with both its
// down and up flags set and held clear, so the tap is not lost.
void Input::release_key(Key key) {
  Entry entry(*this, InputEvent::make(InputEvent::Kind::key_up, static_cast<int32_t>(key)));
  if (entry.muted()) return;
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
    if (live(t)) ++n;
  return n;
}

void Input::touch_begin(int id, vec2 position) {
  Entry entry(*this, InputEvent::make(InputEvent::Kind::touch_begin, id, 0, position.x, position.y));
  if (entry.muted()) return;
  // A second press of a touch that is still down (a lost button-up) just moves it.
  for (const Touch& t : touches_) {
    if (t.id == id && live(t)) return touch_move(id, position);
  }
  // A touch lifted and pressed again in one frame leaves two entries with the same id, one ended
  // and one live, which is why the other methods test live() as well as the id.
  touches_.push_back({id, position, vec2(0.0f), TouchPhase::began});
  // A real touch switches keys_in_use_ off, while a key, a pad button or a stick direction
  // switches it on.
  if (id != kVirtualTouch) keys_in_use_ = false;
  refresh_joystick();
}

void Input::touch_move(int id, vec2 position) {
  Entry entry(*this, InputEvent::make(InputEvent::Kind::touch_move, id, 0, position.x, position.y));
  if (entry.muted()) return;
  for (Touch& t : touches_) {
    if (t.id != id || !live(t)) continue;
    // Deltas add up over the frame: moves from x 10 to 14 and then to 19 give a delta of 9. A
    // touch that began this frame keeps its began phase so that readers still see the press.
    t.delta += position - t.position;
    t.position = position;
    if (t.phase != TouchPhase::began) t.phase = TouchPhase::moved;
  }
  refresh_joystick();
}

void Input::touch_end(int id, vec2 position) {
  Entry entry(*this, InputEvent::make(InputEvent::Kind::touch_end, id, 0, position.x, position.y));
  if (entry.muted()) return;
  for (Touch& t : touches_) {
    if (t.id != id || !live(t)) continue;
    t.delta += position - t.position;
    t.position = position;
    t.phase = TouchPhase::ended;
  }
  refresh_joystick();
}

// Maps SDL's 64-bit device and finger pair to a small int id that lasts until forget_finger or
// release_all. Ids count up and return to 1 after 1 << 30, before the int could overflow.
int Input::finger_touch_id(int64_t device, int64_t finger) {
  for (const Finger& f : fingers_)
    if (f.device == device && f.finger == finger) return f.id;
  fingers_.push_back({device, finger, next_finger_id_});
  next_finger_id_ = next_finger_id_ == 1 << 30 ? 1 : next_finger_id_ + 1;
  return fingers_.back().id;
}

void Input::forget_finger(int64_t device, int64_t finger) {
  std::erase_if(fingers_, [&](const Finger& f) { return f.device == device && f.finger == finger; });
}

void Input::set_stick(float horizontal, float vertical) {
  // The event holds the values as given; clamping happens afterwards, and again on replay.
  Entry entry(*this, InputEvent::make(InputEvent::Kind::stick, 0, 0, horizontal, vertical));
  if (entry.muted()) return;
  stick_ = {std::clamp(horizontal, -1.0f, 1.0f), std::clamp(vertical, -1.0f, 1.0f)};
  refresh_joystick();
}

// Rebuilds the joystick from the present touches, keys, sticks and d-pads instead of adjusting it,
// so it can be called after any change. It may also add or end the virtual touch in touches_, so
// callers must not hold references into that list across the call.
void Input::refresh_joystick() {
  JoystickState& j = joystick_;
  j.radius = joystick_radius_720_ * screen_.hud_scale();
  // A finger that went down in the left half of the window owns the joystick until it lifts; one
  // that went down anywhere else never does, so the right half stays free for buttons. On a phone
  // held upright the thumb rests in the band below the view, and the joystick starts there too.
  const Rect area = screen_.safe_rect();
  const Touch* finger = nullptr;
  for (const Touch& t : touches_) {
    if (t.id == joystick_finger_ && live(t)) finger = &t;
  }
  if (!finger) {
    joystick_finger_ = kNoFinger;
    for (const Touch& t : touches_) {
      const bool in_left_half = t.position.x >= area.x && t.position.x < area.x + area.width * 0.5f &&
                                t.position.y >= area.y && t.position.y < area.y + area.height;
      // Only a touch in its began phase can claim the joystick, so a finger that slides into the
      // left half later does not. The point where it went down becomes the base for as long as it
      // owns the stick.
      if (t.id != kVirtualTouch && t.phase == TouchPhase::began && in_left_half) {
        joystick_finger_ = t.id;
        finger = &t;
        j.base = t.position;
        break;
      }
    }
  }
  vec2 axes(0.0f);
  // Kept as a flag because the push_back further down can move the touches and leave the finger
  // pointer dangling.
  j.by_touch = finger != nullptr;
  if (finger) {
    vec2 d = finger->position - j.base;
    const float len = glm::length(d);
    // With a radius of 100, a finger 150 to the right is pulled back to 100 and gives 1.0; one 50
    // above the base has d.y of -50 and gives a vertical of 0.5.
    if (len > j.radius && len > 0.0f) d *= j.radius / len;
    j.knob = j.base + d;
    axes = {d.x / j.radius, -d.y / j.radius};
  }
  // Keys, sticks and the d-pad add to the finger's deflection; together they still stop at full.
  vec2 other = stick_;
  // These keys are read directly, not through the bindings, so rebinding an action does not change
  // steering. Opposite keys held together cancel to 0.
  if (held_[SDL_SCANCODE_LEFT] || held_[SDL_SCANCODE_A]) other.x -= 1.0f;
  if (held_[SDL_SCANCODE_RIGHT] || held_[SDL_SCANCODE_D]) other.x += 1.0f;
  if (held_[SDL_SCANCODE_UP] || held_[SDL_SCANCODE_W]) other.y += 1.0f;
  if (held_[SDL_SCANCODE_DOWN] || held_[SDL_SCANCODE_S]) other.y -= 1.0f;
  for (const Pad& p : pads_) {
    other += p.stick;
    other.y += (p.dpad[0] ? 1.0f : 0.0f) - (p.dpad[1] ? 1.0f : 0.0f);
    other.x += (p.dpad[3] ? 1.0f : 0.0f) - (p.dpad[2] ? 1.0f : 0.0f);
  }
  other = glm::clamp(other, vec2(-1.0f), vec2(1.0f));
  // A finger at 0.4 with the D key held sums to 1.4 and stops at 1.0.
  j.horizontal = std::clamp(axes.x + other.x, -1.0f, 1.0f);
  j.vertical = std::clamp(axes.y + other.y, -1.0f, 1.0f);

  // Keys and sticks hold one touch of their own while they deflect, so code that moves the ship only
  // while something touches the screen works for them too. It sits outside the view, so it never
  // lands on a button.
  const bool other_held = other.x != 0.0f || other.y != 0.0f;
  Touch* virtual_touch = nullptr;
  for (Touch& t : touches_)
    if (t.id == kVirtualTouch && live(t)) virtual_touch = &t;
  if (other_held && !virtual_touch) touches_.push_back({kVirtualTouch, vec2(-1.0f), vec2(0.0f), TouchPhase::began});
  if (!other_held && virtual_touch) virtual_touch->phase = TouchPhase::ended;
  j.held = j.by_touch || other_held;
  if (!j.by_touch) j.knob = j.base;
}

// --- controllers ---------------------------------------------------------------------------------

void Input::open_controller(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  if (find_pad(id)) return;  // already open: SDL reports attached pads again when the subsystem starts
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) return;
  note(InputEvent::make(InputEvent::Kind::pad_added));
  Pad p;
  p.controller = c;
  // The instance id stays with this pad while it is connected, whereas a device index can shift as
  // pads come and go.
  p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  pads_.push_back(p);
}

void Input::close_controller(int32_t id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  // The place is worked out before the erase, since that is how the event names the pad.
  Entry entry(*this, InputEvent::make(InputEvent::Kind::pad_removed, static_cast<int32_t>(it - pads_.begin())));
  if (entry.muted()) return;
  // Buttons still held on an unplugged pad would hold their actions for ever.
  for (const auto& [button, action] : button_bindings_) {
    if (it->buttons & (1u << button)) release_action(action);
  }
  it->stick = vec2(0.0f);
  // With the stick at zero this lets go of any ui_ direction the pad still holds. It must run
  // before the erase; the refresh comes after it, so the pad no longer counts in the joystick.
  stick_to_direction(*it);
  if (it->controller) SDL_GameControllerClose(it->controller);
  pads_.erase(it);
  refresh_joystick();
}

Input::Pad* Input::find_pad(int32_t id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

void Input::pad_button(int32_t id, int button, bool down) {
  Pad* p = find_pad(id);
  // Buttons are kept as bits of a 32-bit mask, so only 0 to 31 can be stored.
  if (!p || button < 0 || button >= 32) return;
  Entry entry(*this, InputEvent::make(InputEvent::Kind::pad_button, pad_place(id), button, down ? 1.0f : 0.0f));
  if (entry.muted()) return;
  const uint32_t bit = 1u << button;
  // A repeat of the state already stored is dropped, which keeps the press and release counts of
  // the actions in balance.
  if (down == ((p->buttons & bit) != 0)) return;
  p->buttons = down ? p->buttons | bit : p->buttons & ~bit;
  if (down) {
    keys_in_use_ = true;
    button_down_ = button;
  }
  for (const auto& [b, a] : button_bindings_) {
    if (b != button) continue;
    if (down) press_action(a);
    else release_action(a);
  }
  // The order up, down, left, right is the one refresh_joystick reads from dpad, and
  // stick_to_direction uses the same order for its directions.
  const int dpad = button == SDL_CONTROLLER_BUTTON_DPAD_UP      ? 0
                   : button == SDL_CONTROLLER_BUTTON_DPAD_DOWN  ? 1
                   : button == SDL_CONTROLLER_BUTTON_DPAD_LEFT  ? 2
                   : button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 3
                                                                : -1;
  if (dpad >= 0) {
    p->dpad[dpad] = down;
    refresh_joystick();
  }
}

// The stick pushed well over in one direction holds that direction's "ui_" action, the way the
// d-pad does; it lets go nearer the centre, so a stick resting at the threshold does not chatter.
void Input::stick_to_direction(Pad& p) {
  static const Tag dirs[4] = {Tag::of("ui_up"), Tag::of("ui_down"), Tag::of("ui_left"), Tag::of("ui_right")};
  const vec2 s = p.stick;
  const float len = glm::length(s);
  int want = p.stick_dir;
  // A stick at 0.7 up presses ui_up, keeps it at 0.5 and releases it below 0.35. Between the
  // limits the old direction stands; above 0.6 a turn to the right swaps ui_up for ui_right. An
  // exact diagonal counts as vertical.
  if (len > 0.6f) {
    want = std::abs(s.y) >= std::abs(s.x) ? (s.y > 0 ? 0 : 1) : (s.x < 0 ? 2 : 3);
  } else if (len < 0.35f) {
    want = -1;
  }
  if (want == p.stick_dir) return;
  if (p.stick_dir >= 0) release_action(dirs[p.stick_dir]);
  p.stick_dir = want;
  if (want >= 0) {
    press_action(dirs[want]);
    keys_in_use_ = true;
  }
}

// Lets go of everything at once, reported as a single event because the nested calls run under
// this Entry. Keys go through release_key to get their up flags; touches end as canceled.
void Input::release_all() {
  Entry entry(*this, InputEvent::make(InputEvent::Kind::release_all));
  if (entry.muted()) return;
  for (int k = 1; k < SDL_NUM_SCANCODES; ++k) {
    if (held_[k]) release_key(static_cast<Key>(k));
  }
  for (Touch& t : touches_) {
    if (live(t)) t.phase = TouchPhase::canceled;
  }
  // A finger still on the glass gets a new id with its next event, which matches no live touch, so
  // it does nothing until it is pressed again.
  fingers_.clear();
  for (Pad& p : pads_) {
    p.raw = p.stick = vec2(0.0f);
    p.buttons = 0;
    p.stick_dir = -1;
    std::fill(std::begin(p.dpad), std::end(p.dpad), false);
  }
  // Pads were cleared above without releasing their actions, so the counts are zeroed here,
  // whatever held them. Later key or button releases find nothing held and are ignored, so no
  // count is lowered twice.
  for (ActionState& a : actions_) {
    if (a.held > 0) {
      a.held = 0;
      a.up = true;
    }
  }
  stick_ = vec2(0.0f);
  refresh_joystick();
}

// --- actions -------------------------------------------------------------------------------------

void Input::bind_key(std::string_view action, Key key) { key_bindings_.emplace_back(key, Tag::of(action)); }
void Input::bind_button(std::string_view action, int button) { button_bindings_.emplace_back(button, Tag::of(action)); }
void Input::clear_bindings() {
  key_bindings_.clear();
  button_bindings_.clear();
}

// Replaces all bindings. The same key may appear under several actions, as Escape does for pause
// and ui_cancel.
void Input::bind_defaults() {
  clear_bindings();
  // Fire and the power-up bar: the keys a desktop player reaches without leaving the arrows or WASD.
  bind_key("fire", SDL_SCANCODE_LCTRL);
  bind_key("fire", SDL_SCANCODE_SPACE);
  bind_button("fire", SDL_CONTROLLER_BUTTON_A);
  bind_key("bar", SDL_SCANCODE_LALT);
  bind_key("bar", SDL_SCANCODE_X);
  bind_key("bar", SDL_SCANCODE_LSHIFT);
  bind_key("bar", SDL_SCANCODE_RSHIFT);
  bind_button("bar", SDL_CONTROLLER_BUTTON_X);
  bind_key("pause", SDL_SCANCODE_ESCAPE);
  bind_button("pause", SDL_CONTROLLER_BUTTON_START);
  // Menus and dialogs.
  bind_key("ui_up", SDL_SCANCODE_UP);
  bind_button("ui_up", SDL_CONTROLLER_BUTTON_DPAD_UP);
  bind_key("ui_down", SDL_SCANCODE_DOWN);
  bind_button("ui_down", SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  bind_key("ui_left", SDL_SCANCODE_LEFT);
  bind_button("ui_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  bind_key("ui_right", SDL_SCANCODE_RIGHT);
  bind_button("ui_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  bind_key("ui_next", SDL_SCANCODE_TAB);
  bind_key("ui_confirm", SDL_SCANCODE_RETURN);
  bind_key("ui_confirm", SDL_SCANCODE_KP_ENTER);
  bind_key("ui_confirm", SDL_SCANCODE_SPACE);
  bind_button("ui_confirm", SDL_CONTROLLER_BUTTON_A);
  bind_key("ui_cancel", SDL_SCANCODE_ESCAPE);
  bind_button("ui_cancel", SDL_CONTROLLER_BUTTON_B);
  bind_button("ui_cancel", SDL_CONTROLLER_BUTTON_BACK);
}

// Starts from the defaults, so actions missing from the list keep theirs, while an entry with no
// valid names leaves its action unbound. If an action is listed twice, the later entry wins.
void Input::load_bindings(const Bindings& bindings, Log* log) {
  bind_defaults();
  for (const ActionBindings& entry : bindings) {
    const std::string& action = entry.action;
    // Written by the player: their list replaces the defaults for this action.
    const Tag tag = Tag::of(action);
    std::erase_if(key_bindings_, [&](const auto& b) { return b.second == tag; });
    std::erase_if(button_bindings_, [&](const auto& b) { return b.second == tag; });
    for (const BindingName& n : entry.names) {
      const std::string& name = n.name;
      const bool pad = name.rfind("pad:", 0) == 0;
      if (pad) {
        // The first four characters are the prefix: "pad:a" is looked up as button "a", and a name
        // without the prefix as a key.
        if (const int b = button_from_name(std::string_view(name).substr(4)); b >= 0) {
          bind_button(action, b);
          continue;
        }
      } else if (const Key k = key_from_name(name); k != SDL_SCANCODE_UNKNOWN) {
        bind_key(action, k);
        continue;
      }
      // The set remembers names already met, so loading again does not repeat a warning. The name
      // is remembered even when there is no log.
      if (reported_names_.insert(name).second && log)
        log->warning("settings " + n.where + ": bindings." + action.substr(0, 40) + ": unknown " +
                     (pad ? "controller button" : "key") + " " + excerpt(name));
    }
  }
}

// Finds the action's state or adds an empty one. Reads use find_action instead, so asking about an
// action that was never pressed adds nothing and gives false.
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
  InputEvent e = InputEvent::make(InputEvent::Kind::action_press);
  e.action = action;
  Entry entry(*this, e);
  if (entry.muted()) return;
  ActionState& a = action_state(action);
  // held counts the presses in force. With Space and left Ctrl both down on fire it is 2; down is
  // set by the first press, and up only when the last one is released.
  if (a.held++ == 0) a.down = true;
}

void Input::release_action(Tag action) {
  InputEvent e = InputEvent::make(InputEvent::Kind::action_release);
  e.action = action;
  Entry entry(*this, e);
  if (entry.muted()) return;
  ActionState& a = action_state(action);
  // A release without a matching press is ignored, so the count cannot go below zero.
  if (a.held == 0) return;
  if (--a.held == 0) a.up = true;
}

// Lists keys first, then buttons with the "pad:" prefix that load_bindings expects. Buttons SDL
// has no name for are left out.
std::vector<std::string> Input::binding_names(std::string_view action) const {
  const Tag tag = Tag::of(action);
  std::vector<std::string> out;
  for (const auto& [k, a] : key_bindings_)
    if (a == tag) out.emplace_back(SDL_GetScancodeName(k));
  for (const auto& [b, a] : button_bindings_) {
    const char* name = a == tag ? SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)) : nullptr;
    if (name) out.push_back(std::string("pad:") + name);
  }
  return out;
}

// Gives the first key in changed_ that went down this frame, or else the last pad button pressed,
// in the form load_bindings reads. Released keys are in changed_ too, hence the down_ test. Empty
// when nothing was pressed.
std::string Input::pressed_binding_name() const {
  for (Key k : changed_) {
    if (down_[k]) return SDL_GetScancodeName(k);
  }
  if (button_down_ >= 0) {
    if (const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button_down_)))
      return std::string("pad:") + name;
  }
  return {};
}

Key Input::key_from_name(std::string_view name) {
  if (name.empty()) return SDL_SCANCODE_UNKNOWN;
  // SDL needs a terminated string, which a string_view does not promise, hence the copy. An
  // unrecognized name gives SDL_SCANCODE_UNKNOWN, the same as an empty one.
  return SDL_GetScancodeFromName(std::string(name).c_str());
}

// Takes the name without its "pad:" prefix. Unknown names give -1, SDL's invalid button, so
// callers test for >= 0.
int Input::button_from_name(std::string_view name) {
  if (name.empty()) return -1;
  return SDL_GameControllerGetButtonFromString(std::string(name).c_str());
}

}  // namespace engine
