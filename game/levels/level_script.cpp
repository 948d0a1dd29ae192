#include "game/levels/level_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/load_context.h"
#include "engine/render/model.h"
#include "game/levels/back_g_move.h"
#include "game/levels/content_check.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/play/zone_cards.h"
#include "game/state/launch.h"
#include "game/state/tags.h"

namespace game {

namespace {

using engine::TemplateRef;

// How a spawner places what it makes.
enum class Rule : uint8_t {
  fixed_x,      // x fixed, y the current entry; the index moves on
  column,       // x the current entry, y fixed (zone 3's fire columns)
  fire_dragon,  // x from fd_xposition, y the current entry; both indices move on
  x_table,      // x from x2posion, y from y2posion, both at the index
  fixed_point,  // the position given; the index moves on only when `skips` is set
  boss,         // the zone's boss at its point, tagged "Enemy"; no index is touched
};

enum TagKind : uint8_t { kEnemy, kEnemy11, kEnemy12, kEnemy13, kEnemy14, kScene, kNoTag };

constexpr uint8_t zones(std::initializer_list<int> list) {
  uint8_t m = 0;
  for (int z : list) m = static_cast<uint8_t>(m | (1u << (z - 1)));
  return m;
}
constexpr uint8_t kAllZones = 0x7f;

struct Spawner {
  const char* name;
  uint8_t zones;
  TemplateRef LevelScript::*templ;
  Rule rule;
  float x, y, z;
  TagKind tag;
  bool skips = false;     // a fixed point that still moves the index on by one
  bool backdrop = false;  // kept in L1BG, destroyed when the boss dies
  bool stops_ground = false;
};

using L = LevelScript;
constexpr float kIn = 25;    // where the ordinary waves enter on the right
constexpr float kNear = 22;  // the heavier ones
const std::array<Spawner, LevelScript::kSpawnerCount> kSpawners{{
    {"Enemy11B", kAllZones, &L::Enemy1, Rule::fixed_x, kIn, 0, 0, kEnemy11},
    {"Enemy12B", kAllZones, &L::Enemy1, Rule::fixed_x, kIn, 0, 0, kEnemy12},
    {"Enemy13B", zones({1, 2, 3, 4, 5}), &L::Enemy1, Rule::fixed_x, kIn, 0, 0, kEnemy13},
    {"Enemy14B", zones({1, 4, 5, 6, 7}), &L::Enemy1, Rule::fixed_x, kIn, 0, 0, kEnemy14},
    {"Enemy15B", kAllZones, &L::Enemy15, Rule::fixed_x, kIn, 0, 0, kEnemy},
    {"Enemy16B", kAllZones, &L::Enemy16, Rule::fixed_x, kIn, 0, 0, kEnemy},
    {"Enemy16BB", zones({2, 5, 6}), &L::Enemy16, Rule::fixed_x, -21.5f, 0, 0, kEnemy},
    {"Enemy21B", zones({1, 2, 3, 4, 5, 6}), &L::Enemy21, Rule::fixed_x, kIn, 0, 0, kEnemy},
    {"Enemy22B", kAllZones, &L::Enemy22, Rule::fixed_x, kIn, 0, 0, kEnemy},
    {"Enemy23B", zones({1, 2, 3, 4, 7}), &L::Enemy23, Rule::fixed_x, kIn, 0, 0, kEnemy},
    {"Enemy24B", zones({1, 2, 3, 4, 7}), &L::Enemy24, Rule::fixed_x, kIn, 0, 0, kEnemy},
    {"Enemy3B", kAllZones, &L::Enemy3, Rule::fixed_x, kIn, 0, 0, kEnemy},
    {"Enemy32B", zones({2, 3, 4, 5, 6, 7}), &L::Enemy32, Rule::fixed_x, kIn, 0, 0, kEnemy},
    // Zone 1's dragons rise from below or drop from above, just in front of the ground.
    {"Dragon11B", zones({1}), &L::Dragon1, Rule::fixed_x, 4, 0, 0.1f, kEnemy},
    {"Dragon12B", zones({1}), &L::Dragon2, Rule::fixed_x, -11, 0, 0.1f, kEnemy},
    {"Dragon13B", zones({1}), &L::Dragon3, Rule::fixed_x, 18, 0, 0.1f, kEnemy},
    {"Dragon14B", zones({1}), &L::Dragon4, Rule::fixed_x, -1, 0, 0.1f, kEnemy},
    {"GenWallSand", zones({1}), &L::WallSand, Rule::fixed_point, 30, 3, 0, kEnemy, true},
    {"L1BgbB", zones({1}), &L::L1_Bgb, Rule::fixed_point, 0, -3.3f, 300, kNoTag, true, true},
    {"EnemyMoai21B", zones({2}), &L::EnemyMoai21, Rule::fixed_x, kNear, 0, 0, kEnemy},
    {"Enemy61B", zones({3}), &L::Enemy61, Rule::fixed_x, kNear, 0, 0, kEnemy},
    {"EnemyF1B", zones({3}), &L::EnemyFire1, Rule::column, 0, -8, 0, kEnemy},
    {"EnemyF2B", zones({3}), &L::EnemyFire2, Rule::column, 0, -12, 0, kEnemy},
    {"EnemyFD1B", zones({3}), &L::EnemyFDragon1, Rule::fire_dragon, 0, 0, 0, kEnemy},
    {"EnemyFD2B", zones({3}), &L::EnemyFDragon2, Rule::fire_dragon, 0, 0, 0, kEnemy},
    {"EnemyFD3B", zones({3}), &L::EnemyFDragon3, Rule::fire_dragon, 0, 0, 0, kEnemy},
    {"EnemyFD4B", zones({3}), &L::EnemyFDragon4, Rule::fire_dragon, 0, 0, 0, kEnemy},
    {"EnemyFD5B", zones({3}), &L::EnemyFDragon5, Rule::fire_dragon, 0, 0, 0, kEnemy},
    {"EnemyFD6B", zones({3}), &L::EnemyFDragon6, Rule::fire_dragon, 0, 0, 0, kEnemy},
    {"Enemy71B", zones({4, 5, 6, 7}), &L::Enemy71, Rule::fixed_x, kNear, 0, 0, kEnemy},
    {"EnemyICE1B", zones({4}), &L::EnemyIce1, Rule::fixed_x, kNear, 0, 0, kEnemy},
    // Zone 4's ice blocks are scenery the falling pieces land on.
    {"EnemyICEB1B", zones({4}), &L::EnemyIceB1, Rule::fixed_x, 19, 0, 0, kScene},
    {"EnemyICEB2B", zones({4}), &L::EnemyIceB2, Rule::fixed_x, 19, 0, 0, kScene},
    {"EnemyICEB3B", zones({4}), &L::EnemyIceB3, Rule::fixed_x, 19, 0, 0, kScene},
    {"EnemyICEB4B", zones({4}), &L::EnemyIceB4, Rule::fixed_x, 19, 0, 0, kScene},
    {"EnemyICEB5B", zones({4}), &L::EnemyIceB5, Rule::fixed_x, 19, 0, 0, kScene},
    {"EnemyICEB6B", zones({4}), &L::EnemyIceB6, Rule::fixed_x, 19, 0, 0, kScene},
    {"Enemy72B", zones({5}), &L::Enemy72, Rule::fixed_x, kNear, 0, 0, kEnemy},
    {"Enemy73B", zones({5}), &L::Enemy73, Rule::fixed_x, kNear, 0, 0, kEnemy},
    {"EnemyB1B", zones({7}), &L::EnemyB1, Rule::fixed_x, kNear, 0, 0, kEnemy},
    {"Enemy11BX", zones({6, 7}), &L::Enemy1, Rule::x_table, 0, 0, 0, kEnemy11},
    {"Enemy12BX", zones({7}), &L::Enemy1, Rule::x_table, 0, 0, 0, kEnemy12},
    {"Enemy3BX", zones({6}), &L::Enemy3, Rule::x_table, 0, 0, 0, kEnemy},
    {"Enemy16BX", zones({6, 7}), &L::Enemy16, Rule::x_table, 0, 0, 0, kEnemy},
    {"Enemy22BX", zones({7}), &L::Enemy22, Rule::x_table, 0, 0, 0, kEnemy},
    {"Enemy32BX", zones({6}), &L::Enemy32, Rule::x_table, 0, 0, 0, kEnemy},
    {"Enemy71BX", zones({6}), &L::Enemy71, Rule::x_table, 0, 0, 0, kEnemy},
    {"EnemyW1B", zones({6}), &L::EnemyW1, Rule::x_table, 0, 0, 0, kEnemy},
    {"EnemyB1BB", zones({7}), &L::EnemyB1, Rule::x_table, 0, 0, 0, kEnemy},
    // Zone 1's boss halts the ground, and zone 4's, whose cavern would otherwise run out under its
    // fight, and zone 5's, which fights under the canopy of its last pieces; the others fight over a
    // scrolling one.
    {"L1BossB", zones({1}), &L::Boss, Rule::boss, 25, 0, 0, kEnemy, false, false, true},
    {"L2BossB", zones({2}), &L::Boss, Rule::boss, 21, -3, 0, kEnemy},
    {"L3BossB", zones({3}), &L::Boss, Rule::boss, 29, 0, 0, kEnemy},
    {"L4BossB", zones({4}), &L::Boss, Rule::boss, 21, 0, 0, kEnemy, false, false, true},
    {"L5BossB", zones({5}), &L::Boss, Rule::boss, 22.5f, 0, 0, kEnemy, false, false, true},
    {"L6BossB", zones({6}), &L::Boss, Rule::boss, 22.5f, 0, -1, kEnemy},
    {"L7BossB", zones({7}), &L::Boss, Rule::boss, 42, -9, 0, kEnemy},
}};

const engine::Tag& tag_of(TagKind kind) {
  const GameTags& g = GameTags::get();
  static const std::array<engine::Tag, 7> tags{g.Enemy,   g.Enemy11, g.Enemy12,    g.Enemy13,
                                               g.Enemy14, g.Scene,   engine::Tag()};
  return tags[kind];
}

bool in_zone(const Spawner& s, int zone) { return (s.zones >> (zone - 1)) & 1u; }

// "Level3_2" -> 3, 2; false for anything else.
bool parse_phase_name(std::string_view name, int& zone, int& phase) {
  if (name.size() != 8 || name.substr(0, 5) != "Level" || name[6] != '_') return false;
  zone = name[5] - '0';
  phase = name[7] - '0';
  return zone >= 1 && zone <= 7 && phase >= 1 && phase <= 4;
}

}  // namespace

bool is_level_call(std::string_view name) {
  int z = 0, p = 0;
  if (parse_phase_name(name, z, p)) return true;
  if (name == "Check_Point2" || name == "Check_Point3") return true;
  return std::any_of(kSpawners.begin(), kSpawners.end(), [&](const Spawner& s) { return name == s.name; });
}

const std::vector<std::pair<const char*, TemplateRef LevelScript::*>>& LevelScript::template_fields(int zone) {
  // Every zone has the eight common enemies; the others follow from the spawners the zone uses.
  static const std::array<std::vector<std::pair<const char*, TemplateRef L::*>>, 7> per_zone = [] {
    const std::pair<const char*, TemplateRef L::*> common[] = {
        {"Enemy1", &L::Enemy1},   {"Enemy15", &L::Enemy15}, {"Enemy16", &L::Enemy16}, {"Enemy21", &L::Enemy21},
        {"Enemy22", &L::Enemy22}, {"Enemy23", &L::Enemy23}, {"Enemy24", &L::Enemy24}, {"Enemy3", &L::Enemy3}};
    const std::pair<const char*, TemplateRef L::*> others[] = {{"Enemy32", &L::Enemy32},
                                                               {"Dragon1", &L::Dragon1},
                                                               {"Dragon2", &L::Dragon2},
                                                               {"Dragon3", &L::Dragon3},
                                                               {"Dragon4", &L::Dragon4},
                                                               {"WallSand", &L::WallSand},
                                                               {"L1_Bgb", &L::L1_Bgb},
                                                               {"EnemyMoai21", &L::EnemyMoai21},
                                                               {"Enemy61", &L::Enemy61},
                                                               {"EnemyFire1", &L::EnemyFire1},
                                                               {"EnemyFire2", &L::EnemyFire2},
                                                               {"EnemyFDragon1", &L::EnemyFDragon1},
                                                               {"EnemyFDragon2", &L::EnemyFDragon2},
                                                               {"EnemyFDragon3", &L::EnemyFDragon3},
                                                               {"EnemyFDragon4", &L::EnemyFDragon4},
                                                               {"EnemyFDragon5", &L::EnemyFDragon5},
                                                               {"EnemyFDragon6", &L::EnemyFDragon6},
                                                               {"Enemy71", &L::Enemy71},
                                                               {"Enemy72", &L::Enemy72},
                                                               {"Enemy73", &L::Enemy73},
                                                               {"EnemyIce1", &L::EnemyIce1},
                                                               {"EnemyIceB1", &L::EnemyIceB1},
                                                               {"EnemyIceB2", &L::EnemyIceB2},
                                                               {"EnemyIceB3", &L::EnemyIceB3},
                                                               {"EnemyIceB4", &L::EnemyIceB4},
                                                               {"EnemyIceB5", &L::EnemyIceB5},
                                                               {"EnemyIceB6", &L::EnemyIceB6},
                                                               {"EnemyW1", &L::EnemyW1},
                                                               {"EnemyB1", &L::EnemyB1}};
    std::array<std::vector<std::pair<const char*, TemplateRef L::*>>, 7> out;
    for (int z = 1; z <= 7; ++z) {
      auto& list = out[static_cast<size_t>(z - 1)];
      list.assign(std::begin(common), std::end(common));
      for (const auto& other : others) {
        // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
        const auto member = other.second;
        const bool used = std::any_of(kSpawners.begin(), kSpawners.end(),
                                      [&](const Spawner& s) { return s.templ == member && in_zone(s, z); });
        if (used) list.emplace_back(other.first, member);
      }
      if (z == 5 || z == 6) list.emplace_back("BounsAll", &L::BounsAll);
    }
    return out;
  }();
  return per_zone[static_cast<size_t>(zone - 1)];
}

std::vector<std::pair<std::string, size_t>> LevelScript::spawners_of(int zone) {
  std::vector<std::pair<std::string, size_t>> out;
  for (size_t i = 0; i < kSpawners.size(); ++i) {
    if (in_zone(kSpawners[i], zone)) out.emplace_back(kSpawners[i].name, i);
  }
  return out;
}

std::vector<SpawnerInfo> LevelScript::spawner_table(int zone) {
  std::vector<SpawnerInfo> out;
  for (const Spawner& s : kSpawners) {
    if (!in_zone(s, zone)) continue;
    SpawnerInfo info;
    info.name = s.name;
    info.templ = s.templ;
    info.boss = s.rule == Rule::boss;
    info.moves_index = !info.boss && (s.rule != Rule::fixed_point || s.skips);
    switch (s.rule) {
      case Rule::fixed_x:
      case Rule::column: info.reads = SpawnerInfo::Reads::table; break;
      case Rule::fire_dragon: info.reads = SpawnerInfo::Reads::fire_dragon; break;
      case Rule::x_table: info.reads = SpawnerInfo::Reads::x_table; break;
      case Rule::fixed_point:
      case Rule::boss: info.reads = SpawnerInfo::Reads::nothing; break;
    }
    static constexpr std::array<const char*, 7> kBossFields{"L1_Boss", "L2_Boss", "L3_Boss", "L4_Boss",
                                                            "L5_Boss", "L6_Boss", "L7_Boss"};
    if (info.boss) info.field = kBossFields[static_cast<size_t>(zone - 1)];
    for (const auto& [name, member] : template_fields(zone))
      if (member == s.templ) info.field = name;
    out.push_back(std::move(info));
  }
  return out;
}

engine::GameObject* LevelScript::L1BG() const { return engine().get(L1BG_); }

std::string LevelScript::phase_name(int phase) const {
  return "Level" + std::to_string(zone_) + "_" + std::to_string(phase);
}

const Schedule& LevelScript::schedule_of(int phase) const {
  const std::array<const Schedule*, 4> s{&phase1, &phase2, &phase3, &phase4};
  return *s[static_cast<size_t>(std::clamp(phase, 1, 4) - 1)];
}

void LevelScript::start() {
  // The zone's title card says the zone's own name.
  if (ZoneCards* cards = game_object().get_component<ZoneCards>()) cards->set_zone_name(ZoneName);
  engine::Engine& e = engine();
  // 1. Both musics play on one source on this object, shared by the seven scripts.
  audioBG = game_object().get_component<engine::AudioSource>();
  if (!audioBG) audioBG = &game_object().add_component<engine::AudioSource>();
  // The boss's tune is made in the background while the zone is flown, so it starts on its cue
  // (the zone's own tune, played now, is made as it is asked for and joins a moment later).
  if (engine::Audio* audio = engine::Audio::of(e); audio && MenuStart::is_music_on == 1) audio->prepare(sound_boss);
  gameui = e.find_object_of_type<GameUI>();
  for (const engine::TemplateRef& t : Scenery) {
    if (t) e.instantiate(*t.get(), t.get()->root.position, t.get()->root.rotation);
  }
  SpaceDust.resolve(e, type().name(), "SpaceDust");
  LevelObj.resolve(e, type().name(), zone_ == 6 ? "Level6Obj" : "Level7Obj");
  // The shared enemies in this zone's colours (or their own, where the zone gives none).
  if (auto* models = e.service<engine::ModelLibrary>()) models->use_colours(colours.name());

  // 2.
  yindex_ = 0;

  // The developer's shortcut into a later phase: that phase starts now, with the clock where it
  // would stand and whatever the earlier phases had scheduled from that moment on. It is taken
  // once: the next zone a boss opens starts from its beginning.
  int first = 1;
  if (Launch* launch = e.service<Launch>(); launch && launch->phase > 1) {
    first = std::min(launch->phase, 4);
    launch->phase = 1;
  }
  if (first == 1) {
    run_phase(1);  // 3.
    PlackMusic();  // 4.
    return;
  }
  // What the skipped phases would have left: the ground running and the dust showing, and in
  // zones 6 and 7 their scenery up. In phase 4 the background music goes first so the boss music,
  // which that phase starts, is the one left playing.
  GameUI::scense_stop = false;
  if (engine::GameObject* dust = SpaceDust.get(e)) dust->set_active(true);
  if (engine::GameObject* scenery = LevelObj.get(e); scenery && first > 2) scenery->set_active(true);
  carry_into(first);
  if (first == 4) PlackMusic();
  run_phase(first);
  if (first != 4) PlackMusic();
}

double LevelScript::time_to(int k, int phase) const {
  // A phase ends when its hand-over call falls due; following the hand-overs from phase k to
  // `phase` gives how long after k's start `phase` begins.
  double until = 0;
  int reached = k;
  for (int hops = 0; reached != phase && hops < 4; ++hops) {
    const auto& calls = schedule_of(reached).calls;
    const auto handover = std::find_if(calls.begin(), calls.end(), [&](const TimedCall& c) {
      int z = 0, p = 0;
      return parse_phase_name(c.call, z, p) && z == zone_;
    });
    if (handover == calls.end()) return -1;
    int z = 0;
    parse_phase_name(handover->call, z, reached);
    until += handover->at;
  }
  return reached == phase ? until : -1;
}

void LevelScript::carry_into(int phase) {
  // Phase k's calls due at or after the moment `phase` would begin are scheduled for the same
  // moments, and before the phase's own, as they would have been.
  for (int k = 1; k < phase; ++k) {
    const double until = time_to(k, phase);
    if (until < 0) continue;
    for (const TimedCall& c : schedule_of(k).calls) {
      int z = 0, p = 0;
      if (parse_phase_name(c.call, z, p)) continue;
      const double left = c.at - until;
      if (left > -engine::Scheduler::kEpsilon) schedule(c.call, std::max(0.0, left));
    }
  }
  carry_tiles(phase);
}

namespace {

// Where an object's colliders reach in the world, as a box.
struct Extent {
  float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  bool empty() const { return x0 > x1; }
};

Extent extent_of(const engine::GameObject& o) {
  Extent out;
  const engine::mat4 world = o.world_matrix();
  const auto add = [&](engine::vec2 local) {
    const engine::vec4 p = world * engine::vec4(local, 0, 1);
    out.x0 = std::min(out.x0, p.x);
    out.x1 = std::max(out.x1, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.y1 = std::max(out.y1, p.y);
  };
  for (const auto& c : o.colliders()) {
    const engine::ColliderDesc& d = c->desc();
    switch (d.shape) {
      case engine::ShapeKind::circle:
        for (const engine::vec2 corner :
             {engine::vec2(-1, -1), engine::vec2(1, -1), engine::vec2(1, 1), engine::vec2(-1, 1)})
          add(d.offset + corner * d.radius);
        break;
      case engine::ShapeKind::box: {
        const float a = glm::radians(d.angle);
        const engine::vec2 u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
        for (const engine::vec2 corner :
             {engine::vec2(-1, -1), engine::vec2(1, -1), engine::vec2(1, 1), engine::vec2(-1, 1)})
          add(d.offset + u * (corner.x * d.size.x / 2) + v * (corner.y * d.size.y / 2));
        break;
      }
      case engine::ShapeKind::polygon:
        for (const engine::vec2 point : d.points) add(d.offset + point);
        break;
    }
  }
  return out;
}

}  // namespace

void LevelScript::carry_tiles(int phase) {
  // The ground the skipped phases laid and that would still be in the world, where it would have
  // scrolled to by now, so that a phase reached at once looks as it does when played into.
  engine::Engine& e = engine();
  const std::vector<engine::GameObject*> zones = e.find_all_with_tag(GameTags::get().DeadZone);
  for (const ClockTile& tile : tiles) {
    const engine::Template* t = tile.templ.get();
    int k = 0;  // the phase whose clock reaches this value
    for (int m = 1; m <= 4; ++m)
      if (clock_start[m - 1] < static_cast<float>(tile.clock)) k = m;
    if (!t || k == 0 || k >= phase) continue;
    const double laid = static_cast<double>(static_cast<float>(tile.clock) - clock_start[k - 1]);
    const double phase_length = time_to(k, k + 1);
    const double until = time_to(k, phase);
    if (until < 0 || phase_length < 0 || laid > phase_length + engine::Scheduler::kEpsilon) continue;
    engine::GameObject& made = e.instantiate(*t, tile.position, engine::euler(tile.rotation));
    const BackGMove* scroll = made.get_component<BackGMove>();
    if (!scroll) continue;
    const Extent from = extent_of(made);
    const float travelled = static_cast<float>(until - laid) * scroll->Speed;
    made.translate({scroll->reverse_flg ? travelled : -travelled, 0, 0});
    const Extent to = extent_of(made);
    // A piece whose far end has passed a removal zone's near side would have left it and gone.
    const bool gone = !from.empty() && std::any_of(zones.begin(), zones.end(), [&](const engine::GameObject* z) {
      const Extent zone = extent_of(*z);
      const bool level = from.y0 < zone.y1 && zone.y0 < from.y1;
      return level && from.x1 > zone.x0 && to.x1 < zone.x0;
    });
    if (gone) e.destroy(made);
  }
}

void LevelScript::run_phase(int m) {
  engine::Engine& e = engine();
  // 1.
  gate_ = m;
  yindex_ = 0;
  if (m == 3) fd_xindex_ = 0;
  // 2. Only the clock: calls the previous phase scheduled for later still run.
  cancel("RealTime1S");
  // 3.
  log().info(phase_name(m) + " Started");
  // 4.
  realtime_clk_ = clock_start[m - 1];
  // 5.
  if (m == 1) {
    GameUI::scense_stop = false;
    if (engine::GameObject* dust = SpaceDust.get(e)) dust->set_active(true);
    if (const engine::Template* t = BounsAll.get()) e.instantiate(*t, {25, 0, 0});
  }
  // 6.
  if (m == 2) {
    if (engine::GameObject* scenery = LevelObj.get(e)) scenery->set_active(true);
  }
  // 7.
  schedule_repeating("RealTime1S", 1.0, 1.0);
  // 8. The clock on screen counts the seconds of this phase.
  if (GameUI* ui = gameui.get()) ui->Reset_RealTime();
  // 9.
  if (m == 4) {
    if (engine::GameObject* dust = SpaceDust.get(e)) dust->set_active(false);
    PlackBossMusic();
  }
  // 10. A call due the moment the phase begins runs now: scheduled from within a scheduled call
  // (every hand-over is one) it would wait for the next frame and come late.
  for (const TimedCall& c : schedule_of(m).calls) {
    if (c.at > 0)
      schedule(c.call, c.at);
    else
      call_now(c.call);
  }
}

void LevelScript::call_now(const std::string& name) {
  const int index = type().method_index(name);
  if (index >= 0) (this->*type().methods()[static_cast<size_t>(index)].method)();
}

void LevelScript::RealTime1S() {
  realtime_clk_ += 1;
  if (zone_ >= 6) {
    log().info("RTC:" + std::to_string(static_cast<long>(realtime_clk_)));
    return;
  }
  for (const ClockTile& tile : tiles) {
    if (static_cast<float>(tile.clock) != realtime_clk_) continue;
    if (const engine::Template* t = tile.templ.get())
      engine().instantiate(*t, tile.position, engine::euler(tile.rotation));
  }
}

void LevelScript::Check_Point2() { log().info("Check Point 2"); }
void LevelScript::Check_Point3() { log().info("Check Point 3"); }

void LevelScript::PlackMusic() { play(sound_bg, "Backgroud Music Start", "Backgroud Music Stop"); }
void LevelScript::PlackBossMusic() { play(sound_boss, "Boss Music Start", "Boss Music Stop"); }

void LevelScript::play(engine::SoundRef clip, const char* start_line, const char* stop_line) {
  engine::AudioSource* source = audioBG.get();
  if (source) {
    source->loop = true;
    source->volume = 0.6f;
    source->clip = clip;
  }
  if (MenuStart::is_music_on == 1) {
    if (source) source->play();
    log().info(start_line);
  } else {
    if (source) source->stop();
    log().info(stop_line);
  }
}

const std::vector<float>* LevelScript::current_table() const {
  switch (gate_) {
    case 1:
      return &yposion;
    case 2:
      return &y2posion;
    case 3:
      return &y3posion;
    case 4:
      return &y4posion;
    default:
      return nullptr;
  }
}

void LevelScript::spawn(size_t index) {
  const Spawner& s = kSpawners[index];
  const std::vector<float>* table = current_table();
  const size_t at = static_cast<size_t>(yindex_);
  const bool entry = table && at < table->size();
  engine::vec3 p{s.x, s.y, s.z};
  // A spawn past the end of its table makes nothing and leaves the indices where they are.
  switch (s.rule) {
    case Rule::fixed_x:
      if (!entry) return;
      p.y = (*table)[at];
      break;
    case Rule::column:
      if (!entry) return;
      p.x = (*table)[at];
      break;
    case Rule::fire_dragon:
      if (!entry || static_cast<size_t>(fd_xindex_) >= fd_xposition.size()) return;
      p.x = fd_xposition[static_cast<size_t>(fd_xindex_)];
      p.y = (*table)[at];
      ++fd_xindex_;
      break;
    case Rule::x_table:
      if (at >= x2posion.size() || at >= y2posion.size()) return;
      p.x = x2posion[at];
      p.y = y2posion[at];
      break;
    case Rule::fixed_point:
    case Rule::boss:
      break;
  }
  if (s.rule != Rule::boss && (s.rule != Rule::fixed_point || s.skips)) ++yindex_;

  const engine::Template* t = (this->*s.templ).get();
  if (!t) {
    log().warning(type().name() + ": " + s.name + " has no template to make");
    return;
  }
  engine::Engine& e = engine();
  engine::GameObject& made = e.instantiate(*t, p);
  if (s.tag != kNoTag) made.set_tag(tag_of(s.tag));
  if (s.backdrop) L1BG_ = made.handle();
  if (s.stops_ground) GameUI::scense_stop = true;
}

void LevelScript::stop_zone() {
  cancel_all();
  if (engine::GameObject* backdrop = L1BG()) engine().destroy(*backdrop);
  L1BG_ = {};
}

}  // namespace game

namespace engine {

namespace {

[[noreturn]] void fail(LoadContext& ctx, const toml::node& n, const std::string& what) { content_fail(ctx, n, what); }

// A zone lasts minutes; a call planned past a day is a typo, and a repeat count past this fills
// memory with calls that never come.
constexpr double kLatestCall = 86400.0;
constexpr int64_t kMostRepeats = 10000;

double number(LoadContext& ctx, const toml::node& n, const char* what) {
  if (!n.is_number()) fail(ctx, n, std::string(what) + " must be a number");
  return detail::read_real(n, ctx, std::numeric_limits<double>::max());
}

}  // namespace

FieldCodec<game::Schedule>::Stored FieldCodec<game::Schedule>::parse(const toml::node& n, LoadContext& ctx) {
  const toml::array* rows = n.as_array();
  if (!rows) wrong_type(ctx, n, type_name);
  game::Schedule out;
  for (const toml::node& row_node : *rows) {
    const toml::table* row = row_node.as_table();
    if (!row) fail(ctx, row_node, "a scheduled call must be a table like { at = 3, call = \"Enemy11B\" }");
    for (const auto& [key, value] : *row) {
      if (key != "at" && key != "call" && key != "count" && key != "every")
        fail(ctx, value, "unknown key " + in_quotes(key.str()) + " in a scheduled call (at, call, count, every)");
    }
    const toml::node* call = row->get("call");
    if (!call || !call->is_string()) fail(ctx, row_node, "a scheduled call needs call = \"name\"");
    const std::string& name = call->as_string()->get();
    // Read on a level script, the call must be one of that zone's own: another zone's spawner or
    // phase would only be found missing when its time came.
    if (ctx.behaviour && ctx.behaviour->method_index(name) < 0)
      fail(ctx, *call, ctx.behaviour->name() + " has no call named " + in_quotes(name));
    if (!game::is_level_call(name)) fail(ctx, *call, "no level script has a call named " + in_quotes(name));
    const toml::node* at = row->get("at");
    if (!at) fail(ctx, row_node, "a scheduled call needs at = seconds");
    const toml::node* count = row->get("count");
    const toml::node* every = row->get("every");
    std::vector<double> times;
    if (const toml::array* list = at->as_array()) {
      if (every) fail(ctx, *every, "every goes with a single at, not a list of times");
      for (const toml::node& t : *list) times.push_back(number(ctx, t, "a time"));
      if (count && (!count->is_integer() || count->as_integer()->get() != static_cast<int64_t>(times.size())))
        fail(ctx, *count, "count must match the number of times listed");
      if (times.empty()) fail(ctx, *at, "at lists no times");
    } else {
      const double first = number(ctx, *at, "at");
      int64_t n_calls = 1;
      if (count) {
        if (!count->is_integer() || count->as_integer()->get() < 1 || count->as_integer()->get() > kMostRepeats)
          fail(ctx, *count, "count must be from 1 to " + std::to_string(kMostRepeats));
        n_calls = count->as_integer()->get();
      }
      const double spacing = every ? number(ctx, *every, "every") : 0.0;
      if (spacing < 0) fail(ctx, *every, "every must not be negative");
      for (int64_t i = 0; i < n_calls; ++i) times.push_back(first + spacing * static_cast<double>(i));
    }
    for (double t : times) {
      if (!(t >= 0) || !std::isfinite(t)) fail(ctx, *at, "times must be 0 s or later");
      if (t > kLatestCall) fail(ctx, *at, "times must be within a day (86400 s)");
      out.calls.push_back({t, name});
    }
  }
  return out;
}

FieldCodec<game::ClockTile>::Stored FieldCodec<game::ClockTile>::parse(const toml::node& n, LoadContext& ctx) {
  const toml::table* t = n.as_table();
  if (!t) wrong_type(ctx, n, type_name);
  for (const auto& [key, value] : *t) {
    if (key != "clock" && key != "template" && key != "position" && key != "rotation")
      fail(ctx, value,
           "unknown key " + in_quotes(key.str()) + " in a clock tile (clock, template, position, rotation)");
  }
  Stored out;
  const toml::node* clock = t->get("clock");
  if (!clock || !clock->is_integer() || clock->as_integer()->get() < 1)
    fail(ctx, clock ? *clock : n, "a clock tile needs clock = a whole second, 1 or more");
  out.clock = static_cast<int>(clock->as_integer()->get());
  const toml::node* templ = t->get("template");
  if (!templ) fail(ctx, n, "a clock tile needs template = \"name\"");
  out.templ = detail::bind_template_ref(*templ, ctx);
  if (!out.templ) fail(ctx, *templ, "a clock tile needs a template");
  const toml::node* position = t->get("position");
  if (!position) fail(ctx, n, "a clock tile needs position = [x, y, z]");
  out.position = FieldCodec<vec3>::parse(*position, ctx);
  if (const toml::node* rotation = t->get("rotation")) out.rotation = FieldCodec<vec3>::parse(*rotation, ctx);
  return out;
}

}  // namespace engine
