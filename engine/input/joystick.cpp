/*
 * Forwards stick queries to the Input service, looking it up afresh on each call and keeping no
 * stick state here.
 */
#include "engine/input/joystick.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {

void FloatingJoystick::describe(Describe<FloatingJoystick>& d) { d.field("radius", &FloatingJoystick::radius); }

void FloatingJoystick::start() {
  // Nothing here sends the radius again, so a later change to the field does not reach Input by
  // itself.
  if (Input* in = engine().service<Input>()) in->set_joystick_radius(radius);
}

float FloatingJoystick::horizontal() const {
  const Input* in = engine().service<Input>();
  return in ? in->joystick().horizontal : 0.0f;
}

float FloatingJoystick::vertical() const {
  const Input* in = engine().service<Input>();
  return in ? in->joystick().vertical : 0.0f;
}

bool FloatingJoystick::held() const {
  const Input* in = engine().service<Input>();
  // Without an Input service the stick reads as not held.
  return in && in->joystick().held;
}

}  // namespace engine
