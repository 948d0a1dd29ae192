#pragma once
// The score keeper of the game scene.

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

namespace game {

class GameManager : public engine::Behaviour {
 public:
  inline static int Game_HiScore = 0;
  inline static int Score = 0;

  static void describe(engine::Describe<GameManager>&) {}
  void AddScore(int score);
};

}  // namespace game
