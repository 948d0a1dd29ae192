#pragma once
// The autopilot (`--pilot auto`): it flies the ship for soak runs, demos and benchmarks. It sees what
// a player sees, the places of enemies, their shots, capsules and the ground, and plays through the
// same joystick and buttons: it lines up with an enemy it can shoot from a safe distance while
// holding fire, picks up capsules, spends the bar on the slots worth having and answers "OK" to the
// continue offer. Each frame it tries a handful of stick settings, follows each a moment ahead
// against where the shots, enemies and scenery it sees will be by then (their boxes, moved along
// the way they moved since the last frame) and takes the one that stays clear and gets closest to
// where it wants to be. It need not play perfectly.

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace engine {
class GameObject;
class Input;
}  // namespace engine

namespace game {

class GameUI;
class PlayerController1;

class Autopilot : public engine::Behaviour {
 public:
  // How far ahead it follows each stick setting, in moments kLookAhead / kSteps apart: long enough
  // to get out of the way at the ship's speed, short enough that what it sees moving still moves
  // that way.
  static constexpr int kSteps = 6;
  static constexpr float kLookAhead = 0.45f;  // seconds

  float home_x = -8.0f;       // where it hangs back when nothing calls it forward
  float danger = 3.0f;        // world units: what stays farther than this over the look-ahead is ignored
  float report_every = 5.0f;  // seconds between its log lines

  static void describe(engine::Describe<Autopilot>& d);
  void start() override;
  void update() override;

  // Whether spending `slot` now gets something the ship lacks (the bar's captions tell a player).
  static bool worth_spending(int slot);

 private:
  // Something to keep clear of: its collider box in the world and how fast it moves.
  struct Hazard {
    engine::vec2 lo, hi, vel;
    float clearance;  // how wide a berth it wants
  };
  // A hazard's box at one moment of the look-ahead.
  struct HazardAt {
    engine::vec2 lo, hi;
    float clearance;
  };
  // Where an object it saw stood, by handle.
  struct SeenAt {
    uint64_t key;
    engine::vec2 at;
  };

  void fly(engine::Input& input, const engine::GameObject& ship, float speed);
  void see_hazards(engine::Tag tag, float clearance, engine::vec2 ship, float reach);
  // Keeps, for each moment of the look-ahead, the hazards some stick setting could come within
  // their berth of by then: those alone can cost a path anything.
  void sort_hazards(engine::vec2 at, float speed);
  float path_cost(engine::vec2 at, engine::vec2 stick, float speed, engine::vec2 goal) const;
  // Where a path is at moment k of the look-ahead, and what ending at `end` costs it.
  static engine::vec2 path_at(engine::vec2 at, engine::vec2 stick, float speed, int k);
  static float goal_cost(engine::vec2 end, engine::vec2 goal);
  void answer_dialogs(engine::Input& input);
  void set_fire(engine::Input& input, bool want, const PlayerController1& ship);
  void release_everything(engine::Input& input);
  bool in_view(const engine::vec3& p) const;
  // Names what the ship was lost to: the nearest shot, enemy or piece of scenery touching its box.
  void report_loss(const engine::GameObject& ship);
  bool box_in_view(engine::vec2 lo, engine::vec2 hi) const;

  engine::Ref<PlayerController1> ship_;
  engine::Ref<GameUI> ui_;
  std::vector<engine::GameObject*> seen_;
  bool fire_held_ = false;
  bool bar_held_ = false;
  int tap_ = 0;            // frames into a tap on the dialog: 0 none, 1 down
  double next_spend_ = 0;  // no second press of the bar before this time
  double next_report_ = 0;
  engine::vec3 last_report_at_{0.0f};
  int spent_ = 0;
  engine::CameraView view_;  // this frame's picture, to tell what a player can see
  bool has_view_ = false;
  bool enemy_in_view_ = false;
  bool ship_was_flying_ = false;
  std::vector<Hazard> hazards_;
  std::vector<HazardAt> near_at_[kSteps];  // by moment, in the order of hazards_
  std::vector<Hazard> chasers_;            // fast, level, rightward: in the order of hazards_
  // Where each object it saw stood in the last frame, by handle and sorted by it, to tell which way
  // it moves. The buffers keep their room from frame to frame: a steady frame allocates nothing.
  std::vector<SeenAt> last_seen_, seen_now_;
};

}  // namespace game
