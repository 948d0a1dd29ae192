#pragma once
// Small behaviours that only change how things look.
//
// Pulse: its object swells and shrinks about its own scale, a slow breath that makes a glow or a
// bubble read as alive (a shield, a warning light).
//
// SpawnOnHide: when its object is switched off by itself (not with its parent, nor on removal),
// an effect is made where it was: a shield bursting as it runs out, a halo fading in a puff.
//
// Kindle: its object flares up where it was made rather than being there at once: it grows from a
// fraction of its size to its own over `delay` seconds, and its colliders (its own and its parts')
// sleep until then, so what appears in the middle of the action can be seen before it can touch.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/template.h"

namespace engine {

class Pulse : public Behaviour {
 public:
  float amount = 0.08f;  // fraction of the scale, either way
  float period = 1.0f;   // seconds for one breath

  static void describe(Describe<Pulse>& d);
  void start() override;
  void update() override;
  void on_disable() override;

 private:
  vec3 base_scale_{1.0f};
  double since_ = 0.0;
  bool has_base_ = false;
};

class SpawnOnHide : public Behaviour {
 public:
  TemplateRef effect;      // what appears where the object was
  float lifetime = 2.0f;   // seconds before the effect is removed (0: it removes itself)

  static void describe(Describe<SpawnOnHide>& d);
  void on_disable() override;
};

class Kindle : public Behaviour {
 public:
  float delay = 1.0f;         // seconds until it is whole and its colliders wake
  float start_scale = 0.3f;   // of its own scale, when it appears

  static void describe(Describe<Kindle>& d);
  void start() override;
  void update() override;

 private:
  void set_colliders(GameObject& o, bool on);
  vec3 base_scale_{1.0f};
  double since_ = 0.0;
};

}  // namespace engine
