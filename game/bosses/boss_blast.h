#pragma once
// A boss goes out with more than one bang: its death effect shakes the camera and sets off a string
// of explosions scattered over the wreck. Looks only: every place and pause comes from the visual
// random stream, so it never changes a run.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/template.h"

namespace game {

class BossBlast : public engine::Behaviour {
 public:
  engine::TemplateRef Explosion;  // one blast of the string
  int count = 6;                  // blasts, the first at once
  float interval = 0.22f;         // seconds between blasts
  float radius = 3.0f;            // how far from the centre they may go off
  float lifetime = 2.0f;          // of each blast
  float shake = 0.6f;             // camera shake, world units
  float shake_time = 1.2f;
  float flash_time = 0.3f;  // the effect's own model (a flash) shows this long

  static void describe(engine::Describe<BossBlast>& d);
  void start() override;
  void Blast();
  void End_Flash();

 private:
  int fired_ = 0;
};

}  // namespace game
