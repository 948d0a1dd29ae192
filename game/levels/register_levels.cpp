/*
 * Pairs the level behaviours with the string names the registry holds them under.
 */
#include "engine/core/behaviour_type.h"
#include "game/levels/back_g_move.h"
#include "game/levels/level_scripts.h"
#include "game/levels/zone_backdrop.h"
#include "game/levels/scenery_traffic.h"
#include "game/register.h"

namespace game {

void register_levels(engine::BehaviourRegistry& registry) {
  registry.add<SceneryTraffic>("SceneryTraffic");
  // Each zone class gives its number twice, to the constructor and to `describe_zone`; they must
  // agree, or the names registered belong to another zone.
  registry.add<Level1>("Level1");
  registry.add<Level2>("Level2");
  registry.add<Level3>("Level3");
  registry.add<Level4>("Level4");
  registry.add<Level5>("Level5");
  registry.add<Level6>("Level6");
  registry.add<Level7>("Level7");
  registry.add<BackGMove>("BackGMove");
  registry.add<ZoneBackdrop>("ZoneBackdrop");
}

}  // namespace game
