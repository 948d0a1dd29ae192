/*
 * Ties each player-side behaviour class to the name under which content and the look-ups by name
 * ask for it. Changing a string here breaks whatever still uses the old name.
 */
#include "engine/core/behaviour_type.h"
#include "game/player/autopilot.h"
#include "game/player/blink.h"
#include "game/player/bounce_move.h"
#include "game/player/magic_ball.h"
#include "game/player/player_controller1.h"
#include "game/player/player_controller2.h"
#include "game/register.h"

namespace game {

void register_player(engine::BehaviourRegistry& registry) {
  registry.add<PlayerController1>("PlayerController1");
  registry.add<PlayerController2>("PlayerController2");
  registry.add<BounceMove>("BounceMove");
  registry.add<MagicBall>("MagicBall");
  registry.add<Autopilot>("Autopilot");
  registry.add<Blink>("Blink");
}

}  // namespace game
