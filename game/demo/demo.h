#pragma once
// The demo scene ("Demo", `zonefall --demo`): a ship weaving and banking through a star field,
// firing glowing shots at a spinning rock while a saucer turns about its axis; sparks where shots
// land, a title and a clock in the UI layer, a small GUI dialog that pauses or quits, and the
// floating joystick steering the ship. It shows every drawing and input path at once, so a
// glance (or a screenshot test) tells whether they all work.

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/render/gui.h"

namespace game {

// The ship: weaves on its own, the joystick (touch, keys, pad) pushes it around the play area, and
// it banks about its length with its climb or dive. Fires `Shot` every `fire_interval`.
class DemoShip : public engine::Behaviour {
 public:
  float weave_amplitude = 2.5f;  // world units up and down
  float weave_speed = 1.2f;      // radians per second
  float speed = 9.0f;            // joystick push at full deflection, units per second
  float bank = 30.0f;            // degrees at the steepest climb or dive
  engine::TemplateRef Shot;
  float fire_interval = 0.35f;
  float spread = 0.25f;  // shots leave up to this far above or below the nose
  engine::SoundRef shot_sound;
  engine::vec2 min_pos{-14.5f, -7.5f};
  engine::vec2 max_pos{13.5f, 10.0f};

  static void describe(engine::Describe<DemoShip>& d) {
    d.field("weave_amplitude", &DemoShip::weave_amplitude);
    d.field("weave_speed", &DemoShip::weave_speed);
    d.field("speed", &DemoShip::speed);
    d.field("bank", &DemoShip::bank);
    d.field("Shot", &DemoShip::Shot);
    d.field("fire_interval", &DemoShip::fire_interval);
    d.field("spread", &DemoShip::spread);
    d.field("shot_sound", &DemoShip::shot_sound);
    d.field("min_pos", &DemoShip::min_pos);
    d.field("max_pos", &DemoShip::max_pos);
    d.method("Fire", &DemoShip::Fire);
  }
  void start() override;
  void update() override;
  void Fire();

 private:
  engine::vec2 home_{0.0f};
  engine::vec2 push_{0.0f};  // where the joystick has moved the ship from its home
};

// Turns its object at a steady rate (degrees per second about x, y and z) and bobs it; a hit
// flashes it in its second material.
class DemoSpin : public engine::Behaviour {
 public:
  engine::vec3 spin{0.0f, 90.0f, 0.0f};
  float bob = 0.0f;        // world units
  float bob_speed = 1.0f;  // radians per second

  static void describe(engine::Describe<DemoSpin>& d) {
    d.field("spin", &DemoSpin::spin);
    d.field("bob", &DemoSpin::bob);
    d.field("bob_speed", &DemoSpin::bob_speed);
    d.method("Unflash", &DemoSpin::Unflash);
  }
  void start() override;
  void update() override;
  void flash();
  void Unflash();

 private:
  float home_y_ = 0.0f;
};

// A shot flying straight on; on touching stone it leaves `Sparks`, flashes what it hit and goes.
class DemoShot : public engine::Behaviour {
 public:
  engine::vec3 velocity{24.0f, 0.0f, 0.0f};
  float lifetime = 2.0f;
  engine::TemplateRef Sparks;
  engine::SoundRef hit_sound;

  static void describe(engine::Describe<DemoShot>& d) {
    d.field("velocity", &DemoShot::velocity);
    d.field("lifetime", &DemoShot::lifetime);
    d.field("Sparks", &DemoShot::Sparks);
    d.field("hit_sound", &DemoShot::hit_sound);
  }
  void start() override;
  void update() override;
  void on_trigger_begin(const engine::Contact& contact) override;

 private:
  bool spent_ = false;
};

// Removes its object after `seconds` (spark bursts).
class DemoLifetime : public engine::Behaviour {
 public:
  float seconds = 1.0f;
  static void describe(engine::Describe<DemoLifetime>& d) { d.field("seconds", &DemoLifetime::seconds); }
  void start() override;
};

// Keeps the UiLabel on its object showing the frame count and the game clock.
class DemoClock : public engine::Behaviour {
 public:
  static void describe(engine::Describe<DemoClock>&) {}
  void update() override;
};

// The dialog drawn in the GUI pass: a box titled "Demo" with "Pause" (which becomes "Resume" while
// paused) and "Quit". The pause action (Escape, a pad's start) toggles pause too.
class DemoPanel : public engine::Behaviour {
 public:
  engine::SkinRef skin;  // none: the GUI's default look

  static void describe(engine::Describe<DemoPanel>& d) { d.field("skin", &DemoPanel::skin); }
  void update() override;
  void on_gui() override;
  void toggle_pause();
  bool paused() const { return paused_; }

  // The dialog's rectangles for a view of `width` x `height` pixels (laid out for 720 high).
  struct Layout {
    engine::Rect box, pause, quit;
  };
  static Layout layout(int width, int height);

 private:
  bool paused_ = false;
};

void register_demo(engine::BehaviourRegistry& registry);

}  // namespace game
