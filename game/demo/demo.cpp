/*
 * Runs a small scene that plays by itself: a ship weaves, accepts joystick pushes and fires on a
 * timer, while a label shows the clock and a panel pauses or quits. DemoShot reacts only to
 * objects tagged Stone, flashing their DemoSpin before it destroys itself. Pausing works through
 * the engine's time scale, so motion built on time().delta() stops while frame and GUI hooks go
 * on.
 */
#include "game/demo/demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/render/ui.h"

namespace game {

namespace {
// Made on the first call and kept, so contacts compare tags without building one each time.
const engine::Tag& stone_tag() {
  static const engine::Tag t = engine::Tag::of("Stone");
  return t;
}
const engine::Tag& pause_action() {
  static const engine::Tag t = engine::Tag::of("pause");
  return t;
}
}  // namespace

// --- DemoShip ------------------------------------------------------------------------------------

void DemoShip::start() {
  const engine::vec3 p = object().position();
  home_ = {p.x, p.y};
  // Fire uses the template unchecked, so it is scheduled only when there is one.
  if (Shot) schedule_repeating("Fire", fire_interval, fire_interval);
}

void DemoShip::update() {
  const float dt = time().delta();
  // The climb below also divides by dt.
  if (dt <= 0.0f) return;  // paused: hold the pose
  float jx = 0.0f, jy = 0.0f;
  if (const auto* stick = engine().find_object_of_type<engine::FloatingJoystick>()) {
    jx = stick->horizontal();
    jy = stick->vertical();
  }
  const engine::vec2 before = push_;
  push_ += engine::vec2(jx, jy) * (speed * dt);
  const float t = static_cast<float>(time().time());
  const float weave = weave_amplitude * std::sin(weave_speed * t);
  // Stay inside the play area, weave included.
  engine::vec2 pos = home_ + push_ + engine::vec2(0.0f, weave);
  pos = glm::clamp(pos, min_pos, max_pos);
  // Takes the push back from the clamped position, so that leaning on the edge stores nothing the
  // stick must first undo. With home 0, weave 0.5, a push of 5 and a top of 4, the push becomes
  // 3.5.
  push_ = pos - home_ - engine::vec2(0.0f, weave);

  // The bank follows the climb: the weave's own rate plus what the joystick added this frame.
  const float climb = weave_amplitude * weave_speed * std::cos(weave_speed * t) + (push_.y - before.y) / dt;
  const float steepest = weave_amplitude * weave_speed + speed;
  // Doubling the ratio gives the full bank at half the steepest climb: with steepest 8, a climb of
  // 4 already tilts by -bank.
  const float tilt = -bank * std::clamp(climb / steepest * 2.0f, -1.0f, 1.0f);
  const engine::vec3 z = object().position();
  object().set_position({pos.x, pos.y, z.z});
  object().set_euler_angles({tilt, 0.0f, 0.0f});
}

void DemoShip::Fire() {
  // A little scatter, so near misses happen and every seed plays a slightly different demo.
  const float scatter = random().range_float(-spread, spread);
  const engine::vec3 nose = object().position() + engine::vec3(1.8f, scatter, 0.0f);
  engine().instantiate(*Shot.get(), nose);
  if (shot_sound) {
    if (auto* source = object().get_component<engine::AudioSource>()) source->play_one_shot(shot_sound, 0.6f);
  }
}

// --- DemoSpin ------------------------------------------------------------------------------------

void DemoSpin::start() { home_y_ = object().position().y; }

void DemoSpin::update() {
  const float dt = time().delta();
  object().rotate(spin * dt, engine::Space::world);
  if (bob != 0.0f) {
    engine::vec3 p = object().position();
    // Height is worked out from the starting height each frame instead of being added up, so the
    // bobbing can't drift. A bob of 0 leaves the position untouched.
    p.y = home_y_ + bob * std::sin(bob_speed * static_cast<float>(time().time()));
    object().set_position(p);
  }
}

void DemoSpin::flash() {
  object().material = 1;
  // A new hit restarts the flash: hits at 0 and 0.05 s keep it lit until 0.13 s, where the first
  // timer would have ended it at 0.08 s.
  cancel("Unflash");
  schedule("Unflash", 0.08);
}

void DemoSpin::Unflash() { object().material = 0; }

// --- DemoShot ------------------------------------------------------------------------------------

void DemoShot::start() { engine().destroy(object(), lifetime); }

void DemoShot::update() { object().translate(velocity * time().delta(), engine::Space::world); }

void DemoShot::on_trigger_begin(const engine::Contact& contact) {
  // spent_ lets only the first stone count, so a shot touching two at once gives one set of sparks
  // and one flash. The tag comes with the contact, so this test does not need contact.other, which
  // may be null below.
  if (spent_ || contact.other_tag != stone_tag()) return;
  spent_ = true;
  if (Sparks) engine().instantiate(*Sparks.get(), object().position());
  if (hit_sound) engine::AudioSource::play_clip_at_point(engine(), hit_sound, object().position(), 0.7f);
  if (contact.other) {
    if (auto* spin = contact.other->get_component<DemoSpin>()) spin->flash();
  }
  engine().destroy(object());
}

void DemoLifetime::start() { engine().destroy(object(), seconds); }

// --- DemoClock -----------------------------------------------------------------------------------

void DemoClock::update() {
  auto* label = object().get_component<engine::UiLabel>();
  if (!label) return;
  char text[64];
  // snprintf cuts off text too long for the buffer, and the cast makes the counter match %llu.
  std::snprintf(text, sizeof text, "frame %llu   %.2f s", static_cast<unsigned long long>(time().frame_count()),
                time().time());
  label->set_text(text);
}

// --- DemoPanel -----------------------------------------------------------------------------------

void DemoPanel::update() {
  // Frame hooks run at time scale 0 too (with no time passing), so the key also un-pauses.
  if (const auto* in = engine().service<engine::Input>(); in && in->action_down(pause_action())) toggle_pause();
}

// The key and the button both come through here, so paused_, the time scale and the audio change
// together. Resuming sets the scale to 1, whatever it was before the pause.
void DemoPanel::toggle_pause() {
  paused_ = !paused_;
  engine().time().set_time_scale(paused_ ? 0.0f : 1.0f);
  if (auto* audio = engine().service<engine::Audio>()) audio->set_paused(paused_);
  log().info(paused_ ? "Demo paused" : "Demo resumed");
}

// Sizes are given for a view 720 high and scaled by height, while x is measured from the right
// edge. At 1280 by 720 the box starts at (976, 96) and the buttons at (1006, 166) and (1006, 238).
DemoPanel::Layout DemoPanel::layout(int width, int height) {
  const float k = static_cast<float>(height) / 720.0f;
  const float w = 280.0f * k, h = 230.0f * k;
  const float x = static_cast<float>(width) - w - 24.0f * k, y = 96.0f * k;
  const float bw = 220.0f * k, bh = 56.0f * k, bx = x + (w - bw) * 0.5f;
  return {{x, y, w, h}, {bx, y + 70.0f * k, bw, bh}, {bx, y + 70.0f * k + bh + 16.0f * k, bw, bh}};
}

void DemoPanel::on_gui() {
  auto* gui = engine().service<engine::Gui>();
  if (!gui) return;
  gui->set_skin(skin);
  const float k = static_cast<float>(gui->screen_height()) / 720.0f;
  // Font sizes go into the current skin after set_skin and on every call, with the layout's scale,
  // so the text follows a change of window height.
  gui->skin().box.font_size = static_cast<int>(34.0f * k);
  gui->skin().button.font_size = static_cast<int>(28.0f * k);
  const Layout l = layout(gui->screen_width(), gui->screen_height());
  gui->box(l.box, "Demo");
  if (gui->button(l.pause, paused_ ? "Resume" : "Pause")) toggle_pause();
  if (gui->button(l.quit, "Quit")) {
    log().info("Demo quit");
    engine().quit();
  }
}

void register_demo(engine::BehaviourRegistry& registry) {
  registry.add<DemoShip>("DemoShip");
  registry.add<DemoSpin>("DemoSpin");
  registry.add<DemoShot>("DemoShot");
  registry.add<DemoLifetime>("DemoLifetime");
  registry.add<DemoClock>("DemoClock");
  registry.add<DemoPanel>("DemoPanel");
}

}  // namespace game
