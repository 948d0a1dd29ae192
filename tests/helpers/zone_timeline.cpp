/*
 * Plays a zone's level script frame by frame inside the test process, then helps compare what it
 * spawned with a written schedule. play_timeline sets up the shared game::run_state, boots a
 * session and fills a TimelineRun through the engine's spawn hook and a look at the script after
 * each frame. in_firing_order turns schedule rows into the same Spawn form, and spawns_in_phase
 * cuts a recording down to one phase. expect_same_spawns then pairs the two lists by index, so
 * both must be in firing order.
 */
#include "helpers/zone_timeline.h"

#include <algorithm>
#include <sstream>

#include "app/session.h"
#include "game/state/run_state.h"
#include "helpers/game_frame.h"
#include "helpers/math_asserts.h"
#include "helpers/temp_dir.h"

namespace testing_support {

Spawn spawn_of(const engine::GameObject& obj, const engine::Template& t, double time) {
  const engine::GameObject* parent = obj.parent();
  const engine::Template* pt = parent && parent->parent() ? parent->parent()->source_template() : nullptr;
  if (!pt && parent) pt = parent->source_template();
  return {t.name, obj.position(), obj.tag().name(), time, obj.rotation(), pt ? pt->name : ""};
}

void record_spawns(engine::Engine& e, std::vector<Spawn>& spawns) {
  // Assigning the hook replaces the one before it, so calling this from a play_timeline hook ends
  // that run's own recording.
  e.on_spawn = [&e, &spawns](const engine::GameObject& obj, const engine::Template& t) {
    spawns.push_back(spawn_of(obj, t, e.time().time()));
  };
}

engine::GameObject* find_root(const engine::Engine& e, const std::string& templ) {
  for (engine::GameObject* o : e.objects())
    if (o->source_template() && o->source_template()->name == templ && !o->parent()) return o;
  return nullptr;
}

void play_timeline(const TimelinePlay& play, const FindScript& script, TimelineRun& out) {
  {
    // Declared before the session, so the folder is removed only after the session has closed.
    TempDir data;
    game::run_state.menu.which_zone = play.zone;
    game::run_state.ui.scense_stop = false;
    app::Session session(invincible_zone_options(data.path(), play.zone, play.phase));
    // Capturing starts before boot, so the log also holds what booting writes.
    engine::LogCapture capture(session.engine().log());
    std::ostringstream err;
    if (session.boot(err) >= 0) {
      ADD_FAILURE() << err.str();
    } else {
      out.booted = true;
      game::run_state.menu.is_music_on = play.music;
      engine::Engine& e = session.engine();
      // Installed after boot, so objects made while booting are not recorded. A spawn that `keep`
      // rejects skips `on_spawn` too.
      e.on_spawn = [&](const engine::GameObject& obj, const engine::Template& t) {
        if (play.keep && !play.keep(t.name)) return;
        out.spawns.push_back(spawn_of(obj, t, e.time().time()));
        if (play.on_spawn) play.on_spawn(e, obj, t);
      };
      // Sixty steps of 1/60 may add up to just under 1.0; the slack keeps that from costing an
      // extra frame.
      while (e.time().time() + 1e-6 < play.seconds) {
        e.frame(kFrameStep);
        if (game::run_state.ui.scense_stop && out.ground_stopped_at < 0) out.ground_stopped_at = e.time().time();
        // Overwritten each frame, so a phase's last value stays: gate 3 writes slot 2. The range
        // test keeps the index inside the four slots.
        if (const game::LevelScript* s = script(e); s && s->enabled() && s->gate() >= 1 && s->gate() <= 4)
          out.index_at_end[s->gate() - 1] = s->yindex();
        if (play.after_frame && !play.after_frame(e)) break;
      }
      if (play.at_end) play.at_end(e);
      out.log = capture.entries();
      out.warnings = capture.count_at_least(engine::LogLevel::warning);
    }
  }
  // What the run left in the state that outlives a scene (the zone, the music switch, the halted
  // ground, the score) would carry into the next test of the program.
  game::run_state.reset();
}

double logged_at(const std::vector<engine::LogEntry>& log, const std::string& message, double from) {
  for (const auto& entry : log)
    if (entry.message == message && entry.time >= from) return entry.time;
  return -1;
}

// A missing message compares as later than any line found.
size_t line_index(const std::vector<engine::LogEntry>& log, const std::string& message) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].message == message) return i;
  return log.size();
}

std::vector<double> every(double first, int count, double spacing) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) out.push_back(first + spacing * i);
  return out;
}

std::vector<engine::vec3> at_x(float x, const std::vector<float>& ys) {
  std::vector<engine::vec3> out;
  for (float y : ys) out.push_back({x, y, 0});
  return out;
}

std::vector<engine::vec3> points(std::initializer_list<std::pair<float, float>> xy) {
  std::vector<engine::vec3> out;
  for (const auto& [x, y] : xy) out.push_back({x, y, 0});
  return out;
}

std::vector<Spawn> in_firing_order(const std::vector<Wave>& rows, double phase_start, std::vector<size_t>* listed) {
  std::vector<std::pair<Spawn, size_t>> all;
  for (const Wave& w : rows) {
    for (size_t i = 0; i < w.at.size(); ++i) {
      // With several points, `at` throws if a row has fewer points than times.
      const engine::vec3 p = w.where.size() == 1 ? w.where[0] : w.where.at(i);
      all.push_back({{w.templ, p, w.tag, phase_start + w.at[i], engine::quat(1, 0, 0, 0), ""}, all.size()});
    }
  }
  // Times within 1e-6 count as ties, and the stable sort keeps those as listed. Rows at {0, 2} and
  // {1} give `listed` 0, 2, 1.
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.first.time < b.first.time - 1e-6; });
  std::vector<Spawn> out;
  if (listed) listed->clear();
  for (auto& [spawn, place] : all) {
    out.push_back(std::move(spawn));
    if (listed) listed->push_back(place);
  }
  return out;
}

// Needs `phase` of at least 1 and `starts[phase]` to exist. Both bounds sit 1e-6 early, so with
// starts 0, 30, 60 a spawn at 59.9999999 belongs to phase 3.
std::vector<Spawn> spawns_in_phase(const std::vector<Spawn>& spawns, std::span<const double> starts, int phase,
                                   const std::function<bool(const std::string& templ)>& pick) {
  std::vector<Spawn> out;
  const auto p = static_cast<size_t>(phase);
  for (const Spawn& s : spawns)
    if (pick(s.templ) && s.time >= starts[p - 1] - 1e-6 && s.time < starts[p] - 1e-6) out.push_back(s);
  return out;
}

void expect_same_spawns(const std::vector<Spawn>& got, const std::vector<Spawn>& want) {
  // Returns from this function on a mismatch, which keeps `got[i]` in range below.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + " " + want[i].templ);
    EXPECT_EQ(got[i].templ, want[i].templ);
    EXPECT_TRUE(near(got[i].position, want[i].position));
    EXPECT_EQ(got[i].tag, want[i].tag);
    EXPECT_NEAR(got[i].time, want[i].time, 1e-6);
  }
}

}  // namespace testing_support
