#include "game/player/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/state/launch.h"
#include "game/state/tags.h"

namespace game {

namespace {

// The part of the play area the autopilot keeps to, clear of the floor and ceiling tiles.
constexpr float kLowest = -5.5f, kHighest = 8.0f, kLeftmost = -13.0f, kRightmost = 11.0f;
constexpr int kTouchId = 7701;  // its own finger on the dialogs

}  // namespace

void Autopilot::describe(engine::Describe<Autopilot>& d) {
  d.field("home_x", &Autopilot::home_x)
      .field("danger", &Autopilot::danger)
      .field("report_every", &Autopilot::report_every);
}

void Autopilot::start() {
  const Launch* launch = engine().service<Launch>();
  if (!launch || launch->pilot != Launch::Pilot::autopilot) {
    set_enabled(false);
    return;
  }
  ship_ = engine().find_object_of_type<PlayerController1>();
  ui_ = engine().find_object_of_type<GameUI>();
  next_report_ = time().time() + static_cast<double>(report_every);
  if (PlayerController1* ship = ship_.get()) last_report_at_ = ship->game_object().position();
  log().info("autopilot on");
}

bool Autopilot::worth_spending(int slot) {
  using Ship = PlayerController1;
  switch (slot) {
    case Ship::kSpeedUp:
      return Ship::speed_cnt < 2;
    case Ship::kMissile:
      return !Ship::ismissile;
    case Ship::kDouble:
      return false;  // it waits one capsule more for the laser
    case Ship::kLaser:
      return !Ship::islaser;
    case Ship::kOption:
      return Ship::magicb_cnt < 4;
    case Ship::kShield:
      return true;
    default:
      return false;
  }
}

void Autopilot::update() {
  engine::Input* input = engine().service<engine::Input>();
  PlayerController1* ship = ship_.get();
  if (!input || !ship) return;
  answer_dialogs(*input);
  const engine::GameObject& body = ship->game_object();
  if (!body.active_in_hierarchy() || time().time_scale() == 0.0f) {
    // Lost, or held by a dialog: let go of everything so the ship comes back clean.
    release_everything(*input);
    return;
  }
  fly(*input, body);

  // Fire whenever there is something in view to shoot at.
  set_fire(*input, enemy_in_view_, *ship);

  // The bar: a press, then a release in the next frame, like a thumb on the button.
  const GameTags& tags = GameTags::get();
  const double now = time().time();
  if (bar_held_) {
    input->release_action(tags.bar);
    bar_held_ = false;
  } else if (now >= next_spend_ && worth_spending(PlayerController1::bounce_cnt)) {
    input->press_action(tags.bar);
    bar_held_ = true;
    next_spend_ = now + 0.5;
    ++spent_;
  }

  if (now + 1e-9 >= next_report_) {
    const engine::vec3 p = body.position();
    char line[160];
    std::snprintf(line, sizeof line, "autopilot: ship at %.1f %.1f, flew %.1f, bar spent %d times",
                  static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(glm::length(p - last_report_at_)), spent_);
    log().info(line);
    last_report_at_ = p;
    next_report_ = now + static_cast<double>(report_every);
  }
}

bool Autopilot::in_view(const engine::vec3& p) const {
  if (!has_view_) return true;  // a scene without a camera: nothing to tell by
  const engine::vec3 px = view_.world_to_screen(p);
  // A little inside the edges: what only just shows is not worth turning for.
  const float mx = view_.width * 0.02f, my = view_.height * 0.02f;
  return px.x > mx && px.x < view_.width - mx && px.y > my && px.y < view_.height - my;
}

void Autopilot::fly(engine::Input& input, const engine::GameObject& ship) {
  const GameTags& tags = GameTags::get();
  const engine::vec3 at = ship.position();
  engine::Engine& e = engine();
  // What a player sees is what the camera shows: enemies waiting beyond the edge of the picture
  // (or below the floor) are neither chased nor fired at.
  const engine::Camera* camera = engine::Camera::current(e);
  has_view_ = camera != nullptr;
  if (camera) view_ = camera->view(input.screen());
  enemy_in_view_ = false;

  // Where to go: a capsule within reach first, else in line with the nearest enemy ahead.
  engine::vec2 goal{home_x, 1.0f};
  float best = 1e9f;
  bool chasing_capsule = false;
  e.find_all_with_tag(tags.Bounce, seen_);
  for (const engine::GameObject* o : seen_) {
    const engine::vec3 p = o->position();
    if (!in_view(p)) continue;
    if (p.x < at.x - 1.0f || p.x > kRightmost + 2.0f || p.y < kLowest - 1.0f || p.y > kHighest + 1.0f) continue;
    const float d = glm::length(engine::vec2(p.x - at.x, p.y - at.y));
    if (d < best) {
      best = d;
      goal = {p.x, p.y};
      chasing_capsule = true;
    }
  }
  // The members of a formation carry their formation's tag instead of "Enemy".
  const engine::Tag hostile[] = {tags.Enemy, tags.Enemy11, tags.Enemy12, tags.Enemy13, tags.Enemy14};
  for (engine::Tag t : hostile) {
    e.find_all_with_tag(t, seen_);
    for (const engine::GameObject* o : seen_) {
      const engine::vec3 p = o->position();
      if (!in_view(p)) continue;
      enemy_in_view_ = true;
      if (chasing_capsule || p.x < at.x + 1.5f) continue;
      // One the ship cannot line up with (down by the floor or up by the ceiling) counts as far, so
      // it never pins the ship to an edge while anything it can hit is about.
      const bool reachable = p.y >= kLowest - 0.5f && p.y <= kHighest + 0.5f;
      const float d = std::fabs(p.y - at.y) + 0.1f * (p.x - at.x) + (reachable ? 0.0f : 100.0f);
      if (d < best) {
        best = d;
        // Too close for comfort: back off and keep shooting.
        goal = {std::min(home_x, p.x - 6.0f), p.y};
      }
    }
  }
  goal.x = std::clamp(goal.x, kLeftmost, kRightmost);
  goal.y = std::clamp(goal.y, kLowest, kHighest);

  // Swerve from anything hostile that comes near, vertically first (the way a shot is dodged).
  engine::vec2 away{0.0f};
  for (engine::Tag t : {tags.EnemyBullet, tags.Enemy, tags.Enemy11, tags.Enemy12, tags.Enemy13, tags.Enemy14, tags.Stone,
                        tags.Scene}) {
    e.find_all_with_tag(t, seen_);
    const float reach = t == tags.Scene ? 2.0f : danger;
    for (const engine::GameObject* o : seen_) {
      const engine::vec3 p = o->position();
      const engine::vec2 d{at.x - p.x, at.y - p.y};
      const float len = glm::length(d);
      // Far, or already behind the ship; a shot from behind still comes on.
      if (len >= reach || (d.x > 1.5f && t != tags.EnemyBullet)) continue;
      const float push = (reach - len) / reach;
      away.y += (d.y >= 0.0f ? 1.0f : -1.0f) * push * 2.0f;
      away.x += (d.x >= 0.0f ? 1.0f : -1.0f) * push * 0.5f;
    }
  }
  if (at.y + away.y * 0.5f < kLowest) away.y = std::fabs(away.y);
  if (at.y + away.y * 0.5f > kHighest) away.y = -std::fabs(away.y);

  engine::vec2 stick{(goal.x - at.x) * 0.8f, (goal.y - at.y) * 1.2f};
  stick += away;
  if (std::fabs(stick.x) < 0.05f) stick.x = 0.0f;
  if (std::fabs(stick.y) < 0.05f) stick.y = 0.0f;
  input.set_stick(std::clamp(stick.x, -1.0f, 1.0f), std::clamp(stick.y, -1.0f, 1.0f));
}

void Autopilot::set_fire(engine::Input& input, bool want, const PlayerController1& ship) {
  const engine::Tag fire = GameTags::get().fire;
  // A press the ship missed (it was hidden) is let go and pressed again.
  if (want && fire_held_ && !ship.but_onfire) {
    input.release_action(fire);
    fire_held_ = false;
    return;
  }
  if (want == fire_held_) return;
  if (want)
    input.press_action(fire);
  else
    input.release_action(fire);
  fire_held_ = want;
}

void Autopilot::release_everything(engine::Input& input) {
  const GameTags& tags = GameTags::get();
  input.set_stick(0.0f, 0.0f);
  if (fire_held_) input.release_action(tags.fire);
  if (bar_held_) input.release_action(tags.bar);
  fire_held_ = bar_held_ = false;
}

void Autopilot::answer_dialogs(engine::Input& input) {
  const GameUI* ui = ui_.get();
  if (!ui) return;
  // The continue offer's "OK" is the first dialog button, centred on the view.
  const engine::Screen& s = input.screen();
  const engine::vec2 ok{static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f};
  if (tap_ == 1) {
    input.touch_end(kTouchId, ok);
    tap_ = 0;
    return;
  }
  if (ui->Mode == GameUI::kContinue) {
    input.touch_begin(kTouchId, ok);
    tap_ = 1;
  }
}

}  // namespace game
