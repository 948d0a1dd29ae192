#pragma once
// The on-screen joystick as a scene object, so a behaviour can hold a reference to it as the
// control it reads. Its axes are the Input service's floating joystick (zero in a run without input).

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace engine {

class FloatingJoystick : public Behaviour {
 public:
  float radius = 90.0f;  // full deflection, in pixels of a 720-high view

  static void describe(Describe<FloatingJoystick>& d);
  void start() override;
  float horizontal() const;
  float vertical() const;
  bool held() const;
};

}  // namespace engine
