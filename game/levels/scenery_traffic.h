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
  engine::vec2 Height{1.0f, 7.5f};     // where in the sky a flight passes
  engine::vec2 Depth{410.0f, 450.0f};  // how far behind the play (between the far layers)
  engine::vec2 Speed{2.0f, 5.0f};      // units a second, leftward
  engine::vec2 Scale{2.5f, 4.0f};      // far away, so drawn large to be seen at all
  engine::vec2 FlightSize{1.0f, 5.0f};  // craft in one flight (whole numbers, both ends included)
  float StartX = 90.0f, EndX = -90.0f;  // where flights enter and leave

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
