/*
 * Turns a boss's step table into a chain of schedules: set_step() enters a row and schedules the
 * setter of the next one by name. The range a boss gives describe_steps() therefore has to cover
 * every step its table leads to.
 */
#include "game/bosses/boss_move.h"

#include <vector>

#include "engine/core/game_object.h"

namespace game {

namespace {
std::vector<std::string> make_setter_names() {
  std::vector<std::string> names;
  for (int n = 0; n <= BossMove::kMaxStep; ++n) names.push_back("Change_Step_to_" + std::to_string(n));
  return names;
}
}  // namespace

const std::string& BossMove::step_setter(int step) {
  // Built once, with each name at the index of its step; at() throws for a step outside
  // 0..kMaxStep.
  static const std::vector<std::string> names = make_setter_names();
  return names.at(static_cast<size_t>(step));
}

// The span owns nothing, so the table must outlive the boss.
BossMove::BossMove(std::span<const BossStep> steps) : steps_(steps) {}

const BossStep& BossMove::current_step() const {
  static const BossStep still{};
  // Steps without a row get a motionless one whose next is 0, which also ends the chain.
  if (move_step < 0 || static_cast<size_t>(move_step) >= steps_.size()) return still;
  return steps_[static_cast<size_t>(move_step)];
}

void BossMove::start_steps() {
  if (steps_.size() < 2 || steps_[1].next == 0) return;
  schedule(step_setter(steps_[1].next), steps_[1].delay);
}

void BossMove::set_step(int step) {
  move_step = step;
  // move_step is already set here, so a hook that returns false stops the schedule but not the
  // change of step.
  if (!entered_step(step)) return;
  const BossStep& s = current_step();
  if (s.next != 0) schedule(step_setter(s.next), s.delay);
}

void BossMove::apply_step(float dt, const BossPart* tilting) {
  const BossStep& s = current_step();
  if (s.move != engine::vec2(0.0f)) object().translate(engine::vec3(s.move * dt, 0.0f), engine::Space::self);
  if (tilting && s.tilt != 0.0f) turn_part(*tilting, s.tilt * dt);
}

void BossMove::fly_toward(const engine::vec3& target, float speed, float dt) {
  object().set_position(engine::move_towards(object().position(), target, speed * dt));
}

void BossMove::turn_part(const BossPart& part, float degrees) {
  if (engine::GameObject* o = part.get(engine())) o->rotate(engine::vec3(1, 0, 0), degrees, engine::Space::self);
}

void BossMove::show_part(const BossPart& part, bool shown) { show(part, shown); }


}  // namespace game
