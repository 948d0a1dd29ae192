#pragma once
// What a zone's content holds and lacks, read from the level script on the game controller's
// template as the content loaded it: its four phases and how they hand over, every spawner its
// timeline calls with the template that spawner makes, how much of each position table the calls
// read, the tiles its clock lays, its boss and music. `zonefall --check-content` prints it for every
// zone; a zone's test asserts check_zone(...).problems empty once the zone is built.
//
// The timeline is followed as the level script runs it: each phase's calls at their times after the
// phase began, calls due at the same moment in the order they were scheduled, a phase's late calls
// still running after the next phase began (and so reading that phase's table).

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/template.h"

namespace engine {
class Engine;
}

namespace game {

class LevelScript;

// One spawner of a zone, from the level script's own table.
struct SpawnerInfo {
  enum class Reads { table, fire_dragon, x_table, nothing };
  std::string name;   // "Enemy11B"
  std::string field;  // the template field it makes its object from ("Enemy1", "L1_Boss")
  engine::TemplateRef LevelScript::*templ = nullptr;
  Reads reads = Reads::table;  // the current phase's table; and fd_xposition; x2posion and y2posion
  bool moves_index = true;     // moves the phase's table index on by one
  bool boss = false;
};

struct PhaseReport {
  int phase = 0;
  bool begins = false;       // the timeline reaches it
  double begins_at = 0;      // seconds into the zone
  float clock_start = 0;     // the zone clock when it begins
  size_t calls = 0;          // calls its schedule holds
  double hands_over_at = -1;  // when it calls the next phase, -1 never
};

struct SpawnerUse {
  std::string spawner;
  std::string field;
  std::string templ;       // "" when the field names no template
  int calls = 0;
  std::vector<int> phases;  // the phases whose schedules call it
};

struct TableUse {
  std::string table;  // "yposion", "x2posion", ...
  size_t size = 0;
  size_t read = 0;    // entries the timeline's calls read
};

struct TileUse {
  int clock = 0;
  std::string templ;
};

struct ZoneReport {
  int zone = 0;
  std::string script;  // "Level1"
  bool found = false;  // the controller's template carries the zone's level script
  bool has_waves = false;
  std::vector<PhaseReport> phases;
  std::vector<SpawnerUse> spawners;  // in the order the timeline first calls them
  std::vector<TableUse> tables;      // every table the zone has or its calls read
  std::vector<TileUse> tiles;
  std::string boss_field, boss;      // "L1_Boss", the template it names ("" none)
  std::string music, boss_music;
  std::vector<std::string> unused;   // template fields set that no call of the timeline uses
  // What is missing or wrong; a zone with no waves yet says so first.
  std::vector<std::string> problems;
  bool complete() const { return problems.empty(); }
};

// Zone `zone` (1..7) in the templates `engine` has loaded: the game controller's template ("GameUI")
// is built once, without starting, its level script read and the object destroyed again.
ZoneReport check_zone(engine::Engine& engine, int zone);

// The report as --check-content prints it, a few lines a zone.
void print_zone(std::ostream& out, const ZoneReport& report);

}  // namespace game
