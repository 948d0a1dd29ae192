/*
 * Moves a ship along its stored joystick axes while the screen is touched, and keeps a seven-slot
 * power-up bar. Bounce_Add1 advances the highlight; But_Bounces spends the lit slot and puts the
 * bar back to 0. Both change the count first and then redraw it through gameui, skipping the
 * drawing when that reference is empty.
 */
#include "game/player/player_controller2.h"

#include <SDL_scancode.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "game/play/game_ui.h"

namespace game {

void PlayerController2::describe(engine::Describe<PlayerController2>& d) {
  d.field("craft", &PlayerController2::craft)
      .field("speed_forware", &PlayerController2::speed_forware)
      .field("speed_rotation", &PlayerController2::speed_rotation)
      .field("bounce_cnt", &PlayerController2::bounce_cnt);
  d.method("But_Fire_Dn", &PlayerController2::But_Fire_Dn)
      .method("But_Fire_Up", &PlayerController2::But_Fire_Up)
      .method("But_Bounces", &PlayerController2::But_Bounces);
}

void PlayerController2::start() {
  // The weapon flags live in the run state, so setting them here outlasts this object, while
  // speed_cnt belongs to the object alone.
  speed_cnt = 0;
  islaser = true;
  ismissile = true;
}

void PlayerController2::update() {
  const engine::Input* input = engine().service<engine::Input>();
  if (input) {
    if (input->key_down(SDL_SCANCODE_C)) but_onfire = true;
    if (input->key_up(SDL_SCANCODE_C)) but_onfire = false;
  }
  // Without a touch the move is zeroed, so axes left over from the last drag cannot keep the ship
  // drifting.
  if (!input || input->touch_count() == 0) {
    dx = dy = 0.0f;
  } else {
    const float step = time().delta();
    dy = joyPostionY * step * speed_forware;
    dx = joyPostionX * step * speed_forware;
  }
  // The step is taken along the object's own axes, so turning the object also turns its direction
  // of travel.
  object().translate(engine::vec3(dx, dy, 0.0f), engine::Space::self);
}

void PlayerController2::Bounce_Add1() {
  bounce_cnt += 1;
  // Slot 7 is followed by 1, not 0, because 0 means that nothing is lit.
  if (bounce_cnt >= 8) bounce_cnt = 1;  // seven slots
  if (GameUI* ui = gameui.get()) ui->Show_Bounce(bounce_cnt);
}

void PlayerController2::But_Bounces() {
  // With nothing lit the press is ignored and the bar is not redrawn.
  if (bounce_cnt < 1 || bounce_cnt > 7) return;
  switch (bounce_cnt) {
    case 1:
      if (speed_cnt <= 5) speed_cnt += 1;
      // Once six are taken every further spending still adds speed.
      if (speed_cnt >= 1 && speed_cnt <= 6) speed_forware += 2.0f;
      break;
    case 2:
      ismissile = true;
      break;
    case 3:
      // Double and laser exclude each other, so taking one clears the other; missiles combine with
      // either.
      isdouble = true;
      islaser = false;
      break;
    case 4:
      isdouble = false;
      islaser = true;
      break;
    case 5:
      // The count stops at 3; spending the slot again repeats the call with 3 and still empties
      // the bar.
      if (magicb_cnt <= 2) magicb_cnt += 1;
      if (GameUI* ui = gameui.get()) ui->Enable_MagicBall(magicb_cnt);
      break;
    default:
      break;
  }
  bounce_cnt = 0;
  if (GameUI* ui = gameui.get()) ui->Show_Bounce(0);
}

}  // namespace game
