#pragma once
// Life in the far layers: now and then a flight of small craft or a lone ship passes far behind the
// play, from right to left, between the zone's distant layers. It is scenery only: plain objects
// with a model and no collider, no tag and no template (so the spawn trace never lists them), placed
// and timed by a random stream of its own, seeded from the looks' seed: it draws nothing from the
// game's numbers nor from the looks' (whose draws place a boss's death blasts), so a seeded run
// plays and looks the same with and without it.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/math.h"
#include "engine/core/random.h"

namespace game {

class SceneryTraffic : public engine::Behaviour {
 public:
  std::vector<std::string> Models;  // what may pass; one is picked for each flight
  engine::vec2 Interval{6.0f, 14.0f};  // seconds from one flight to the next
  engine::vec2 Height{3.0f, 8.0f};     // high in the sky, over the far rock
  engine::vec2 Depth{462.0f, 476.0f};  // how far behind the play: behind the far haze, before the farthest rock
  engine::vec2 Speed{1.2f, 3.0f};      // units a second, leftward: far things pass slowly
  engine::vec2 Scale{0.28f, 0.45f};    // specks far off, never the size of anything in play
  engine::vec2 FlightSize{1.0f, 5.0f};  // craft in one flight (whole numbers, both ends included)
  float StartX = 30.0f, EndX = -30.0f;  // where flights enter and leave

  static void describe(engine::Describe<SceneryTraffic>& d);
  void start() override;
  void update() override;

  // Flights sent so far, and the pieces in the sky now, for the tests.
  int flights() const { return flights_; }
  size_t pieces() const { return pieces_.size(); }

 private:
  struct Piece {
    engine::ObjectHandle object;
    float speed;
  };
  void send_flight();
  engine::Random random_;
  double next_ = 0;
  int flights_ = 0;
  std::vector<Piece> pieces_;
};

}  // namespace game
