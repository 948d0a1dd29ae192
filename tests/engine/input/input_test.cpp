// Input: key edges, the floating joystick from fingers, keys and a game controller, finger and
// mouse positions under letterboxing, and action bindings from the settings file.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/settings.h"
#include "helpers/temp_dir.h"

namespace {
using engine::Input;
using engine::Screen;
using engine::Tag;
using engine::TouchPhase;
using engine::vec2;

class InputTest : public ::testing::Test {
 protected:
  // At 1280 x 720 the view fills the window, so view pixels equal window pixels and the left half
  // ends at x = 640. The joystick's radius depends on the screen, so this comes before any event.
  InputTest() { input.set_screen(Screen::fit(1280, 720)); }

  static SDL_Event key_event(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  // nx and ny are fractions of the whole window, bars included; mapping them to view pixels is the
  // input's work. The touch device is the same for each event, so fingers differ by id alone.
  static SDL_Event finger_event(Uint32 type, SDL_FingerID finger, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
  }
  void feed(const SDL_Event& e) { input.handle_event(e, input.screen()); }
  float radius() const { return input.joystick().radius; }

  Input input;
};

// begin_frame() drops the last frame's edges and leaves the held state alone, so each block is one
// frame and the blocks must stay in this order.
TEST_F(InputTest, KeyEdgesLastOneFrameAndRepeatsAreIgnored) {
  input.begin_frame();
  feed(key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  EXPECT_TRUE(input.key_down(SDL_SCANCODE_SPACE));
  EXPECT_TRUE(input.key_held(SDL_SCANCODE_SPACE));
  EXPECT_FALSE(input.key_up(SDL_SCANCODE_SPACE));

  input.begin_frame();
  feed(key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE, /*repeat=*/true));
  EXPECT_FALSE(input.key_down(SDL_SCANCODE_SPACE)) << "a held key's repeat is not a new press";
  EXPECT_TRUE(input.key_held(SDL_SCANCODE_SPACE));

  input.begin_frame();
  feed(key_event(SDL_KEYUP, SDL_SCANCODE_SPACE));
  EXPECT_TRUE(input.key_up(SDL_SCANCODE_SPACE));
  EXPECT_FALSE(input.key_held(SDL_SCANCODE_SPACE));

  input.begin_frame();
  EXPECT_FALSE(input.key_up(SDL_SCANCODE_SPACE));
  EXPECT_FALSE(input.key_down(SDL_SCANCODE_SPACE));

  // A tap inside one frame shows both edges in that frame.
  feed(key_event(SDL_KEYDOWN, SDL_SCANCODE_Q));
  // With no begin_frame() between the two events, the release must not wipe the press, or a quick
  // tap would be lost to code that asks once a frame.
  feed(key_event(SDL_KEYUP, SDL_SCANCODE_Q));
  EXPECT_TRUE(input.key_down(SDL_SCANCODE_Q));
  EXPECT_TRUE(input.key_up(SDL_SCANCODE_Q));
  EXPECT_FALSE(input.key_held(SDL_SCANCODE_Q));
}

TEST_F(InputTest, JoystickFollowsAFingerThatBeganInTheLeftHalf) {
  const vec2 base(300, 400);
  input.begin_frame();
  input.touch_begin(1, base);
  EXPECT_TRUE(input.joystick().held);
  EXPECT_TRUE(input.joystick().by_touch);
  EXPECT_FLOAT_EQ(input.joystick().horizontal, 0.0f);

  // Expected values are the drag divided by the radius, with y turned over because view pixels
  // count downwards: a quarter radius down gives 0 and -0.25. Past one radius the value is cut to
  // 1.
  const struct {
    vec2 drag;
    float h, v;
  } cases[] = {
      {{radius(), 0}, 1.0f, 0.0f},
      {{-radius() / 2, 0}, -0.5f, 0.0f},
      {{0, -radius()}, 0.0f, 1.0f},   // up the screen is up
      {{0, radius() / 4}, 0.0f, -0.25f},
      {{3 * radius(), 0}, 1.0f, 0.0f},  // past the rim: full, not more
  };
  for (const auto& c : cases) {
    input.begin_frame();
    // Each position is measured from the base where the finger came down, so the cases do not
    // build on one another.
    input.touch_move(1, base + c.drag);
    EXPECT_NEAR(input.joystick().horizontal, c.h, 1e-5) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(input.joystick().vertical, c.v, 1e-5) << c.drag.x << "," << c.drag.y;
  }
  EXPECT_NEAR(glm::length(input.joystick().knob - base), radius(), 1e-3) << "the knob stops at the rim";

  input.begin_frame();
  input.touch_end(1, base + vec2(radius(), 0));
  EXPECT_FALSE(input.joystick().held);
  EXPECT_FLOAT_EQ(input.joystick().horizontal, 0.0f);
  EXPECT_FLOAT_EQ(input.joystick().vertical, 0.0f);
}

TEST_F(InputTest, FingerInTheRightHalfLeavesTheJoystickAlone) {
  input.begin_frame();
  input.touch_begin(1, {900, 400});
  input.touch_move(1, {900 + radius(), 400});
  EXPECT_FALSE(input.joystick().held);
  EXPECT_FLOAT_EQ(input.joystick().horizontal, 0.0f);
  EXPECT_EQ(input.touch_count(), 1);

  // Dragged into the left half later, it still is not the joystick's finger.
  input.begin_frame();
  input.touch_move(1, {200, 400});
  input.begin_frame();
  // A joystick that took the finger on its way in would show a full radius of travel here.
  input.touch_move(1, {200 + radius(), 400});
  EXPECT_FALSE(input.joystick().held);
}

TEST_F(InputTest, OnAPhoneHeldUprightTheJoystickStartsUnderTheThumbBelowTheView) {
  // 720 x 1560: the view is a 405-high strip in the middle. A thumb low on the left starts the
  // joystick there (below the view: view pixels past its height), sized from the window's width,
  // as on a 1280 x 720 screen; one low on the right does not.
  input.set_screen(Screen::fit(720, 1560));
  ASSERT_EQ(input.screen().height, 405);
  struct Case {
    float nx, ny;
    bool joystick;
  };
  // On 1560 pixels the strip starts near 577. A thumb at 0.9 is at 1404, about 826 view pixels
  // down and well past 405; one at 0.1 is at 156, above the strip and so negative. Across, 0.2 is
  // 144 and 0.8 is 576, on either side of the middle at 360.
  for (const Case& c : {Case{0.2f, 0.9f, true}, Case{0.2f, 0.1f, true}, Case{0.8f, 0.9f, false}}) {
    SCOPED_TRACE(std::to_string(c.nx) + "," + std::to_string(c.ny));
    input.begin_frame();
    feed(finger_event(SDL_FINGERDOWN, 3, c.nx, c.ny));
    EXPECT_EQ(input.joystick().by_touch, c.joystick);
    EXPECT_FLOAT_EQ(radius(), 90.0f);
    input.begin_frame();
    // 90 / 720 is one radius as a fraction of the window's width: the thumb at 0.2 goes from 144
    // to 234, which is full right.
    feed(finger_event(SDL_FINGERMOTION, 3, c.nx + 90.0f / 720.0f, c.ny));
    EXPECT_NEAR(input.joystick().horizontal, c.joystick ? 1.0f : 0.0f, 1e-4);
    input.begin_frame();
    feed(finger_event(SDL_FINGERUP, 3, c.nx, c.ny));
    input.begin_frame();
  }
}

TEST_F(InputTest, KeysDriveTheJoystickAndCountAsOneTouch) {
  // Arrows and letters feed the same two axes. Up with right gives 1 on each axis, not a vector of
  // length 1; opposite keys sum to 0.
  const struct {
    std::vector<SDL_Scancode> keys;
    float h, v;
  } cases[] = {
      {{SDL_SCANCODE_RIGHT}, 1, 0},
      {{SDL_SCANCODE_A}, -1, 0},
      {{SDL_SCANCODE_W, SDL_SCANCODE_D}, 1, 1},
      {{SDL_SCANCODE_DOWN}, 0, -1},
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 0, 0},  // they cancel out: nothing is held
  };
  for (const auto& c : cases) {
    input.begin_frame();
    for (SDL_Scancode k : c.keys) input.press_key(k);
    EXPECT_FLOAT_EQ(input.joystick().horizontal, c.h);
    EXPECT_FLOAT_EQ(input.joystick().vertical, c.v);
    const bool moving = c.h != 0 || c.v != 0;
    EXPECT_EQ(input.joystick().held, moving);
    EXPECT_EQ(input.touch_count(), moving ? 1 : 0);
    EXPECT_FALSE(input.joystick().by_touch);
    for (SDL_Scancode k : c.keys) input.release_key(k);
    EXPECT_EQ(input.touch_count(), 0);
    EXPECT_FALSE(input.joystick().held);
  }
  // The keys' touch sits off the view, so no button sees it.
  input.begin_frame();
  input.press_key(SDL_SCANCODE_UP);
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].id, Input::kVirtualTouch);
  EXPECT_LT(input.touches()[0].position.x, 0.0f);
}

// The two sources are added and the sum is cut to full deflection: -0.5 from the finger and 1 from
// the key make 0.5, then 1 and 1 make 2, which reads as 1. The finger and the keys' own touch
// count as two.
TEST_F(InputTest, FingerAndKeysTogetherAddUpToFullDeflection) {
  input.begin_frame();
  input.touch_begin(1, {300, 400});
  input.touch_move(1, {300 - radius() / 2, 400});
  input.press_key(SDL_SCANCODE_RIGHT);
  EXPECT_NEAR(input.joystick().horizontal, 0.5f, 1e-5);
  EXPECT_EQ(input.touch_count(), 2);
  input.touch_move(1, {300 + radius(), 400});
  EXPECT_FLOAT_EQ(input.joystick().horizontal, 1.0f);
  input.touch_end(1, {300 + radius(), 400});
  EXPECT_FLOAT_EQ(input.joystick().horizontal, 1.0f) << "the key still holds it";
  EXPECT_TRUE(input.joystick().held);
}

TEST_F(InputTest, FingersAndMouseMapToViewPixelsUnderLetterboxing) {
  // Each bar is half of what the 16:9 view leaves over. 1600 x 1200 holds a 1600 x 900 view with
  // 150 above and below, so window y 150 is view y 0; 2000 x 720 leaves 360 at each side, so the
  // left edge is -360. A position on a bar is not clamped to the view.
  const struct {
    const char* what;
    Screen screen;
    float nx, ny;    // finger, 0..1 of the window
    float vx, vy;    // expected view pixel
  } cases[] = {
      {"exact fit", Screen::fit(1280, 720), 0.5f, 0.5f, 640, 360},
      {"bars above and below", Screen::fit(1600, 1200), 0.5f, 0.5f, 800, 450},
      {"top of the view under a bar", Screen::fit(1600, 1200), 0.25f, 150.0f / 1200.0f, 400, 0},
      {"bars left and right", Screen::fit(2000, 720), 0.0f, 1.0f, -360, 720},
      {"high-DPI, twice the pixels", Screen::fit(2560, 1600, 2.0f), 0.5f, 0.5f, 1280, 720},
  };
  for (const auto& c : cases) {
    Input in;
    in.set_screen(c.screen);
    in.handle_event(finger_event(SDL_FINGERDOWN, 42, c.nx, c.ny), c.screen);
    ASSERT_EQ(in.touches().size(), 1u) << c.what;
    EXPECT_NEAR(in.touches()[0].position.x, c.vx, 0.01) << c.what;
    EXPECT_NEAR(in.touches()[0].position.y, c.vy, 0.01) << c.what;
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::began) << c.what;

    // The mouse, in window coordinates, lands on the same view pixel.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.which = 0;
    // The mouse comes in window units, not pixels, so the pixel ratio is divided out: with 2560
    // pixels and a ratio of 2 the middle is 640, which the input must bring back to 1280. The cast
    // cuts off the fraction and one unit can span two pixels, hence the tolerance of 2 below.
    m.button.x = static_cast<int>(c.nx * static_cast<float>(c.screen.window_width) / c.screen.pixel_ratio);
    m.button.y = static_cast<int>(c.ny * static_cast<float>(c.screen.window_height) / c.screen.pixel_ratio);
    in.handle_event(m, c.screen);
    ASSERT_EQ(in.touches().size(), 2u) << c.what;
    EXPECT_EQ(in.touches()[1].id, Input::kMouseTouch);
    EXPECT_NEAR(in.touches()[1].position.x, c.vx, 2.0) << c.what;
    EXPECT_NEAR(in.touches()[1].position.y, c.vy, 2.0) << c.what;
  }
}

TEST_F(InputTest, FingerPhasesAndTheMouseThatSdlMakesFromFingers) {
  input.begin_frame();
  feed(finger_event(SDL_FINGERDOWN, 5, 0.8f, 0.5f));
  // 0.8 of 1280 is 1024 and half of 720 is 360, so this click sits exactly on the finger, as the
  // one SDL makes would.
  SDL_Event synthetic{};
  synthetic.type = SDL_MOUSEBUTTONDOWN;
  synthetic.button.button = SDL_BUTTON_LEFT;
  synthetic.button.which = SDL_TOUCH_MOUSEID;
  synthetic.button.x = 1024;
  synthetic.button.y = 360;
  feed(synthetic);
  ASSERT_EQ(input.touch_count(), 1) << "the finger counts once, not again as a mouse";

  input.begin_frame();
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::stationary);
  feed(finger_event(SDL_FINGERMOTION, 5, 0.85f, 0.5f));
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::moved);
  EXPECT_NEAR(input.touches()[0].delta.x, 0.05f * 1280.0f, 0.01);

  input.begin_frame();
  feed(finger_event(SDL_FINGERUP, 5, 0.85f, 0.5f));
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::ended);
  // An ended touch stays listed for the rest of its frame, so its phase can still be read, but it
  // is no longer counted.
  EXPECT_EQ(input.touch_count(), 0);
  input.begin_frame();
  EXPECT_TRUE(input.touches().empty());
}

TEST_F(InputTest, LosingFocusLetsEverythingGo) {
  input.begin_frame();
  input.press_key(SDL_SCANCODE_LCTRL);
  input.press_key(SDL_SCANCODE_RIGHT);
  input.touch_begin(1, {300, 300});
  // The presses must be a frame old, so that the edges checked below come from release_all()
  // alone.
  input.begin_frame();
  input.release_all();
  EXPECT_FALSE(input.key_held(SDL_SCANCODE_LCTRL));
  EXPECT_TRUE(input.key_up(SDL_SCANCODE_LCTRL));
  EXPECT_TRUE(input.action_up(Tag::of("fire")));
  EXPECT_FALSE(input.action_held(Tag::of("fire")));
  EXPECT_FALSE(input.joystick().held);
  EXPECT_EQ(input.touch_count(), 0);
}

TEST_F(InputTest, BindingsComeFromTheSettingsFileWithDefaultsForTheRest) {
  testing_support::TempDir dir;
  const std::string file = dir.path() + "/settings.toml";
  std::ofstream(file) << "[bindings]\n"
                         "fire = [\"Space\", \"pad:b\"]\n"
                         "pause = [\"Left Kontrol\", \"P\"]\n"
                         "bar = [\"pad:nonsense\"]\n";
  engine::Log log;
  engine::LogCapture capture(log);
  engine::Settings settings;
  ASSERT_TRUE(settings.open(file, &log));
  input.load_bindings(engine::read_bindings(settings, &log), &log);
  input.load_bindings(engine::read_bindings(settings, &log), &log);  // read twice: still one line per unknown name

  const Tag fire = Tag::of("fire"), pause = Tag::of("pause"), bar = Tag::of("bar");
  input.begin_frame();
  input.press_key(SDL_SCANCODE_SPACE);
  EXPECT_TRUE(input.action_down(fire));
  // Left Ctrl goes down before Space comes up: were it still bound, fire would stay held through
  // the change.
  input.press_key(SDL_SCANCODE_LCTRL);
  input.release_key(SDL_SCANCODE_SPACE);
  EXPECT_FALSE(input.action_held(fire)) << "the file's list replaces the default left Ctrl";
  input.press_key(SDL_SCANCODE_P);
  EXPECT_TRUE(input.action_down(pause));
  input.press_key(SDL_SCANCODE_LALT);
  EXPECT_FALSE(input.action_held(bar)) << "bar is written in the file, so its defaults are gone";

  int unknown = 0;
  for (const auto& e : capture.entries()) {
    if (e.level != engine::LogLevel::warning) continue;
    ++unknown;
    const bool key = e.message.find("unknown key \"Left Kontrol\"") != std::string::npos;
    const bool pad = e.message.find("unknown controller button \"pad:nonsense\"") != std::string::npos;
    EXPECT_TRUE(key || pad) << e.message;
    EXPECT_NE(e.message.find("settings.toml:"), std::string::npos) << "names the file and line: " << e.message;
  }
  EXPECT_EQ(unknown, 2);

  // Without a [bindings] table every default stands.
  std::ofstream(file, std::ios::trunc) << "[window]\nwidth = 800\n";
  ASSERT_TRUE(settings.open(file, &log));
  // The first input still holds the old file's bindings. The settings object is used again, so
  // this also checks that a second open() forgets the [bindings] read before.
  Input fresh;
  fresh.load_bindings(engine::read_bindings(settings, &log), &log);
  fresh.press_key(SDL_SCANCODE_LCTRL);
  fresh.press_key(SDL_SCANCODE_LALT);
  fresh.press_key(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(fresh.action_down(fire));
  EXPECT_TRUE(fresh.action_down(bar));
  EXPECT_TRUE(fresh.action_down(pause));
}

// Input takes its bindings as plain data, from whoever read them: an action listed loses its
// defaults, an empty list leaves it unbound, and an unknown name is warned about where it was written.
TEST_F(InputTest, BindingsAsPlainDataReplaceTheListedActionsOnly) {
  engine::Log log;
  engine::LogCapture capture(log);
  // The second string of each name says where it was written. It is carried along for the warning;
  // the test writes no such file.
  const engine::Bindings bindings{{"fire", {{"W", "keys.toml:2:9"}, {"Nokey", "keys.toml:2:14"}}}, {"bar", {}}};
  input.load_bindings(bindings, &log);

  const Tag fire = Tag::of("fire"), bar = Tag::of("bar"), pause = Tag::of("pause");
  input.begin_frame();
  input.press_key(SDL_SCANCODE_W);
  input.press_key(SDL_SCANCODE_LCTRL);
  input.press_key(SDL_SCANCODE_LALT);
  input.press_key(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(input.action_down(fire));
  input.release_key(SDL_SCANCODE_W);
  EXPECT_FALSE(input.action_held(fire)) << "left Ctrl was a default of the listed action";
  EXPECT_FALSE(input.action_held(bar)) << "an empty list unbinds";
  EXPECT_TRUE(input.action_down(pause)) << "an action not listed keeps its defaults";

  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_EQ(capture.entries()[0].message, "settings keys.toml:2:14: bindings.fire: unknown key \"Nokey\"");
}

// Reading [bindings] out of the settings file is the platform's part: values that are not names are
// reported there, with their place, and never reach the input.
TEST_F(InputTest, SettingsBindingsOfTheWrongShapeAreReportedWhereTheyAre) {
  testing_support::TempDir dir;
  const std::string file = dir.path() + "/settings.toml";
  // Three shapes of value: a number, which drops the whole entry; a list with one bad element,
  // which loses just that element; and a bare string, taken as a list of one.
  std::ofstream(file) << "[bindings]\n"
                         "fire = 3\n"
                         "bar = [\"X\", 4]\n"
                         "pause = \"P\"\n";
  engine::Log log;
  engine::LogCapture capture(log);
  engine::Settings settings;
  ASSERT_TRUE(settings.open(file, &log));
  const engine::Bindings b = engine::read_bindings(settings, &log);

  // An action missing from the result keeps its defaults, while one with an empty list would lose
  // them, so fire has to be absent and not merely empty.
  ASSERT_EQ(b.size(), 2u) << "fire is not a list: it keeps its defaults";
  EXPECT_EQ(b[0].action, "bar");
  ASSERT_EQ(b[0].names.size(), 1u);
  EXPECT_EQ(b[0].names[0].name, "X");
  EXPECT_NE(b[0].names[0].where.find("settings.toml:3:"), std::string::npos) << b[0].names[0].where;
  EXPECT_EQ(b[1].action, "pause");
  ASSERT_EQ(b[1].names.size(), 1u);
  EXPECT_EQ(b[1].names[0].name, "P");

  std::vector<std::string> warnings;
  for (const auto& e : capture.entries())
    if (e.level == engine::LogLevel::warning) warnings.push_back(e.message);
  ASSERT_EQ(warnings.size(), 2u);
  const auto said = [&](const std::string& what) {
    return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.find(what) != w.npos; });
  };
  EXPECT_TRUE(said("settings.toml:2:8: bindings.fire should be a list of key and button names"));
  EXPECT_TRUE(said("settings.toml:3:13: bindings.bar: expected a key or button name in quotes"));
}

// A virtual game controller as SDL makes one: real device, axis and button events.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion leaves SetUp() at once. The test body is then not run, but
    // TearDown() still is, so device and joystick start with values that say nothing was opened.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
    // The device gets as many axes and buttons as SDL's controller layout, so the SDL_CONTROLLER_
    // constants serve directly as its axis and button numbers.
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
    // This handle is the test's own, for moving the device. The input opens the controller for
    // itself when pump() hands it the event for the new device.
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    pump();
  }
  // A test that unplugs the controller resets both members, so nothing is closed or detached
  // twice. The pump comes before SDL shuts down, so that the input hears of the removal while the
  // subsystem is still up.
  void TearDown() override {
    if (joystick) SDL_JoystickClose(joystick);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    pump();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  }
  // Values set on the virtual device turn into events during the updates, and the loop hands them
  // on until the queue is empty. There is no begin_frame() here, so several pumps can fall in one
  // frame.
  void pump() {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.handle_event(e, input.screen());
  }
  void stick(float x, float y) {
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y * 32767));
    pump();
  }

  Input input;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(ControllerTest, LeftStickDrivesTheJoystickPastItsDeadZone) {
  ASSERT_EQ(input.controller_count(), 1) << "opened when it was plugged in";
  // The -0.5 case shows the rescaling: the travel past the dead zone is divided by the travel that
  // remains, so the value starts from 0 at the edge of the zone and still reaches 1 at the rim.
  const struct {
    float x, y;  // raw, SDL's y down
    float h, v;
  } cases[] = {
      {1.0f, 0.0f, 1.0f, 0.0f},
      {0.0f, -1.0f, 0.0f, 1.0f},
      {0.1f, 0.1f, 0.0f, 0.0f},  // a worn stick at rest
      {-0.5f, 0.0f, -(0.5f - Input::kStickDeadZone) / (1 - Input::kStickDeadZone), 0.0f},
  };
  for (const auto& c : cases) {
    input.begin_frame();
    stick(c.x, c.y);
    EXPECT_NEAR(input.joystick().horizontal, c.h, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(input.joystick().vertical, c.v, 1e-3) << c.x << "," << c.y;
    EXPECT_EQ(input.touch_count(), c.h != 0 || c.v != 0 ? 1 : 0);
  }
}

TEST_F(ControllerTest, ButtonsPressActionsAndUnpluggingReleasesThem) {
  const Tag fire = Tag::of("fire");
  input.begin_frame();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  pump();
  EXPECT_TRUE(input.action_down(fire));
  EXPECT_TRUE(input.action_held(fire));
  stick(1.0f, 0.0f);
  EXPECT_TRUE(input.joystick().held);

  input.begin_frame();
  // The button and the stick are still pushed when the device goes, and the test sends no release
  // for them: the input has to let go on the removal alone.
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(device);
  device = -1;
  pump();
  EXPECT_EQ(input.controller_count(), 0);
  EXPECT_FALSE(input.action_held(fire));
  EXPECT_TRUE(input.action_up(fire));
  EXPECT_FALSE(input.joystick().held);
}

TEST_F(ControllerTest, TheStickPushedOverStepsMenusOnceAndLetsGoNearTheCentre) {
  const Tag down = Tag::of("ui_down"), right = Tag::of("ui_right");
  input.begin_frame();
  stick(0.0f, 1.0f);  // SDL's y is down
  EXPECT_TRUE(input.action_down(down));
  EXPECT_TRUE(input.keys_in_use());
  input.begin_frame();
  // A small wobble, still far over on the same axis, must not let go and press again.
  stick(0.1f, 0.9f);
  EXPECT_FALSE(input.action_down(down)) << "still held: no second step";
  EXPECT_TRUE(input.action_held(down));
  input.begin_frame();
  stick(0.0f, 0.0f);
  EXPECT_TRUE(input.action_up(down));
  input.begin_frame();
  stick(1.0f, 0.0f);
  EXPECT_TRUE(input.action_down(right));
  input.begin_frame();
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(device);
  device = -1;
  pump();
  EXPECT_FALSE(input.action_held(right)) << "unplugged, the stick lets go";
}

}  // namespace
