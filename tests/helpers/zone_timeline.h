#pragma once
// A zone's level script played in the game scene, in this process: headless, the ship invincible,
// from a phase to a game time in 1/60 s frames, with what was made when and what was logged. The
// zones' timeline tests share it, and the checks of a phase's spawns against the rows written out
// from the zone's design.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/levels/level_script.h"

namespace testing_support {

constexpr double kFrameStep = 1.0 / 60.0;

// One object as it was made.
struct Spawn {
  std::string templ;
  engine::vec3 position;
  std::string tag;
  double time = 0;  // game time
  engine::quat rotation{1, 0, 0, 0};
  std::string parent;  // the template of what it was made under (its parent's parent's, where it has one)
};

Spawn spawn_of(const engine::GameObject& obj, const engine::Template& t, double time);

// Every object the engine makes from here on, into `spawns` (which must outlive the engine's use).
void record_spawns(engine::Engine& e, std::vector<Spawn>& spawns);

// The first object in the scene made from `templ` that has no parent, null when there is none.
engine::GameObject* find_root(const engine::Engine& e, const std::string& templ);

// What one run recorded.
struct TimelineRun {
  bool booted = false;
  std::vector<Spawn> spawns;
  std::vector<engine::LogEntry> log;
  int warnings = 0;
  double ground_stopped_at = -1;           // game time of the first frame that ended with the ground halted
  int index_at_end[4] = {-1, -1, -1, -1};  // the script's yindex as it last ran each of its phases
  bool ground_stopped() const { return ground_stopped_at >= 0; }
};

// How a run is played, and what a test adds to it.
struct TimelinePlay {
  int zone = 1;
  int phase = 1;
  int music = 1;       // the menu's music switch, set once the menu's choices were read from the store
  double seconds = 0;  // the game time it stops at
  std::function<bool(const std::string& templ)> keep{};  // the spawns it records (every one when empty)
  // After each spawn it records.
  std::function<void(engine::Engine&, const engine::GameObject&, const engine::Template&)> on_spawn{};
  std::function<bool(engine::Engine&)> after_frame{};  // after each frame; false stops the run there
  std::function<void(engine::Engine&)> at_end{};       // after the last frame, before the session closes
};

// Plays the run into `out` (which may be a test's own run with more fields, filled by its hooks);
// `script` finds the zone's level script. A failed boot is a test failure, and `out.booted` stays
// false. The run's state is left afterwards as a fresh program has it.
using FindScript = std::function<const game::LevelScript*(const engine::Engine&)>;
void play_timeline(const TimelinePlay& play, const FindScript& script, TimelineRun& out);

template <class Script>
void play_timeline(const TimelinePlay& play, TimelineRun& out) {
  play_timeline(
      play, [](const engine::Engine& e) -> const game::LevelScript* { return e.find_object_of_type<Script>(); }, out);
}

// The game time of the first line `message` at or after `from`, -1 when it was never written.
double logged_at(const std::vector<engine::LogEntry>& log, const std::string& message, double from = -1);
// Where the first line `message` stands in the log; the log's length when it is not there.
size_t line_index(const std::vector<engine::LogEntry>& log, const std::string& message);
inline double logged_at(const TimelineRun& run, const std::string& message, double from = -1) {
  return logged_at(run.log, message, from);
}
inline size_t line_index(const TimelineRun& run, const std::string& message) { return line_index(run.log, message); }

// One row of a phase's schedule as the zone's design has it: when its calls fall after the phase
// began, what they make with which tag, and where (one point per call, or one for all).
struct Wave {
  std::vector<double> at;
  std::string templ;
  std::string tag;
  std::vector<engine::vec3> where;
};
// `count` times from `first`, `spacing` apart.
std::vector<double> every(double first, int count, double spacing);
// Heights at one x.
std::vector<engine::vec3> at_x(float x, const std::vector<float>& ys);
// Points (x, y) in the plane of play.
std::vector<engine::vec3> points(std::initializer_list<std::pair<float, float>> xy);

// The rows' single spawns in firing order, ties in the order listed, for a phase that began at
// `phase_start`; `listed`, when given, receives the place each has in the listing.
std::vector<Spawn> in_firing_order(const std::vector<Wave>& rows, double phase_start,
                                   std::vector<size_t>* listed = nullptr);

// The spawns `pick` chooses that fell in phase `phase` (from 1), `starts` holding each phase's start
// and after the last one a time past the run.
std::vector<Spawn> spawns_in_phase(const std::vector<Spawn>& spawns, std::span<const double> starts, int phase,
                                   const std::function<bool(const std::string& templ)>& pick);

// `got` entry by entry against `want`: template, place, tag and game time; a fatal failure when they
// differ in length.
void expect_same_spawns(const std::vector<Spawn>& got, const std::vector<Spawn>& want);

}  // namespace testing_support

// One of the checks a test makes of the run they share, under its name, so a failure says which.
#define TIMELINE_CHECK(check, run) \
  do {                             \
    SCOPED_TRACE(#check);          \
    check(run);                    \
  } while (0)
