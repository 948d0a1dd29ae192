#include "game/player/player_controller1.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/platform/key_store.h"
#include "game/play/game_ui.h"
#include "game/state/launch.h"
#include "game/state/persisted_keys.h"
#include "game/state/tags.h"
#include "game/weapons/weapon_controller1.h"

namespace game {

namespace {

std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

void PlayerController1::describe(engine::Describe<PlayerController1>& d) {
  d.field("craft", &PlayerController1::craft)
      .field("Shield_Dead", &PlayerController1::Shield_Dead)
      .field("Shield_Bounces", &PlayerController1::Shield_Bounces)
      .field("speed_forware", &PlayerController1::speed_forware)
      .field("speed_rotation", &PlayerController1::speed_rotation)
      .field("floatJoystick", &PlayerController1::floatJoystick)
      .field("sound_bounce", &PlayerController1::sound_bounce)
      .field("sound_speedup", &PlayerController1::sound_speedup)
      .field("sound_missile", &PlayerController1::sound_missile)
      .field("sound_double", &PlayerController1::sound_double)
      .field("sound_laser", &PlayerController1::sound_laser)
      .field("sound_option", &PlayerController1::sound_option)
      .field("sound_shield", &PlayerController1::sound_shield)
      .field("DeadEffect", &PlayerController1::DeadEffect);
  // The on-screen buttons and the in-game controller call these by name; the releases are scheduled.
  d.method("But_Fire_Dn", &PlayerController1::But_Fire_Dn)
      .method("But_Fire_Up", &PlayerController1::But_Fire_Up)
      .method("But_Bounces", &PlayerController1::But_Bounces)
      .method("Player_ReBurn", &PlayerController1::Player_ReBurn)
      .method("Boss_already_dead", &PlayerController1::Boss_already_dead)
      .method("Release_Unbeatable", &PlayerController1::Release_Unbeatable)
      .method("Release_HitAgain", &PlayerController1::Release_HitAgain)
      .method("Release_Shield", &PlayerController1::Release_Shield)
      .method("On_JoystickMoveEnd", &PlayerController1::On_JoystickMoveEnd);
}

void PlayerController1::on_enable() { log().info("PlayerController1 enabled"); }
void PlayerController1::on_disable() { log().info("PlayerController1 disabled"); }

void PlayerController1::start() {
  engine::Engine& e = engine();
  audioSource = object().get_component<engine::AudioSource>();
  weapon = object().get_component<WeaponController1>();
  gameui = e.find_object_of_type<GameUI>();
  engine::GameObject* stick = floatJoystick.resolve(e, type().name(), "floatJoystick");
  joystick_ =
      stick ? stick->get_component<engine::FloatingJoystick>() : e.find_object_of_type<engine::FloatingJoystick>();
  craft_ = handle_of(craft);
  shield_dead_ = handle_of(Shield_Dead);
  shield_bounces_ = handle_of(Shield_Bounces);
  but_onfire = false;
  bounce_cnt = 0;
  magicb_cnt = 0;
  Initial_Player();
}

engine::FloatingJoystick* PlayerController1::joystick() const { return joystick_.get(); }

void PlayerController1::Initial_Player() {
  unbeatable = false;
  is_shield = false;
  reload_Weapons();
  // Whatever the menu stored, play always flies the third missile.
  missile_type = 3;
  just_dead = false;
  Show_Text(kSpeedUp, true);  // shown at every start, even when no more speed-ups are taken
  Show_Text(kMissile, !ismissile);
  Show_Text(kDouble, !isdouble);
  Show_Text(kLaser, !islaser);
  Show_Text(kShield, true);
  Show_Bounce(bounce_cnt);
  for (int n = magicb_cnt; n >= 1; --n) Enable_MagicBall(n);
  Show_Text(kOption, magicb_cnt < 4);
  show(shield_dead_, false);
  show(shield_bounces_, false);
}

void PlayerController1::reload_Weapons() { state::read_ship_powerups(engine().store()); }

void PlayerController1::MobileController() {
  int touching = 0;
  if (const engine::Input* input = engine().service<engine::Input>()) touching = input->touch_count();
  if (touching == 0) {
    // A stale axis with no finger down moves nothing.
    dx = dy = 0.0f;
    return;
  }
  const float step = time().delta();
  dy = joyPostionY * step * speed_forware;
  dx = joyPostionX * step * speed_forware;
}

void PlayerController1::update() {
  // 1. The axes of this frame.
  if (const engine::FloatingJoystick* stick = joystick()) {
    joyPostionX = stick->horizontal();
    joyPostionY = stick->vertical();
  } else {
    joyPostionX = joyPostionY = 0.0f;
  }
  // 2.
  MobileController();
  // 3. The fire and bar keys (left Control and left Alt, and whatever else the player bound to them).
  if (const engine::Input* input = engine().service<engine::Input>()) {
    const GameTags& tags = GameTags::get();
    if (input->action_down(tags.fire)) but_onfire = true;
    if (input->action_up(tags.fire)) but_onfire = false;
    if (input->action_down(tags.bar)) But_Bounces();
  }
  // 4. Vertical limit and bank, both decided on the wanted move.
  engine::GameObject& ship = object();
  const engine::vec3 at = ship.position();
  float bank = kBankLevel;
  if (dy > 0.0f) {
    if (at.y > kTop) dy = 0.0f;
    bank = kBankClimb;  // pressed against the top, the ship keeps climbing in its bank
  } else if (dy < 0.0f) {
    if (at.y < kBottom) dy = 0.0f;
    bank = kBankDive;
  }
  if (engine::GameObject* model = engine().get(craft_)) {
    const engine::quat target = engine::euler(bank, 0.0f, -90.0f);
    model->set_rotation(engine::slerp(model->rotation(), target, speed_rotation * time().delta()));
  }
  // 5. Horizontal limit, on the position before the move.
  if (dx > 0.0f && at.x > kRight) dx = 0.0f;
  if (dx < 0.0f && at.x < kLeft) dx = 0.0f;
  // 6.
  ship.translate(engine::vec3(dx, dy, 0.0f), engine::Space::self);
  // 7. Every such frame asks; the launchers' own gates decide whether a shot leaves.
  if (is_auto_shoot == 1 || but_onfire) {
    if (WeaponController1* w = weapon.get()) w->LaunchWeapon();
  }
}

void PlayerController1::On_JoystickMove(engine::vec2 move) {
  joyPostionX = move.x;
  joyPostionY = move.y;
  log().info("JoystickMove:" + number(move.x));
}

void PlayerController1::On_JoystickMoveEnd() { joyPostionX = joyPostionY = 0.0f; }

// --- the power-up bar --------------------------------------------------------------------------

void PlayerController1::Bounce_Add1() {
  bounce_cnt += 1;
  if (bounce_cnt >= 7) bounce_cnt = 1;  // after SHIELD the highlight comes round to SPEEDUP
  play(sound_bounce);
  Show_Bounce(bounce_cnt);
  log().info("capsule: bar at " + std::to_string(bounce_cnt));
}

void PlayerController1::Bounce_AddAll() {
  magicb_cnt = 4;
  ismissile = true;
  for (int n = 1; n <= 4; ++n) Enable_MagicBall(n);
  log().info("Bounce_AddAll");
  play(sound_bounce);
  Show_Bounce(bounce_cnt);
  Show_Text(kMissile, false);
  Show_Text(kOption, false);
}

void PlayerController1::clear_bar() {
  // Every accepted spending clears the bar, so this is where the spending is told.
  static constexpr const char* kSlots[] = {"", "SPEEDUP", "MISSILE", "DOUBLE", "LASER", "OPTION", "SHIELD"};
  if (bounce_cnt >= 1 && bounce_cnt <= 6) log().info(std::string("power-up: ") + kSlots[bounce_cnt]);
  bounce_cnt = 0;
  Show_Bounce(0);
}

void PlayerController1::But_Bounces() {
  // A slot that cannot be spent keeps its highlight and plays nothing.
  switch (bounce_cnt) {
    case kSpeedUp:
      if (speed_cnt > 7) return;
      play(sound_speedup);
      speed_cnt += 1;
      if (speed_cnt >= 7) Show_Text(kSpeedUp, false);
      speed_forware += 1.5f;
      log().info("speed_forware:" + number(speed_forware));
      clear_bar();
      return;
    case kMissile:
      if (ismissile) return;
      play(sound_missile);
      ismissile = true;
      clear_bar();
      Show_Text(kMissile, false);
      return;
    case kDouble:
      if (isdouble) return;
      play(sound_double);
      isdouble = true;
      islaser = false;  // the double shot and the laser exclude each other
      clear_bar();
      Show_Text(kDouble, false);
      Show_Text(kLaser, true);
      return;
    case kLaser:
      if (islaser) return;
      play(sound_laser);
      isdouble = false;
      islaser = true;
      clear_bar();
      Show_Text(kDouble, true);
      Show_Text(kLaser, false);
      return;
    case kOption:
      if (magicb_cnt > 3) return;
      play(sound_option);
      magicb_cnt += 1;
      Enable_MagicBall(magicb_cnt);
      clear_bar();
      if (magicb_cnt >= 4) Show_Text(kOption, false);
      return;
    case kShield:
      play(sound_shield);
      clear_bar();
      is_shield = true;
      show(shield_bounces_, true);
      Show_Text(kShield, false);
      // A second shield does not extend the first: the first release ends it.
      schedule("Release_Shield", kShieldTime);
      return;
    default:
      return;
  }
}

void PlayerController1::Release_Shield() {
  is_shield = false;
  show(shield_bounces_, false);
  Show_Text(kShield, true);
  log().info("Release shield");
}

// --- hits ------------------------------------------------------------------------------------------

void PlayerController1::contact(const engine::Contact& c) {
  const GameTags& tags = GameTags::get();
  if (c.other_tag == tags.Bounce || c.other_tag == tags.MagicBall || c.other_tag == tags.Bullet) return;
  Player_Hit(c.other_tag.name());
}

void PlayerController1::Player_Hit(const std::string& tagname) {
  (void)tagname;
  if (unbeatable || is_shield || just_dead) return;
  if (const Launch* launch = engine().service<Launch>(); launch && launch->invincible) return;
  just_dead = true;
  // From zone 3 on, a ship with every option loses one.
  if (run_state.menu.which_zone >= 3 && magicb_cnt >= 4) magicb_cnt -= 1;
  if (GameUI* ui = gameui.get()) ui->Player_Dead();
  engine::GameObject& ship = object();
  ship.set_active(false);
  if (DeadEffect) engine().instantiate(*DeadEffect.get(), ship.position(), ship.rotation());
  schedule("Release_HitAgain", kHitAgainTime);
}

void PlayerController1::Player_ReBurn() {
  Initial_Player();
  // A hidden ship sees no key go up: fire let go while it was lost must not come back held.
  if (const engine::Input* input = engine().service<engine::Input>()) {
    but_onfire = input->action_held(GameTags::get().fire);
  }
  // The ship comes back where it was lost, at the speed it had.
  object().set_active(true);
  show(shield_dead_, true);
  unbeatable = true;
  schedule("Release_Unbeatable", kUnbeatableTime);
}

void PlayerController1::Boss_already_dead() {
  show(shield_dead_, true);
  unbeatable = true;
  schedule("Release_Unbeatable", kUnbeatableTime);
}

void PlayerController1::Release_Unbeatable() {
  show(shield_dead_, false);
  unbeatable = false;
}

void PlayerController1::Release_HitAgain() { just_dead = false; }

// --- helpers ---------------------------------------------------------------------------------------

void PlayerController1::play(engine::SoundRef clip) {
  if (!clip) return;
  if (engine::AudioSource* source = audioSource.get()) source->play_one_shot(clip);
}

void PlayerController1::show(engine::ObjectHandle part, bool visible) {
  if (engine::GameObject* o = engine().get(part)) o->set_active(visible);
}

void PlayerController1::Show_Text(int slot, bool visible) {
  if (GameUI* ui = gameui.get()) ui->Show_Text(slot, visible);
}

void PlayerController1::Show_Bounce(int slot) {
  if (GameUI* ui = gameui.get()) ui->Show_Bounce(slot);
}

void PlayerController1::Enable_MagicBall(int n) {
  if (GameUI* ui = gameui.get()) ui->Enable_MagicBall(n);
}

}  // namespace game
