#pragma once
// What every boss shares on top of the enemies' common ground (removal by a "DeadZone", firing
// through its own enemy weapon selector): the step machine, and flying to a point without passing it.
//
// The step machine: `move_step` picks a constant motion applied every frame; the setters
// "Change_Step_to_2", "Change_Step_to_3", ... each set their step and schedule the next setter by
// name after the step's delay. A boss gives its steps as a table, one row per step (row 0 unused):
//
//   | motion (units/s, own axes) | tilt (deg/s, tilting part, own x) | next step | delay (s) |
//
// Row 1 holds the delay from the boss's start to the first setter. A next step of 0 ends the chain.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "game/enemies/enemy_behaviour.h"

namespace game {

// A part of the boss's own model named on its template ("craft", "Wing1"), kept by handle: a wing
// with hit points of its own may be shot off while the boss flies on.
using BossPart = EnemyPart;

struct BossStep {
  engine::vec2 move{0.0f};
  float tilt = 0.0f;
  int next = 0;
  double delay = 0.0;
};

class BossMove : public EnemyBehaviour {
 public:
  static constexpr int kMaxStep = 20;

  int move_step = 1;

  // "Change_Step_to_N" for a step number (2..kMaxStep).
  static const std::string& step_setter(int step);

 protected:
  explicit BossMove(std::span<const BossStep> steps = {});

  // Exposes the setters of steps first..last under their names.
  template <class T>
  static void describe_steps(engine::Describe<T>& d, int first, int last);

  // Starts the chain: the setter of row 1's next step after row 1's delay.
  void start_steps();
  // What a setter does: the step, what happens on entering it, then the next setter.
  void set_step(int step);
  // Called on entering a step; returning false stops the chain there.
  virtual bool entered_step(int step) {
    (void)step;
    return true;
  }
  // Moves the boss by the current step's motion and turns `tilting` (if given and still there).
  void apply_step(float dt, const BossPart* tilting = nullptr);
  const BossStep& current_step() const;

  // Moves straight toward `target` by at most speed * dt, landing on it exactly when nearer.
  void fly_toward(const engine::vec3& target, float speed, float dt);
  // Turns a part (when it still exists) about its own x axis.
  void turn_part(const BossPart& part, float degrees);
  void show_part(const BossPart& part, bool shown);

 private:
  template <int N>
  void Change_Step_to() {
    set_step(N);
  }
  template <int... N>
  static constexpr auto setters(std::integer_sequence<int, N...>) {
    return std::array<void (BossMove::*)(), sizeof...(N)>{&BossMove::Change_Step_to<N>...};
  }

  std::span<const BossStep> steps_;
};

template <class T>
void BossMove::describe_steps(engine::Describe<T>& d, int first, int last) {
  static constexpr auto kSetters = setters(std::make_integer_sequence<int, kMaxStep + 1>{});
  for (int n = first; n <= last && n <= kMaxStep; ++n) d.method(step_setter(n), kSetters[static_cast<size_t>(n)]);
}

}  // namespace game

