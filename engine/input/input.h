#pragma once
// What the player did this frame: keys that went down or up, touches with their phases (fingers,
// and the mouse as one touch), the floating joystick's axes, and named actions bound to keys and
// controller buttons. The platform feeds it SDL events in step 1 of the frame; tests and replays
// feed it through the same press/touch calls. Positions are view pixels, origin top-left.

#include <SDL_scancode.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/tag.h"
#include "engine/core/screen.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Log;

using Key = SDL_Scancode;

// Key and controller bindings as the player wrote them, handed to Input by whoever read them (the
// platform reads them from the settings file). Each action listed replaces its defaults with its
// names: key names as SDL knows them ("Left Ctrl"), controller buttons as "pad:a". `where` says
// where a name was written ("settings.toml:3:9"), for the warning an unknown name gets.
struct BindingName {
  std::string name;
  std::string where;
};
struct ActionBindings {
  std::string action;
  std::vector<BindingName> names;  // may be empty: the action is then unbound
};
using Bindings = std::vector<ActionBindings>;

enum class TouchPhase { began, moved, stationary, ended, canceled };

struct Touch {
  int id = 0;            // the mouse is kMouseTouch; keys and sticks give kVirtualTouch
  vec2 position{0.0f};   // view pixels, origin top-left
  vec2 delta{0.0f};      // since last frame
  TouchPhase phase = TouchPhase::began;
};

// A joystick that appears where a finger first presses in the left half of the window and reports the
// drag from there as two axes in -1..1 (full deflection at `radius`). Arrow keys, WASD and a game
// controller's left stick drive the same axes.
struct JoystickState {
  float horizontal = 0.0f;
  float vertical = 0.0f;      // up is positive
  bool held = false;          // a finger, key or stick is driving it
  bool by_touch = false;      // a finger: draw the base and knob
  vec2 base{0.0f};            // view pixels, where the finger went down
  vec2 knob{0.0f};
  float radius = 90.0f;       // view pixels (scaled with the window's smaller side)
};

// One change fed to Input from outside the game, as a recording keeps it: the platform's events
// (after the window's coordinates became view pixels and SDL's finger and pad ids small numbers)
// and the direct feeds. What the game derives from them (a key's actions, an on-screen button's
// press) is not an event: replaying the events derives it again.
struct InputEvent {
  enum class Kind : uint8_t {
    key_down, key_up,                       // a: the key
    touch_begin, touch_move, touch_end,     // a: touch id; x, y: view pixels
    stick,                                  // x, y: the stick's axes
    action_press, action_release,           // action
    release_all,
    pad_added, pad_removed,                 // a: the pad's place among the open pads (removed)
    pad_button,                             // a: pad place, b: button, x: 1 down, 0 up
    pad_axis,                               // a: pad place, b: SDL_GameControllerAxis, x: -1..1
    screen,                                 // screen
  };
  static constexpr int kKinds = 14;
  Kind kind = Kind::key_down;
  int32_t a = 0, b = 0;
  float x = 0, y = 0;
  Tag action;
  Screen screen;

  static InputEvent make(Kind kind, int32_t a = 0, int32_t b = 0, float x = 0, float y = 0) {
    InputEvent e;
    e.kind = kind;
    e.a = a, e.b = b, e.x = x, e.y = y;
    return e;
  }
};

bool same_screen(const Screen& a, const Screen& b);

class Input {
 public:
  static constexpr int kMouseTouch = -1;
  static constexpr int kVirtualTouch = -2;

  Input();
  ~Input();  // closes the game controllers it opened
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Frame edges: call once before feeding this frame's events. Ends touches that ended last frame,
  // clears key edges, turns moved touches stationary.
  void begin_frame();
  // An SDL event (keys, mouse, fingers, controllers, device hot-plug); other events are ignored.
  void handle_event(const SDL_Event& event, const Screen& screen);
  void set_screen(const Screen& screen);
  const Screen& screen() const { return screen_; }

  // Keys.
  bool key_down(Key key) const;  // went down this frame
  bool key_up(Key key) const;    // went up this frame
  bool key_held(Key key) const;
  // Direct feed (tests, replays, the autopilot).
  void press_key(Key key);
  void release_key(Key key);

  // Touches, in the order they began; ended ones stay for the frame in which they ended.
  const std::vector<Touch>& touches() const { return touches_; }
  // Fingers and mouse buttons held, plus one while the joystick is driven by keys or a stick.
  int touch_count() const;
  void touch_begin(int id, vec2 position);
  void touch_move(int id, vec2 position);
  void touch_end(int id, vec2 position);

  // The floating joystick.
  const JoystickState& joystick() const { return joystick_; }
  void set_joystick_radius(float pixels_at_720) { joystick_radius_720_ = pixels_at_720; }
  // The stick's axes set directly (a controller stick, the autopilot), -1..1, 0 when released.
  void set_stick(float horizontal, float vertical);

  // Actions: names bound to keys and controller buttons. By default "fire" is left Ctrl, Space and
  // pad A; "bar" is left Alt, X, either Shift and pad X; "pause" is Escape and pad Start. Menus and
  // dialogs are worked by "ui_up", "ui_down", "ui_left", "ui_right" (the arrows, the d-pad, and the
  // left stick pushed past half way), "ui_next" (Tab), "ui_confirm" (Enter, Space, pad A) and
  // "ui_cancel" (Escape, pad B and Back).
  void bind_key(std::string_view action, Key key);
  void bind_button(std::string_view action, int controller_button);  // SDL_GameControllerButton
  void clear_bindings();
  // The defaults, then `bindings` over them; each unknown name is logged once per run.
  void load_bindings(const Bindings& bindings, Log* log);
  bool action_down(Tag action) const;
  bool action_up(Tag action) const;
  bool action_held(Tag action) const;
  // Presses an action directly (on-screen buttons use this so a key and a touch behave alike).
  void press_action(Tag action);
  void release_action(Tag action);

  // The names bound to `action` now, as the settings write them ("Left Ctrl", "pad:a").
  std::vector<std::string> binding_names(std::string_view action) const;
  // A key or controller button that went down this frame, as a binding name ("" for none): what
  // "press a key" rebinding waits for.
  std::string pressed_binding_name() const;

  // The on-screen touch buttons (fire, bar, pause): shown always, never, or only while the player
  // is not on keys or a controller.
  enum class TouchButtons { automatic, always, never };
  void set_touch_buttons(TouchButtons mode) { touch_buttons_ = mode; }
  TouchButtons touch_buttons() const { return touch_buttons_; }
  bool touch_buttons_shown() const {
    return touch_buttons_ == TouchButtons::always || (touch_buttons_ == TouchButtons::automatic && !keys_in_use_);
  }

  // Key names as SDL knows them ("Left Ctrl", "Escape", "W"); SDL_SCANCODE_UNKNOWN when unknown.
  static Key key_from_name(std::string_view name);
  // Controller button names as in the bindings, without "pad:" ("a", "start", "dpup"); -1 when unknown.
  static int button_from_name(std::string_view name);
  // The actions every run has unless the settings say otherwise: fire, bar and pause.
  void bind_defaults();

  // Whether the player last pressed a key or a controller button (or pushed a stick) rather than
  // touched or clicked: a menu then shows which button has the focus.
  bool keys_in_use() const { return keys_in_use_; }

  // Game controllers: opened on hot-plug, closed when unplugged or when the Input goes.
  int controller_count() const { return static_cast<int>(pads_.size()); }
  // Stick deflections below this (0..1) read as centred, so a worn stick does not drift the ship.
  static constexpr float kStickDeadZone = 0.25f;
  // Lets everything go (the window lost focus: its key-up events will never come): keys and actions
  // report their up edge, touches are cancelled, sticks centre.
  void release_all();

  // --- recording and replay ----------------------------------------------------------------------
  // Hears every event as it reaches Input, with the feeder it came from ("" outside a Feed). A
  // recorder keeps those of the platform's poll and of feeders; the rest came from the game.
  std::function<void(const InputEvent&, std::string_view feed)> on_event;
  // Makes the change an event describes, as the call it stands for would.
  void apply(const InputEvent& event);
  // Something that plays through Input inside the frame (the autopilot) names itself for the
  // length of its turn. While `replay_feed` is set, what it recorded in this frame is applied when
  // the turn begins, in its place, and its own calls change nothing: a replay then gets the inputs
  // of the recording at the same moment of the frame, whatever the feeder now thinks.
  class Feed {
   public:
    Feed(Input& input, std::string_view name);
    ~Feed();
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

   private:
    Input& input_;
    std::string_view previous_;
    bool muted_before_;
  };
  std::function<void(Input&, std::string_view feed)> replay_feed;

 private:
  // Every outside call passes through one of these: it tells on_event about the outermost call,
  // and drops calls a replayed feeder makes.
  class Entry {
   public:
    Entry(Input& input, const InputEvent& event);
    ~Entry() { --input_.depth_; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    bool muted() const { return muted_; }

   private:
    Input& input_;
    bool muted_;
  };
  void note(const InputEvent& event);
  int depth_ = 0;
  bool muted_ = false;
  std::string_view feed_;
  int32_t next_replay_pad_ = -1000;
  struct Pad {
    _SDL_GameController* controller = nullptr;
    int32_t id = -1;        // SDL_JoystickID
    vec2 raw{0.0f};         // left stick, -1..1, y down as SDL reports it
    vec2 stick{0.0f};       // after the dead zone, y up
    bool dpad[4] = {};      // up, down, left, right
    uint32_t buttons = 0;   // held, one bit per SDL_GameControllerButton
    int stick_dir = -1;     // the "ui_" direction the stick holds: 0 up, 1 down, 2 left, 3 right
  };
  void stick_to_direction(Pad& p);
  void pad_axis(Pad& p, int axis, float value);
  int pad_place(int32_t id) const;
  void open_controller(int device_index);
  void close_controller(int32_t id);
  Pad* find_pad(int32_t id);
  void pad_button(int32_t id, int button, bool down);
  int finger_touch_id(int64_t touch_device, int64_t finger);
  void forget_finger(int64_t touch_device, int64_t finger);
  void refresh_joystick();
  struct ActionState {
    Tag action;
    int held = 0;  // sources holding it
    bool down = false, up = false;
  };
  ActionState& action_state(Tag action);
  const ActionState* find_action(Tag action) const;

  Screen screen_;
  bool held_[SDL_NUM_SCANCODES] = {};
  bool down_[SDL_NUM_SCANCODES] = {};
  bool up_[SDL_NUM_SCANCODES] = {};
  std::vector<Key> changed_;  // keys whose edges to clear
  std::vector<Touch> touches_;
  JoystickState joystick_;
  float joystick_radius_720_ = 90.0f;
  int joystick_finger_ = -100;  // none
  vec2 stick_{0.0f};
  std::vector<std::pair<Key, Tag>> key_bindings_;
  std::vector<std::pair<int, Tag>> button_bindings_;
  std::vector<ActionState> actions_;
  std::vector<Pad> pads_;
  struct Finger {
    int64_t device, finger;
    int id;
  };
  std::vector<Finger> fingers_;  // SDL's 64-bit finger ids as small touch ids
  int next_finger_id_ = 1;
  std::set<std::string, std::less<>> reported_names_;  // unknown binding names already logged
  bool keys_in_use_ = false;
  TouchButtons touch_buttons_ = TouchButtons::automatic;
  int button_down_ = -1;  // a controller button that went down this frame
};

}  // namespace engine
