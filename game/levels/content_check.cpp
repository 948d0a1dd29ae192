/*
 * Replays a zone's schedules without running the game and turns what does not fit together into
 * sentences in a ZoneReport. check_zone builds the controller object, reads the zone's script from
 * it, fills the report with what the script holds, and has Walk simulate the four phases to learn
 * which begin and how far the calls read into the position tables. The hand-over and table checks
 * depend on that walk, so they come after it. The script lives in the built object, so what the
 * report keeps is copied out before the object is destroyed. print_zone then turns a finished
 * report into text.
 */
#include "game/levels/content_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <sstream>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/scheduler.h"
#include "game/levels/level_scripts.h"

namespace game {

namespace {

// The game controller's template: the seven level scripts ride on it.
constexpr const char* kController = "GameUI";

// The script's type differs by zone, so the zone number picks the component to ask for. Null means
// a zone outside 1 to 7 or an object without that script; the pointer is into `o`.
const LevelScript* script_on(const engine::GameObject& o, int zone) {
  switch (zone) {
    case 1: return o.get_component<Level1>();
    case 2: return o.get_component<Level2>();
    case 3: return o.get_component<Level3>();
    case 4: return o.get_component<Level4>();
    case 5: return o.get_component<Level5>();
    case 6: return o.get_component<Level6>();
    case 7: return o.get_component<Level7>();
    default: return nullptr;
  }
}

// "Level3_2" in zone 3 -> 2; 0 for anything else.
int phase_called(std::string_view call, int zone) {
  const std::string prefix = "Level" + std::to_string(zone) + "_";
  // Exactly one character may follow the prefix, so "Level3_12" gives 0. The length test also
  // guarantees that back() below has a character to read.
  if (call.size() != prefix.size() + 1 || call.substr(0, prefix.size()) != prefix) return 0;
  const int p = call.back() - '0';
  // A letter or a digit such as 7 gives a value outside 1 to 4 and so counts as no phase.
  return p >= 1 && p <= 4 ? p : 0;
}

// Rounds with the same on_grid that Walk uses for its due times, so a printed time agrees with the
// one the walk ordered calls by.
std::string seconds(double s) {
  std::ostringstream out;
  out << engine::Scheduler::on_grid(s);
  return out.str();
}

std::string entries(size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// `phase` must be 1 to 4: unlike LevelScript::schedule_of this does not clamp, and 0 would become
// a huge index.
const Schedule& schedule(const LevelScript& s, int phase) {
  const std::array<const Schedule*, 4> all{&s.phase1, &s.phase2, &s.phase3, &s.phase4};
  return *all[static_cast<size_t>(phase - 1)];
}

// Pairs phases with tables as LevelScript::current_table does. The strings are also the keys of
// Walk's read counts, so they must match those in table() and in check_zone's list.
const char* table_name(int phase) {
  static constexpr std::array<const char*, 4> names{"yposion", "y2posion", "y3posion", "y4posion"};
  return names[static_cast<size_t>(phase - 1)];
}

// Points into the script, or is null for an unknown name. check_zone dereferences the result
// unchecked, so a name added to its list needs a line here too.
const std::vector<float>* table(const LevelScript& s, std::string_view name) {
  if (name == "yposion") return &s.yposion;
  if (name == "y2posion") return &s.y2posion;
  if (name == "y3posion") return &s.y3posion;
  if (name == "y4posion") return &s.y4posion;
  if (name == "x2posion") return &s.x2posion;
  if (name == "fd_xposition") return &s.fd_xposition;
  return nullptr;
}

// Follows the timeline as the script runs it and counts what its spawner calls read.
class Walk {
 public:
  // Keeps references to all but the zone number, so the script, the spawner list and the report
  // must outlive the walk. The report must already hold its four phases.
  Walk(const LevelScript& script, int zone, const std::vector<SpawnerInfo>& spawners, ZoneReport& report)
      : s_(script), zone_(zone), spawners_(spawners), r_(report) {}

  // Calls can queue further calls, so this goes on until nothing is pending. It ends because
  // begin() queues a phase's schedule at most once.
  void run() {
    begin(1, 0);
    while (!pending_.empty()) {
      // The earliest call goes first, and equal times fall back to scheduling order. The exact
      // comparison relies on queued times having been put on the scheduler's grid.
      const auto next = std::min_element(pending_.begin(), pending_.end(), [](const Due& a, const Due& b) {
        return a.at != b.at ? a.at < b.at : a.seq < b.seq;
      });
      // Copied before the erase, because call() may begin a phase and grow pending_, which would
      // invalidate a reference into it.
      const Due due = *next;
      pending_.erase(next);
      call(due.call, due.at);
    }
  }
  // Complete once run() has returned. A table that no call read has no entry here.
  const std::map<std::string, size_t>& reads() const { return reads_; }

 private:
  struct Due {
    // Seconds since the zone began, whereas TimedCall::at counts from the start of its phase.
    double at;
    uint64_t seq;
    std::string call;
  };

  // Mirrors the index and scheduling steps of LevelScript::run_phase and must change with them.
  // pending_ is left alone: if phase 1 hands over at 32 s, its call at 40 s still runs, and reads
  // y2posion; a phase 2 call at 3 s falls due at 35 s.
  void begin(int m, double now) {
    PhaseReport& p = r_.phases[static_cast<size_t>(m - 1)];
    // Refusing a second start also keeps the walk finite: a phase that called itself would
    // otherwise queue its schedule again and again.
    if (p.begins) {
      r_.problems.push_back("phase " + std::to_string(m) + " begins a second time at " + seconds(now) +
                            " s: a phase is handed over to once");
      return;
    }
    // Set before the calls are gone through, since a call due at 0 s may lead straight back here.
    p.begins = true;
    p.begins_at = now;
    gate_ = m;
    yindex_ = 0;
    // The fire dragons' own index restarts with phase 3 alone, so late calls in phase 4 carry on
    // from where it stood.
    if (m == 3) fd_index_ = 0;
    // As the script does: a call due the moment the phase begins runs at once, the others wait.
    for (const TimedCall& c : schedule(s_, m).calls) {
      // A hand-over at 0 s begins the next phase inside this loop. The rows after it are still
      // handled, with `now` unchanged but with the new phase's table current.
      if (c.at > 0)
        pending_.push_back({engine::Scheduler::on_grid(now + c.at), seq_++, c.call});
      else
        call(c.call, now);
    }
  }

  // A phase name moves the timeline on; a spawner name counts its reads and then moves the index.
  void call(const std::string& name, double now) {
    if (const int p = phase_called(name, zone_)) {
      begin(p, now);
      return;
    }
    const auto s = std::find_if(spawners_.begin(), spawners_.end(), [&](const SpawnerInfo& i) { return i.name == name; });
    if (s == spawners_.end()) return;  // a check point
    const auto read = [this](const std::string& t, size_t index) {
      size_t& n = reads_[t];
      // Indices start at 0, so reading index 4 means five entries are needed. The maximum is kept
      // because x2posion can be read in several phases, each restarting the index at 0.
      n = std::max(n, index + 1);
    };
    switch (s->reads) {
      case SpawnerInfo::Reads::table:
        // The table follows the phase running now, not the phase whose schedule holds the call.
        read(table_name(gate_), yindex_);
        break;
      case SpawnerInfo::Reads::fire_dragon:
        read(table_name(gate_), yindex_);
        read("fd_xposition", fd_index_++);
        break;
      case SpawnerInfo::Reads::x_table:
        read("x2posion", yindex_);
        read("y2posion", yindex_);
        break;
      case SpawnerInfo::Reads::nothing:
        break;
    }
    // Some spawners move the index without reading, so the tables keep a place for them: a read at
    // index 3, then GenWallSand, then another read at index 5 needs six entries. The index also
    // runs on past a table's end, where LevelScript::spawn would stop, so that the shortfall can
    // be counted.
    if (s->moves_index) ++yindex_;
  }

  const LevelScript& s_;
  int zone_;
  const std::vector<SpawnerInfo>& spawners_;
  ZoneReport& r_;
  // Unsorted; run() searches it for the next call.
  std::vector<Due> pending_;
  // Counts on across phases, so a call left over from an earlier phase goes before a later phase's
  // call due at the same moment.
  uint64_t seq_ = 0;
  // The phase that began last, which decides the table read.
  int gate_ = 1;
  size_t yindex_ = 0, fd_index_ = 0;
  std::map<std::string, size_t> reads_;  // table -> entries read
};

// An unset reference gives "", which the report's readers take as no template.
std::string template_name(const engine::TemplateRef& ref) { return ref ? ref.get()->name : std::string(); }

// Needs the walk to have run, since it reads `begins`. The schedules themselves are read directly,
// so the hand-overs of a phase the timeline does not reach are checked as well.
void check_hand_overs(const LevelScript& s, int zone, ZoneReport& r) {
  const std::string level = "Level" + std::to_string(zone) + "_";
  for (int m = 1; m <= 4; ++m) {
    PhaseReport& p = r.phases[static_cast<size_t>(m - 1)];
    const std::string phase = "phase " + std::to_string(m);
    int hand_overs = 0;
    for (const TimedCall& c : schedule(s, m).calls) {
      const int to = phase_called(c.call, zone);
      if (!to) continue;
      // The first hand-over in written order, which need not be the earliest in time.
      if (++hand_overs == 1) p.hands_over_at = c.at;
      if (m == 4)
        r.problems.push_back(phase + " calls " + c.call + ": the last phase ends only with its boss");
      else if (to != m + 1)
        r.problems.push_back(phase + " hands over to " + c.call + " at " + seconds(c.at) + " s; the next phase is " +
                             level + std::to_string(m + 1));
    }
    // A hand-over to the wrong phase still counts as one, so it is reported once above and not
    // again here as missing.
    if (m < 4 && hand_overs == 0)
      r.problems.push_back(phase + " never hands over: its schedule has no " + level + std::to_string(m + 1));
    if (hand_overs > 1) r.problems.push_back(phase + " hands over " + std::to_string(hand_overs) + " times");
    // A phase can have a correct hand-over of its own and still not begin, when the chain breaks
    // before it.
    if (!p.begins) r.problems.push_back(phase + " never begins");
  }
}

void collect_names(const engine::ObjectSpec& def, std::vector<std::string>& out) {
  out.push_back(def.name);
  for (const engine::ObjectSpec& part : def.parts) collect_names(part, out);
}

// Every object name `so` brings into its scene; true when it or one inside it is made from `controller`.
bool collect_names(const engine::SceneObject& so, const engine::Template* controller, std::vector<std::string>& out) {
  // Compares addresses, so `controller` must come from the same template library as the scenes'
  // references.
  bool holds = so.templ == controller;
  if (so.templ) {
    collect_names(so.templ->root, out);
    // A placed template may be given its own name in the scene; both that name and the template's
    // are then accepted.
    if (!so.name.empty()) out.push_back(so.name);
  } else {
    out.push_back(so.name);
  }
  // The call stands left of || on purpose: the other way round, a controller already found would
  // skip the remaining children and lose their names.
  for (const engine::SceneObject& child : so.children) holds = collect_names(child, controller, out) || holds;
  return holds;
}

// A scene object the script finds by name when it starts must be in every scene that places the
// controller; a name it would not find is only a warning in the log when the zone starts.
// The object must stand in every scene that places the controller, or be one the zone places itself
// when it starts (its `Scenery`, objects named for their templates).
void check_scene_object(engine::Engine& e, const engine::Template* controller, const char* field,
                        const std::string& name, const LevelScript& s, ZoneReport& r) {
  // An empty name is already reported by check_setup.
  if (name.empty()) return;
  for (const engine::TemplateRef& t : s.Scenery)
    if (t && t.name() == name) return;
  for (const std::string& scene_name : e.templates().scene_names()) {
    const engine::SceneSpec* scene = e.templates().find_scene(scene_name);
    std::vector<std::string> names;
    bool holds = false;
    for (const engine::SceneObject& so : scene->objects) holds = collect_names(so, controller, names) || holds;
    // Scenes that do not place the controller are passed over, as the script does not start from
    // them.
    if (holds && std::find(names.begin(), names.end(), name) == names.end())
      r.problems.push_back(std::string(field) + " names \"" + name + "\", which the scene \"" + scene_name +
                           "\" does not hold");
  }
}

// The zone limits follow the script: RealTime1S lays tiles below zone 6, zones 5 and 6 have the
// BounsAll field, and run_phase shows LevelObj in phase 2. r.boss_field must be filled in
// beforehand.
void check_setup(const LevelScript& s, int zone, ZoneReport& r) {
  if (!s.sound_bg) r.problems.push_back("sound_bg names no music");
  if (!s.sound_boss) r.problems.push_back("sound_boss names no boss music");
  if (!s.Boss) r.problems.push_back(r.boss_field + " names no boss template");
  if (s.SpaceDust.name.empty()) r.problems.push_back("SpaceDust names no scene object");
  if (zone <= 5 && s.tiles.empty()) r.problems.push_back("tiles: the zone clock lays no ground");
  if ((zone == 5 || zone == 6) && !s.BounsAll) r.problems.push_back("BounsAll names no template (phase 1 places it)");
  if (zone >= 6 && s.LevelObj.name.empty())
    r.problems.push_back("Level" + std::to_string(zone) + "Obj names no scene object (phase 2 shows it)");
}

}  // namespace

ZoneReport check_zone(engine::Engine& e, int zone) {
  ZoneReport r;
  r.zone = zone;
  r.script = "Level" + std::to_string(zone);
  r.boss_field = "L" + std::to_string(zone) + "_Boss";
  // All four phases are made before any return, so code indexing with m - 1 finds its entry even
  // when a schedule is empty.
  for (int m = 1; m <= 4; ++m) r.phases.push_back({m});
  const engine::Template* controller = e.templates().find(kController);
  if (zone < 1 || zone > 7 || !controller) {
    r.problems.push_back(zone < 1 || zone > 7 ? "there is no zone " + std::to_string(zone)
                                              : std::string("no template \"") + kController + "\" holds the level scripts");
    return r;
  }
  // From here on each return must destroy the object first, and `s` below is valid only until
  // then.
  engine::GameObject& object = e.instantiate(*controller, engine::vec3(0.0f));
  const LevelScript* script = script_on(object, zone);
  if (!script) {
    r.problems.push_back("the template \"" + std::string(kController) + "\" has no " + r.script + " section");
    e.destroy(object);
    return r;
  }
  const LevelScript& s = *script;
  r.found = true;
  const std::vector<SpawnerInfo> spawners = LevelScript::spawner_table(zone);

  for (int m = 1; m <= 4; ++m) {
    PhaseReport& p = r.phases[static_cast<size_t>(m - 1)];
    p.clock_start = s.clock_start[m - 1];
    p.calls = schedule(s, m).calls.size();
    if (p.calls > 0) r.has_waves = true;
  }
  r.boss = template_name(s.Boss);
  r.music = s.sound_bg.name();
  r.boss_music = s.sound_boss.name();
  for (const ClockTile& t : s.tiles) r.tiles.push_back({t.clock, template_name(t.templ)});

  // With nothing scheduled, the hand-over, boss and table checks would only repeat that fact, so
  // just the setup and scene names are checked.
  if (!r.has_waves) {
    r.problems.push_back("no waves yet: phase1 to phase4 schedule nothing");
    check_setup(s, zone, r);
    check_scene_object(e, controller, "SpaceDust", s.SpaceDust.name, s, r);
    if (zone >= 6) check_scene_object(e, controller, zone == 6 ? "Level6Obj" : "Level7Obj", s.LevelObj.name, s, r);
    e.destroy(object);
    return r;
  }

  // The spawners the schedules call, in the order first called.
  for (int m = 1; m <= 4; ++m) {
    // Counts calls as written, whether or not the timeline reaches their phase.
    for (const TimedCall& c : schedule(s, m).calls) {
      const auto info = std::find_if(spawners.begin(), spawners.end(), [&](const SpawnerInfo& i) { return i.name == c.call; });
      if (info == spawners.end()) continue;
      auto use = std::find_if(r.spawners.begin(), r.spawners.end(), [&](const SpawnerUse& u) { return u.spawner == c.call; });
      if (use == r.spawners.end()) {
        r.spawners.push_back({info->name, info->field, template_name(s.*(info->templ)), 0, {}});
        // push_back may have moved the vector's storage, so the iterator is taken afresh.
        use = std::prev(r.spawners.end());
      }
      ++use->calls;
      // Phases are visited in rising order, so comparing with the last one is enough to avoid
      // duplicates: calls in phases 1, 1 and 3 give [1, 3].
      if (use->phases.empty() || use->phases.back() != m) use->phases.push_back(m);
    }
  }

  Walk walk(s, zone, spawners, r);
  walk.run();
  check_hand_overs(s, zone, r);
  for (int m = 2; m <= 4; ++m) {
    // Equal values pass. With 0, 40, 30, 90 phase 3 is reported, and the loop stops at that first
    // step back.
    if (s.clock_start[m - 1] < s.clock_start[m - 2]) {
      std::ostringstream values;
      values << s.clock_start[0] << ", " << s.clock_start[1] << ", " << s.clock_start[2] << ", " << s.clock_start[3];
      r.problems.push_back("clock_start goes back in phase " + std::to_string(m) + ": [" + values.str() + "]");
      break;
    }
  }

  for (const SpawnerUse& u : r.spawners) {
    if (!u.templ.empty()) continue;
    const int n = u.calls;
    r.problems.push_back(u.spawner + " is called " + (n == 1 ? "once" : std::to_string(n) + " times") + " but " +
                         u.field + " names no template");
  }
  const auto boss = std::find_if(spawners.begin(), spawners.end(), [](const SpawnerInfo& i) { return i.boss; });
  if (boss != spawners.end() &&
      std::none_of(r.spawners.begin(), r.spawners.end(), [&](const SpawnerUse& u) { return u.spawner == boss->name; }))
    r.problems.push_back("no phase calls " + boss->name + ": the zone never ends");

  // Every table the zone has or its calls read, with what they read of it.
  for (const char* name : {"yposion", "y2posion", "y3posion", "y4posion", "x2posion", "fd_xposition"}) {
    const std::vector<float>* t = table(s, name);
    const auto read = walk.reads().find(name);
    const size_t n = read == walk.reads().end() ? 0 : read->second;
    // A table that is filled but unread stays in the report as "0 of n".
    if (t->empty() && n == 0) continue;
    r.tables.push_back({name, t->size(), n});
    // Ten entries against twelve reads gives "the last 2 calls make nothing". Spare entries are no
    // problem.
    if (n > t->size())
      r.problems.push_back(std::string(name) + " has " + entries(t->size()) + " but the timeline reads " + entries(n) +
                           (n - t->size() == 1 ? ": the last call makes nothing"
                                               : ": the last " + std::to_string(n - t->size()) + " calls make nothing"));
  }

  for (const SpawnerInfo& i : spawners) {
    if (i.field.empty() || !(s.*(i.templ))) continue;
    // Compared by field, since several spawners share one: Enemy1 counts as used if Enemy11B is
    // called, even when Enemy12B is not.
    const bool used = std::any_of(r.spawners.begin(), r.spawners.end(), [&](const SpawnerUse& u) { return u.field == i.field; });
    // The search keeps a shared field from being listed twice. Unused fields are not problems and
    // do not affect complete().
    if (!used && std::find(r.unused.begin(), r.unused.end(), i.field) == r.unused.end()) r.unused.push_back(i.field);
  }
  check_setup(s, zone, r);
  check_scene_object(e, controller, "SpaceDust", s.SpaceDust.name, s, r);
  if (zone >= 6) check_scene_object(e, controller, zone == 6 ? "Level6Obj" : "Level7Obj", s.LevelObj.name, s, r);
  e.destroy(object);
  return r;
}

void print_zone(std::ostream& out, const ZoneReport& r) {
  out << "zone " << r.zone << " (" << r.script << "): ";
  if (!r.found) {
    out << "not found\n";
    for (const std::string& p : r.problems) out << "    - " << p << "\n";
    return;
  }
  // Tested before complete(), because a zone without waves has at least that problem and would
  // otherwise show just a count.
  if (!r.has_waves)
    out << "no waves yet\n";
  else if (r.complete())
    out << "complete\n";
  else
    out << r.problems.size() << (r.problems.size() == 1 ? " problem\n" : " problems\n");
  if (r.has_waves) {
    for (const PhaseReport& p : r.phases) {
      out << "  phase " << p.phase << ": ";
      if (p.begins)
        out << "begins at " << seconds(p.begins_at) << " s";
      else
        out << "never begins";
      out << ", clock " << p.clock_start << ", " << p.calls << (p.calls == 1 ? " call" : " calls");
      if (p.hands_over_at >= 0) out << ", hands over at " << seconds(p.hands_over_at) << " s";
      out << "\n";
    }
    out << "  spawners:\n";
    for (const SpawnerUse& u : r.spawners) {
      out << "    " << u.spawner << " x" << u.calls << " (phase";
      if (u.phases.size() > 1) out << "s";
      for (size_t i = 0; i < u.phases.size(); ++i) out << (i ? ", " : " ") << u.phases[i];
      out << "): " << u.field << " = " << (u.templ.empty() ? "(none)" : "\"" + u.templ + "\"") << "\n";
    }
    if (!r.tables.empty()) {
      out << "  tables:";
      for (size_t i = 0; i < r.tables.size(); ++i)
        out << (i ? ", " : " ") << r.tables[i].table << " " << r.tables[i].read << " of " << r.tables[i].size << " read";
      out << "\n";
    }
  }
  out << "  tiles:";
  if (r.tiles.empty()) out << (r.zone >= 6 ? " none (this zone's clock only logs its value)" : " none");
  for (size_t i = 0; i < r.tiles.size(); ++i)
    out << (i ? ", " : " ") << r.tiles[i].templ << " at " << r.tiles[i].clock;
  out << "\n";
  out << "  boss: " << r.boss_field << " = " << (r.boss.empty() ? "(none)" : "\"" + r.boss + "\"") << "\n";
  out << "  music: " << (r.music.empty() ? "(none)" : "\"" + r.music + "\"") << ", boss music "
      << (r.boss_music.empty() ? "(none)" : "\"" + r.boss_music + "\"") << "\n";
  if (!r.unused.empty()) {
    out << "  set but not called for:";
    for (size_t i = 0; i < r.unused.size(); ++i) out << (i ? ", " : " ") << r.unused[i];
    out << "\n";
  }
  if (!r.problems.empty()) {
    out << (r.has_waves ? "  missing:\n" : "  lacks:\n");
    for (const std::string& p : r.problems) out << "    - " << p << "\n";
  }
}

}  // namespace game
