#pragma once
// Removes its object a fixed time after it starts.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class DestroyAfterSeconds : public engine::Behaviour {
 public:
  float timeOut = 30.0f;
  static void describe(engine::Describe<DestroyAfterSeconds>& d) {
    d.field("timeOut", &DestroyAfterSeconds::timeOut);
  }
  void start() override;
};

}  // namespace game
