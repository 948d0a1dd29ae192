#include "game/player/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "game/state/launch.h"
#include "game/state/tags.h"
#include "game/weapons/damage_manager.h"

namespace game {

namespace {

// The part of the play area the autopilot keeps to, clear of the floor and ceiling tiles.
constexpr float kLowest = -5.5f, kHighest = 8.0f, kLeftmost = -13.0f, kRightmost = 11.0f;
constexpr int kSteps = Autopilot::kSteps;
constexpr float kLookAhead = Autopilot::kLookAhead;
constexpr float kStepTime = kLookAhead / kSteps;
// The ship's own box, half its width and height.
constexpr float kHalfW = 0.95f, kHalfH = 0.25f;
constexpr int kTouchId = 7701;       // its own finger on the dialogs

// The box round all of an object's colliders in the world; false when it has none.
bool world_box(const engine::GameObject& o, engine::vec2& lo, engine::vec2& hi) {
  bool any = false;
  lo = engine::vec2(1e30f);
  hi = engine::vec2(-1e30f);
  const engine::mat4 m = o.world_matrix();
  const engine::vec3 scale = o.lossy_scale();
  auto take = [&](engine::vec2 local, float pad) {
    const engine::vec4 w = m * engine::vec4(local.x, local.y, 0.0f, 1.0f);
    lo = glm::min(lo, engine::vec2(w.x - pad, w.y - pad));
    hi = glm::max(hi, engine::vec2(w.x + pad, w.y + pad));
    any = true;
  };
  for (const auto& c : o.colliders()) {
    if (!c->enabled()) continue;
    const engine::ColliderDesc& d = c->desc();
    switch (d.shape) {
      case engine::ShapeKind::circle:
        take(d.offset, d.radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
        break;
      case engine::ShapeKind::box: {
        // Most boxes are not turned in their object: sin and cos of a zero angle are that angle and 1.
        const float a = glm::radians(d.angle), ca = a == 0.0f ? 1.0f : std::cos(a), sa = a == 0.0f ? a : std::sin(a);
        for (float sx : {-0.5f, 0.5f})
          for (float sy : {-0.5f, 0.5f}) {
            const engine::vec2 q{sx * d.size.x, sy * d.size.y};
            take(d.offset + engine::vec2(q.x * ca - q.y * sa, q.x * sa + q.y * ca), 0.0f);
          }
        break;
      }
      case engine::ShapeKind::polygon:
        for (const engine::vec2& q : d.points) take(d.offset + q, 0.0f);
        break;
    }
  }
  return any;
}

}  // namespace

void Autopilot::describe(engine::Describe<Autopilot>& d) {
  d.field("home_x", &Autopilot::home_x)
      .field("danger", &Autopilot::danger)
      .field("report_every", &Autopilot::report_every, engine::NumberRange::positive());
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
  // Room for a full screen, so the frames of a zone's busiest moments do not grow them.
  hazards_.reserve(256);
  chasers_.reserve(256);
  for (auto& near : near_at_) near.reserve(256);
  last_seen_.reserve(512);
  seen_now_.reserve(512);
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
  // Its turn at the controls: a recording keeps what it does here, and a replay of that recording
  // gives the same presses at the same moment in its place.
  const engine::Input::Feed feed(*input, "autopilot");
  answer_dialogs(*input);
  const engine::GameObject& body = ship->game_object();
  if (ship_was_flying_ && !body.active_in_hierarchy()) report_loss(body);
  ship_was_flying_ = body.active_in_hierarchy();
  if (!body.active_in_hierarchy() || time().time_scale() == 0.0f) {
    // Lost, or held by a dialog: let go of everything so the ship comes back clean, and forget
    // where things stood, or the gap would read as a burst of speed.
    release_everything(*input);
    last_seen_.clear();
    return;
  }
  fly(*input, body, ship->speed_forware);

  // Fire whenever there is something in view to shoot at.
  set_fire(*input, enemy_in_view_, *ship);

  // The bar: a press, then a release in the next frame, like a thumb on the button.
  const GameTags& tags = GameTags::get();
  const double now = time().time();
  if (bar_held_) {
    input->release_action(tags.bar);
    bar_held_ = false;
  } else if (now >= next_spend_ && worth_spending(run_state.ship.bounce_cnt)) {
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

bool Autopilot::box_in_view(engine::vec2 lo, engine::vec2 hi) const {
  if (!has_view_) return true;
  // A long floor or a big rock shows when any of it is in the picture, wherever its middle is.
  const engine::vec3 a = view_.world_to_screen({lo.x, lo.y, 0.0f}), b = view_.world_to_screen({hi.x, hi.y, 0.0f});
  return std::max(a.x, b.x) > 0.0f && std::min(a.x, b.x) < view_.width && std::max(a.y, b.y) > 0.0f &&
         std::min(a.y, b.y) < view_.height;
}

void Autopilot::see_hazards(engine::Tag tag, float clearance, engine::vec2 ship, float reach) {
  engine::Engine& e = engine();
  e.find_all_with_tag(tag, seen_);
  const float dt = std::max(time().delta(), 1e-4f);
  for (const engine::GameObject* o : seen_) {
    if (!o->active_in_hierarchy()) continue;
    engine::vec2 lo, hi;
    if (!world_box(*o, lo, hi)) continue;
    if (!box_in_view(lo, hi)) continue;
    const engine::vec3 p = o->position();
    const engine::ObjectHandle h = o->handle();
    const uint64_t key = (static_cast<uint64_t>(h.index) << 32) | h.generation;
    seen_now_.push_back({key, {p.x, p.y}});
    engine::vec2 vel{0.0f};
    const auto it = std::lower_bound(last_seen_.begin(), last_seen_.end(), key,
                                     [](const SeenAt& a, uint64_t k) { return a.key < k; });
    if (it != last_seen_.end() && it->key == key) {
      vel = (engine::vec2(p.x, p.y) - it->at) / dt;
      // A jump (a respawn, a teleport) is no speed to plan by.
      if (glm::length(vel) > 40.0f) vel = engine::vec2(0.0f);
    }
    // Out of reach even after both have moved for the whole look-ahead: not worth planning round.
    const float gx = std::max({0.0f, lo.x - ship.x, ship.x - hi.x}),
                gy = std::max({0.0f, lo.y - ship.y, ship.y - hi.y});
    if (std::sqrt(gx * gx + gy * gy) > reach + glm::length(vel) * kLookAhead) continue;
    hazards_.push_back({lo, hi, vel, clearance});
  }
}

void Autopilot::sort_hazards(engine::vec2 at, float speed) {
  // Every stick setting keeps each axis within [-1, 1], so at each moment the ship is somewhere in
  // a box round where it is now; a hazard clear of that box by more than its berth costs no path
  // anything then. The margin keeps rounding from ever dropping one that could count.
  constexpr float kMargin = 0.01f;
  for (int k = 1; k <= kSteps; ++k) {
    std::vector<HazardAt>& near = near_at_[k - 1];
    near.clear();
    const float t = static_cast<float>(k) * kStepTime;
    const float reach = std::fabs(speed) * t;
    const float x_lo = std::clamp(at.x - reach, kLeftmost - 1.0f, kRightmost + 1.0f) - kHalfW,
                x_hi = std::clamp(at.x + reach, kLeftmost - 1.0f, kRightmost + 1.0f) + kHalfW;
    const float y_lo = at.y - reach - kHalfH, y_hi = at.y + reach + kHalfH;
    for (const Hazard& hz : hazards_) {
      const engine::vec2 lo = hz.lo + hz.vel * t, hi = hz.hi + hz.vel * t;
      const float gx = std::max({0.0f, lo.x - x_hi, x_lo - hi.x});
      const float gy = std::max({0.0f, lo.y - y_hi, y_lo - hi.y});
      if (gx * gx + gy * gy > (hz.clearance + kMargin) * (hz.clearance + kMargin)) continue;
      near.push_back({lo, hi, hz.clearance});
    }
  }
  chasers_.clear();
  for (const Hazard& hz : hazards_) {
    if (hz.vel.x <= 5.0f || std::fabs(hz.vel.y) > 0.3f * hz.vel.x) continue;
    chasers_.push_back(hz);
  }
}

engine::vec2 Autopilot::path_at(engine::vec2 at, engine::vec2 stick, float speed, int k) {
  const float t = static_cast<float>(k) * kStepTime;
  engine::vec2 c = at + stick * speed * t;
  c.x = std::clamp(c.x, kLeftmost - 1.0f, kRightmost + 1.0f);
  return c;
}

float Autopilot::goal_cost(engine::vec2 end, engine::vec2 goal) {
  // Lined up (height) matters more than the distance along.
  return 1.0f * std::fabs(end.y - goal.y) + 0.4f * std::fabs(end.x - goal.x);
}

float Autopilot::path_cost(engine::vec2 at, engine::vec2 stick, float speed, engine::vec2 goal) const {
  float cost = 0.0f;
  engine::vec2 c = at;
  for (int k = 1; k <= kSteps; ++k) {
    c = path_at(at, stick, speed, k);
    // The nearer moment matters most: what lies further ahead can still be swerved from later.
    const float weight = 1.0f - 0.08f * static_cast<float>(k - 1);
    for (const HazardAt& hz : near_at_[k - 1]) {
      const float gx = std::max({0.0f, hz.lo.x - (c.x + kHalfW), (c.x - kHalfW) - hz.hi.x});
      const float gy = std::max({0.0f, hz.lo.y - (c.y + kHalfH), (c.y - kHalfH) - hz.hi.y});
      const float gap = std::sqrt(gx * gx + gy * gy);
      if (gap <= 0.0f)
        cost += 1000.0f * weight;  // a hit
      else if (gap < hz.clearance) {
        const float f = (hz.clearance - gap) / hz.clearance;
        cost += 20.0f * f * f * weight;
      }
    }
    // Backed against the left edge the ship has nowhere to go when something comes at it.
    if (c.x < kLeftmost + 1.5f) cost += 8.0f * (kLeftmost + 1.5f - c.x) * weight;
  }
  // A fast flyer coming up from behind along the ship's lane (a dart dashing at where the ship was)
  // is not got rid of by flying on ahead of it: that only puts the hit off past the look-ahead, and
  // the ship races it into whatever lies ahead. A path that ends in the lane of such a chaser, where
  // it would catch the ship within a second or so, counts as a near miss, so the ship steps out of
  // its way instead.
  constexpr float kCatchWithin = 1.5f;  // seconds
  const float ahead_speed = stick.x * speed;
  for (const Hazard& hz : chasers_) {
    // Only what moves right, fast and mostly level, quicker than this path runs ahead of it.
    if (hz.vel.x <= ahead_speed) continue;
    const engine::vec2 lo = hz.lo + hz.vel * kLookAhead, hi = hz.hi + hz.vel * kLookAhead;
    const float gap = (c.x - kHalfW) - hi.x;
    if (gap <= 0.0f) continue;  // level with the ship or past it: the steps above have judged it
    const float catches = gap / std::max(hz.vel.x - ahead_speed, 0.1f);
    if (catches > kCatchWithin) continue;
    const float y_lo = lo.y + hz.vel.y * catches - hz.clearance, y_hi = hi.y + hz.vel.y * catches + hz.clearance;
    if (c.y + kHalfH > y_lo && c.y - kHalfH < y_hi) cost += 20.0f * (1.0f - catches / kCatchWithin) + 10.0f;
  }
  // Then where it wants to be.
  cost += goal_cost(c, goal);
  return cost;
}

void Autopilot::fly(engine::Input& input, const engine::GameObject& ship, float speed) {
  const GameTags& tags = GameTags::get();
  const engine::vec3 at = ship.position();
  engine::Engine& e = engine();
  // What a player sees is what the camera shows: enemies waiting beyond the edge of the picture
  // (or below the floor) are neither chased nor fired at.
  const engine::Camera* camera = engine::Camera::current(e);
  has_view_ = camera != nullptr;
  if (camera) view_ = camera->steady_view(input.screen());  // never the shake: looks only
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
      // Guns and cacti on the floor and ceiling are not lined up with: climbing or diving at them
      // takes the ship into the ground or into their fire. It shoots what flies in the open lane.
      if (p.y < kLowest + 0.5f || p.y > kHighest - 0.5f) continue;
      const float d = std::fabs(p.y - at.y) + 0.1f * (p.x - at.x);
      if (d < best) {
        best = d;
        // Shoot from well back, where there is time to see its shots coming.
        goal = {std::min(home_x, p.x - 7.0f), p.y};
      }
    }
  }
  // Scenery that breaks under fire (ice blocks) is worth shooting at too: a player clears a way
  // through it. It is not lined up with: its lane is the one to keep out of.
  if (!enemy_in_view_) {
    e.find_all_with_tag(tags.Scene, seen_);
    for (const engine::GameObject* o : seen_) {
      if (o->active_in_hierarchy() && o->get_component<DamageManager>() && in_view(o->position())) {
        enemy_in_view_ = true;
        break;
      }
    }
  }
  goal.x = std::clamp(goal.x, kLeftmost + 2.0f, kRightmost);
  goal.y = std::clamp(goal.y, kLowest, kHighest);

  // What to keep clear of: shots, enemies and scenery in view, by their boxes and their motion.
  hazards_.clear();
  seen_now_.clear();
  const engine::vec2 here{at.x, at.y};
  const float reach = danger + speed * kLookAhead;
  see_hazards(tags.EnemyBullet, 1.0f, here, reach);
  for (engine::Tag t : hostile) see_hazards(t, 1.2f, here, reach);
  see_hazards(tags.Stone, 1.2f, here, reach);
  see_hazards(tags.Scene, 1.0f, here, reach);
  std::sort(seen_now_.begin(), seen_now_.end(), [](const SeenAt& a, const SeenAt& b) { return a.key < b.key; });
  last_seen_.swap(seen_now_);
  sort_hazards(here, speed);

  // Try the stick's settings and take the cheapest path. Besides the fixed ones there is the setting
  // that arrives just at the goal, so it settles there rather than overshooting to either side.
  // The first of the cheapest wins, in the order: the arriving setting, then the fixed ones row by row.
  //
  // Every other part of a path's cost is at least zero, and a sum of floats never falls below one
  // of its parts that is not negative, so no path costs less than where it ends up leaves it from
  // the goal. After the arriving setting the paths are followed nearest end first, and one whose end
  // alone costs more than the cheapest so far (or as much, coming later in the order) is not followed
  // at all: it could not have won. The choice is the one following every path would make.
  constexpr float kSettings[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
  constexpr int kFixed = 5 * 5;
  const engine::vec2 arrive = glm::clamp((goal - here) / std::max(speed * kLookAhead, 0.1f), -1.0f, 1.0f);
  engine::vec2 choice = arrive;
  float cheapest = path_cost(here, arrive, speed, goal);
  if (!std::isnan(cheapest)) {  // a cost that is not a number is below nothing, and nothing is below it
    struct Candidate {
      engine::vec2 stick;
      float end_cost;
      int order;
    };
    Candidate candidates[kFixed];
    int n = 0;
    for (float sy : kSettings)
      for (float sx : kSettings) {
        const float end = goal_cost(path_at(here, {sx, sy}, speed, kSteps), goal);
        // A path that ends nowhere costs that in the end too: it never wins.
        candidates[n] = {{sx, sy}, std::isnan(end) ? std::numeric_limits<float>::infinity() : end, n + 1};
        ++n;
      }
    // Insertion sort: stable, and no buffer from the heap as std::stable_sort takes.
    for (int i = 1; i < kFixed; ++i) {
      const Candidate c = candidates[i];
      int j = i;
      for (; j > 0 && c.end_cost < candidates[j - 1].end_cost; --j) candidates[j] = candidates[j - 1];
      candidates[j] = c;
    }
    int cheapest_order = 0;
    for (const Candidate& c : candidates) {
      if (c.end_cost > cheapest || (c.end_cost == cheapest && c.order > cheapest_order)) break;
      const float cost = path_cost(here, c.stick, speed, goal);
      if (cost < cheapest || (cost == cheapest && c.order < cheapest_order)) {
        cheapest = cost;
        cheapest_order = c.order;
        choice = c.stick;
      }
    }
  }
  input.set_stick(choice.x, choice.y);
}

void Autopilot::report_loss(const engine::GameObject& ship) {
  // Run in the frame of the hit: what hit the ship is still there (it goes at the frame's end).
  const GameTags& tags = GameTags::get();
  const engine::Tag deadly[] = {tags.EnemyBullet, tags.Enemy,   tags.Enemy11, tags.Enemy12,
                                tags.Enemy13,     tags.Enemy14, tags.Stone,   tags.Scene};
  engine::vec2 ship_lo, ship_hi;
  if (!world_box(ship, ship_lo, ship_hi)) return;
  const engine::GameObject* nearest = nullptr;
  float nearest_gap = 1e9f;
  for (engine::Tag t : deadly) {
    engine().find_all_with_tag(t, seen_);
    for (const engine::GameObject* o : seen_) {
      engine::vec2 lo, hi;
      if (!world_box(*o, lo, hi)) continue;
      const float gx = std::max({0.0f, lo.x - ship_hi.x, ship_lo.x - hi.x});
      const float gy = std::max({0.0f, lo.y - ship_hi.y, ship_lo.y - hi.y});
      const float gap = std::sqrt(gx * gx + gy * gy);
      if (gap < nearest_gap) {
        nearest_gap = gap;
        nearest = o;
      }
    }
  }
  const engine::vec3 p = ship.position();
  std::string what = "nothing near";
  if (nearest) {
    // A part (a serpent's segment, a wall's block) is named by the enemy it belongs to.
    const engine::GameObject* whole = nearest;
    while (whole->parent()) whole = whole->parent();
    what = whole->source_template() ? whole->source_template()->name : whole->name();
    what += " (" + nearest->tag().name() + ")";
  }
  char line[200];
  std::snprintf(line, sizeof line, "autopilot: ship lost at %.1f %.1f to %s", static_cast<double>(p.x),
                static_cast<double>(p.y), what.c_str());
  log().info(line);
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
