#pragma once
// The insect: it homes on the ship at a slow, steady pace and flaps by switching its picture every
// tenth of a second. The world shows models, not sprites, so its two pictures are two colour sets
// (materials) of the BugImg part's model.

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMoveBug : public EnemyBehaviour {
 public:
  EnemyPart BugMain;  // kept for templates that name it; the insect does not move it
  EnemyPart BugImg;   // the part whose picture flaps
  int bugimg1 = 0;    // materials of BugImg's model: wings up, wings down
  int bugimg2 = 1;

  static void describe(engine::Describe<EnemyMoveBug>& d);
  void start() override;
  void update() override;

  void ChangeImage();
  void Destroy_Self();

 private:
  void show_image(int material);

  engine::vec3 target{0.0f};
  bool image_change_flg = true;
};

}  // namespace game
