#pragma once
// The sky behind a zone. The game scene is shared by all seven zones, so it holds one backdrop object
// per look (the desert dusk of zone 1, the star field of space, ...) and each shows itself only in the
// zones it is listed for: the others turn their objects off when the scene starts. A backdrop may
// paint the camera's sky with its own gradient, and the far layers and stars it carries (ScrollLoop
// and StarField parts) stand still with the ground while a boss fight holds the scenery
// (GameUI.scense_stop).

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/render/color.h"

namespace engine {
class ScrollLoop;
class StarField;
}

namespace game {

class ZoneBackdrop : public engine::Behaviour {
 public:
  std::vector<int> zones;  // the zones (1..7) this backdrop is shown in
  // The camera's sky while this backdrop shows: a gradient from top to bottom. Left transparent, the
  // camera keeps the sky it has.
  engine::Color sky_top{0, 0, 0, 0};
  engine::Color sky_bottom{0, 0, 0, 0};

  static void describe(engine::Describe<ZoneBackdrop>& d);
  void start() override;
  void update() override;

  bool shown_in(int zone) const;

 private:
  std::vector<engine::ScrollLoop*> layers_;
  std::vector<engine::StarField*> stars_;
};

}  // namespace game
