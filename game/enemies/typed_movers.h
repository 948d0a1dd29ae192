#pragma once
// The typed flyer, the dasher and zigzag diver, the bouncer, the stationary shooter and the egg.
// Each follows the shared enemy ground (enemy_behaviour.h): removal by a "DeadZone" or after its
// lifetime, moves in its own frame, fire requests through its own weapon selector.

#include "game/enemies/enemy_behaviour.h"

namespace game {

// A flyer whose type picks its path. Type 61 flies in to x 7 and hovers there, opens fire at 5 s
// and ends itself through its own hit points at 8 s (no score, but its capsule and follow-ups);
// types 62..64 cross the view fast, straight, climbing or diving, and leave after 10 s.
class EnemyMove6 : public EnemyBehaviour {
 public:
  bool start_shoot = false;
  int e_type = 61;
  EnemyPart craft;

  static void describe(engine::Describe<EnemyMove6>& d);
  void start() override;
  void update() override;

  void Start_Fire();
  void Destroy_Self();

 private:
  int Lifetime = 50;
  const float Speed = 4.0f;
  const float speed_rotation = 80.0f;
};

// Only moves while its object carries a rigid body. Type 1 dashes straight at where the ship was
// when it appeared and fires left of x 20 from 2 or 3 s on; types 2 and 3 zigzag up and down
// between y 10 and -8 (2 starting up, 3 down) and never fire.
class EnemyMove7 : public EnemyBehaviour {
 public:
  EnemyPart craft;
  bool start_shoot = false;
  int e_type = 1;

  static void describe(engine::Describe<EnemyMove7>& d);
  void start() override;
  void update() override;

  void Start_to_Shoot();

 private:
  const int Lifetime = 13;
  const float Speed = 7.0f;
  engine::ObjectHandle selfTransform;
  engine::vec3 direction{0.0f};  // unit, or zero when it appeared on the ship
  bool is_go_up = true;
};

// A bouncer or tumbler by mode: 1 and 2 drift left slowly while bouncing between y 12 and -9 (1
// starting up, 2 down), 3 and 4 do the same fast with a turning craft and leave after 16 s, 5 and 6
// fly straight with a tumbling craft. Anything tagged "Scene" it touches turns it round.
class EnemyMove8 : public EnemyBehaviour {
 public:
  int e_mode = 1;
  EnemyPart craft;

  static void describe(engine::Describe<EnemyMove8>& d);
  void start() override;
  void update() override;

 protected:
  void touched(const engine::Contact& c) override;

 private:
  void bounce(float horizontal);

  int Lifetime = 63;
  const float Speed = 1.0f;
  const float UpSpeed = 6.5f;
  bool is_go_up = true;
};

// Sits where it was put and fires while the ship is within 30.
class EnemyMove9 : public EnemyBehaviour {
 public:
  EnemyPart craft;  // carried for the model; nothing moves it

  static void describe(engine::Describe<EnemyMove9>& d);
  void start() override;
  void update() override;

 private:
  const int Lifetime = 63;
};

// An egg that starts to burn when the ship comes within 25: a second later its craft swells by 0.05
// on each axis every tenth of a second until it is 11 wide, and 1.5 s after that it bursts, leaving
// the enemy it held (SubE1_Obj) in its place, upright.
class EnemyMove10 : public EnemyBehaviour {
 public:
  EnemyPart craft;  // the part that grows
  engine::TemplateRef SubE1_Obj;

  static void describe(engine::Describe<EnemyMove10>& d);
  void start() override;
  void update() override;

  void Change_Egg_Scale();
  void Destroy_Self();

 private:
  const int Lifetime = 63;
  bool start_burn = false;
  bool start_change = false;
};

}  // namespace game
