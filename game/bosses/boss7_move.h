#pragma once
// Zone 7's boss: it flies in to x 21 and stays, choosing at random between a laser pair from both
// eyes (the eyes turn red) and a single shot (the eyes turn ice-coloured).

#include "game/bosses/boss_move.h"

namespace game {

class Boss7Move : public BossMove {
 public:
  int switch_weapon = 1;  // the last choice, 1..4
  engine::vec3 target{0.0f};
  float move_speed = 3.0f;
  BossPart eyeL, eyeR;
  // Materials of the eye models. Keep them off 1 in content: a hit flashes material 1 onto parts
  // showing material 0 and puts 0 back afterwards.
  int Ice_texutre = 0;  // material of the eyes for a single shot
  int Red_texture = 1;  // material of the eyes for the laser pair

  static void describe(engine::Describe<Boss7Move>& d);
  void start() override;
  void update() override;

  void Fire_Weapon();
  void Fire_Laser();

 private:
  void eyes(int material);
};

}  // namespace game
