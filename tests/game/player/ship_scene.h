#pragma once
// The play tests' game scene with a ship in it: a small ship template with a craft to bank, the two
// shield visuals, one gun that leaves a still shot per trigger pull and a marker explosion, plus the
// joystick it reads. Sounds are recorded, the shared power-up state starts from nothing.

#include <memory>
#include <string>

#include "engine/input/joystick.h"
#include "game/play/play_scene.h"
#include "game/player/player_controller1.h"
#include "game/player/player_controller2.h"

namespace ship_testing {

using Ship = game::PlayerController1;
using engine::vec3;

constexpr const char* kShipTemplates = R"(
[T_Ship]
tag = "Player"
colliders = [{ box = [1.0, 0.5] }]
[T_Ship.PlayerController1]
craft = "craft"
Shield_Dead = "halo"
Shield_Bounces = "bubble"
sound_bounce = "s_bounce"
sound_speedup = "s_speedup"
sound_missile = "s_missile"
sound_double = "s_double"
sound_laser = "s_laser"
sound_option = "s_option"
sound_shield = "s_shield"
DeadEffect = "T_Boom"
[T_Ship.AudioSource]
[T_Ship.WeaponController1]
WeaponLists = ["main"]
[T_Ship.parts.craft]
rotation = [-60, 0, -90]
[T_Ship.parts.halo]
[T_Ship.parts.bubble]
[T_Ship.parts.main.WeaponLauncher1]
NormalGun = "T_Shot"
InfinityAmmo = true
Spread = 0.0

[T_Shot]
tag = "Bullet"

[T_Boom]
tag = "Particle"

[T_Joystick.FloatingJoystick]

[T_Capsule]
tag = "Bounce"
colliders = [{ circle = 0.5 }]
[T_Capsule.BounceMove]

[T_CapsuleFull]
tag = "Bounce"
colliders = [{ circle = 0.5 }]
[T_CapsuleFull.BounceMove]
full_power = true

[T_CapsuleStill]
tag = "Bounce"
colliders = [{ circle = 0.5 }]
[T_CapsuleStill.BounceMove]
dont_move = true
)";

class ShipScene : public play_testing::PlayScene {
 protected:
  void SetUp() override {
    PlayScene::SetUp();
    capture = std::make_unique<engine::LogCapture>(e.log());
    reset_statics();
    audio.record = true;
    e.templates().load_templates_text(kShipTemplates, "ship_test.toml", e.registry());
    e.templates().resolve();
  }
  void TearDown() override { reset_statics(); }

  static void reset_statics() { game::run_state.reset(); }

  // The scene, then the joystick and the ship at `at`, and one frame so the ship has started.
  Ship& start_ship(vec3 at = vec3(0.0f)) {
    start_scene();
    e.instantiate("T_Joystick", vec3(0.0f));
    ship_handle = e.instantiate("T_Ship", at).handle();
    frame();
    return ship();
  }
  Ship& ship() const { return *e.get(ship_handle)->get_component<Ship>(); }
  engine::GameObject& ship_object() const { return *e.get(ship_handle); }
  engine::GameObject& part(const char* name) const { return *ship_object().find_child(name); }

  // The slot the bar highlights, 0 for none (read from the HUD's slot images).
  int lit_slot() const {
    int lit = 0;
    for (int n = 1; n <= 6; ++n) {
      if (object("Bounce_B" + std::to_string(n)).get_component<engine::UiImage>()->sprite.name() == "lit") {
        EXPECT_EQ(lit, 0) << "two slots lit";
        lit = n;
      }
    }
    return lit;
  }
  std::string caption(int slot) const { return label("Bounce_B" + std::to_string(slot)).text; }
  bool option_shown(int n) const { return object("MagicBall" + std::to_string(n)).active_self(); }

  int played(const std::string& sound) const {
    int n = 0;
    for (const engine::SoundRef& s : audio.played) n += s.name() == sound ? 1 : 0;
    return n;
  }
  int count(const std::string& templ) const {
    int n = 0;
    for (engine::GameObject* o : e.objects()) {
      if (o->source_template() && o->source_template()->name == templ && !o->destroy_pending()) ++n;
    }
    return n;
  }

  // Holds a key from the next frame on, or lets it go.
  void press(engine::Key k) {
    next_input = [this, k] { input.press_key(k); };
    frame();
  }
  void release(engine::Key k) {
    next_input = [this, k] { input.release_key(k); };
    frame();
  }

  // A still object with a tag and a solid circle collider, as an enemy, a shot or the ground.
  engine::GameObject& thing(const std::string& tag, vec3 at, float radius = 0.5f) {
    engine::GameObject& o = e.create_object(tag);
    o.set_tag(tag);
    o.set_position(at);
    engine::ColliderDesc d;
    d.radius = radius;
    o.add_collider(d);
    return o;
  }

  bool capture_has(const std::string& line) const { return capture->contains(line); }

  engine::ObjectHandle ship_handle;
  std::unique_ptr<engine::LogCapture> capture;
};

}  // namespace ship_testing
