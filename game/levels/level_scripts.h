#pragma once
// The level scripts of the seven zones, one class each, found by type. Each zone's boss death is
// reported to its script.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class Level1 : public engine::Behaviour {
 public:
  static void describe(engine::Describe<Level1>&) {}
  void L1B_Dead() {}
};
class Level2 : public engine::Behaviour {
 public:
  static void describe(engine::Describe<Level2>&) {}
  void L2B_Dead() {}
};
class Level3 : public engine::Behaviour {
 public:
  static void describe(engine::Describe<Level3>&) {}
  void L3B_Dead() {}
};
class Level4 : public engine::Behaviour {
 public:
  static void describe(engine::Describe<Level4>&) {}
  void L4B_Dead() {}
};
class Level5 : public engine::Behaviour {
 public:
  static void describe(engine::Describe<Level5>&) {}
  void L5B_Dead() {}
};
class Level6 : public engine::Behaviour {
 public:
  static void describe(engine::Describe<Level6>&) {}
  void L6B_Dead() {}
};
class Level7 : public engine::Behaviour {
 public:
  static void describe(engine::Describe<Level7>&) {}
  void L7B_Dead() {}
};

}  // namespace game
