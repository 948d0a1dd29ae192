#pragma once
// The player's ship. Each frame it turns the joystick into a small move inside the play area, banks
// its craft towards the climb, the dive or level flight, and fires through its weapon selector while
// fire is held (or automatic fire is on). It owns the player's side of the power-up bar: capsules
// move the highlight, the bar button spends it. Any contact but a capsule, an option or its own shot
// destroys it, unless the shield or the invulnerability after a respawn or a boss kill holds.
//
// Its class-level fields are the power-up and weapon state shared with the menu, the weapons and the
// in-game controller; they outlive the scene, and the store hands them from one scene load to the
// next.

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/template.h"
#include "game/play/scene_ref.h"
#include "game/state/run_state.h"

namespace engine {
class FloatingJoystick;
}

namespace game {

class GameUI;
class WeaponController1;

class PlayerController1 : public engine::Behaviour {
 public:
  // The class-level state shared with other scenes and subsystems; it lives in the run state.
  static constexpr int& bounce_cnt = run_state.ship.bounce_cnt;
  static constexpr int& magicb_cnt = run_state.ship.magicb_cnt;
  static constexpr int& speed_cnt = run_state.ship.speed_cnt;
  static constexpr int& is_auto_shoot = run_state.ship.is_auto_shoot;
  static constexpr bool& isdouble = run_state.ship.isdouble;
  static constexpr bool& islaser = run_state.ship.islaser;
  static constexpr bool& ismissile = run_state.ship.ismissile;
  static constexpr int& double_type = run_state.ship.double_type;
  static constexpr int& laser_type = run_state.ship.laser_type;
  static constexpr int& missile_type = run_state.ship.missile_type;

  // The bar's slots.
  static constexpr int kSpeedUp = 1, kMissile = 2, kDouble = 3, kLaser = 4, kOption = 5, kShield = 6;
  // The play area the ship is held in (tested before each move, so one step may pass it).
  static constexpr float kTop = 10.0f, kBottom = -7.5f, kRight = 13.5f, kLeft = -14.5f;
  // The craft's bank about x while climbing, diving and flying level, degrees.
  static constexpr float kBankClimb = -20.0f, kBankDive = -120.0f, kBankLevel = -60.0f;
  static constexpr double kShieldTime = 16.0, kUnbeatableTime = 5.0, kHitAgainTime = 1.5;

  engine::PartRef craft;           // the banking model
  engine::PartRef Shield_Dead;     // shown while invulnerable
  engine::PartRef Shield_Bounces;  // shown while the shield is up
  float speed_forware = 6.0f;      // world units per second at full deflection
  float speed_rotation = 20.0f;    // banking rate factor, per second
  SceneRef floatJoystick;          // the scene's joystick object; the first one found when unnamed
  engine::SoundRef sound_bounce;
  engine::SoundRef sound_speedup, sound_missile, sound_double, sound_laser, sound_option, sound_shield;
  engine::TemplateRef DeadEffect;  // the explosion where the ship is destroyed

  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<WeaponController1> weapon;
  engine::Ref<GameUI> gameui;
  float dy = 0.0f, dx = 0.0f;
  bool but_onfire = false;  // fire held: the fire button and the fire keys share it; options read it
  bool unbeatable = false;
  bool just_dead = false;
  bool is_shield = false;
  float joyPostionX = 0.0f, joyPostionY = 0.0f;

  static void describe(engine::Describe<PlayerController1>& d);
  void start() override;
  void update() override;
  void on_enable() override;
  void on_disable() override;
  void on_trigger_begin(const engine::Contact& c) override { contact(c); }
  void on_collision_begin(const engine::Contact& c) override { contact(c); }

  void Initial_Player();
  void reload_Weapons();
  void MobileController();
  // The on-screen buttons.
  void But_Fire_Dn() { but_onfire = true; }
  void But_Fire_Up() { but_onfire = false; }
  void But_Bounces();
  // Joystick events, for a scene that binds them; each frame reads the axes afresh anyway.
  void On_JoystickMove(engine::vec2 move);
  void On_JoystickMoveEnd();

  // Capsules.
  void Bounce_Add1();
  void Bounce_AddAll();

  // Hits and protections.
  void Player_Hit(const std::string& tagname);
  void Player_ReBurn();
  void Boss_already_dead();
  void Release_Unbeatable();
  void Release_HitAgain();
  void Release_Shield();

 private:
  void contact(const engine::Contact& c);
  void play(engine::SoundRef clip);
  void clear_bar();
  void show(engine::ObjectHandle part, bool visible);
  engine::FloatingJoystick* joystick() const;
  // The ship's screen calls, skipped when the scene has no controller (a bare test).
  void Show_Text(int slot, bool visible);
  void Show_Bounce(int slot);
  void Enable_MagicBall(int n);

  engine::Ref<engine::FloatingJoystick> joystick_;
  // The parts, as handles from the start on.
  engine::ObjectHandle craft_, shield_dead_, shield_bounces_;
};

}  // namespace game
