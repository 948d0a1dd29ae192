#pragma once
// Scenery that scrolls for ever: a far layer of the sky (dunes, mesas, a line of hills) slides along
// the world x axis at its own speed, and each time it has gone `length` units it steps back by that
// much. Laid out as copies of a piece `length` apart (its children, say), whose two ends match, the
// layer never shows a seam or runs out. Slower layers read as farther away. Looks only.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace engine {

class ScrollLoop : public Behaviour {
 public:
  float speed = 1.0f;    // world units per second toward -x (negative scrolls toward +x)
  float length = 40.0f;  // the distance after which the picture repeats
  bool paused = false;   // holds the layer where it is (the ground standing still, say)

  static void describe(Describe<ScrollLoop>& d);
  void start() override;
  void update() override;
  // How far the layer has come from where it started, in 0..length.
  float offset() const { return offset_; }

 private:
  float origin_x_ = 0.0f;  // the layer's own x when it started, in its parent's space
  float offset_ = 0.0f;
};

}  // namespace engine
