#pragma once
// The level scripts of the seven zones, one class each, found by type. They all sit on the game
// controller's object; the controller enables the one of the zone being played. Each is the shared
// level script with its zone's names: its phases ("Level3_1" .. "Level3_4"), its spawners, its
// template fields and the boss-death operation the enemy death handler calls.

#include "engine/core/behaviour_type.h"
#include "game/levels/level_script.h"

namespace game {

class Level1 : public LevelScript {
 public:
  Level1() : LevelScript(1) {}
  static void describe(engine::Describe<Level1>& d) { describe_zone(d, 1); }
  void L1B_Dead() { stop_zone(); }
};
class Level2 : public LevelScript {
 public:
  Level2() : LevelScript(2) {}
  static void describe(engine::Describe<Level2>& d) { describe_zone(d, 2); }
  void L2B_Dead() { stop_zone(); }
};
class Level3 : public LevelScript {
 public:
  Level3() : LevelScript(3) {}
  static void describe(engine::Describe<Level3>& d) { describe_zone(d, 3); }
  void L3B_Dead() { stop_zone(); }
};
class Level4 : public LevelScript {
 public:
  Level4() : LevelScript(4) {}
  static void describe(engine::Describe<Level4>& d) { describe_zone(d, 4); }
  void L4B_Dead() { stop_zone(); }
};
class Level5 : public LevelScript {
 public:
  Level5() : LevelScript(5) {}
  static void describe(engine::Describe<Level5>& d) { describe_zone(d, 5); }
  void L5B_Dead() { stop_zone(); }
};
class Level6 : public LevelScript {
 public:
  Level6() : LevelScript(6) {}
  static void describe(engine::Describe<Level6>& d) { describe_zone(d, 6); }
  void L6B_Dead() { stop_zone(); }
};
class Level7 : public LevelScript {
 public:
  Level7() : LevelScript(7) {}
  static void describe(engine::Describe<Level7>& d) { describe_zone(d, 7); }
  void L7B_Dead() { stop_zone(); }
};

}  // namespace game
