#pragma once
// A flyer that comes in from the right, makes two short vertical steps toward the ship's height,
// turns back at the return zone on the left edge of the view (faster each time), and fires all the
// way once it is heading right and past x -8. One that never reaches a return zone never fires.

#include <string>

#include "game/enemies/enemy_behaviour.h"

namespace game {

class EnemyMove1 : public EnemyBehaviour {
 public:
  std::string Tag = "Player";  // what the vertical steps head for
  EnemyPart craft;             // spun about its own z for show
  bool do_not_updn = false;
  float speed_rotation = 20.0f;
  bool start_shoot = false;

  static void describe(engine::Describe<EnemyMove1>& d);
  void start() override;
  void update() override;

  void MoveUpStart();
  void MoveUpStop();

 protected:
  void touched(const engine::Contact& c) override;

 private:
  const std::string ReturnTag = "ReturnZone";  // the turning zones' tag, as GameTags has it
  int Lifetime = 13;
  float Speed = 7.5f;  // grows by 1.3 on each return
  float up = 0.0f;
  int dirx = -1;
};

}  // namespace game
