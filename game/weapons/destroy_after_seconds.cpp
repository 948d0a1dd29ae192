/*
 * Books the removal once at start, so changing timeOut later has no effect.
 */
#include "game/weapons/destroy_after_seconds.h"

#include "engine/core/engine.h"

namespace game {

void DestroyAfterSeconds::start() { engine().destroy(object(), timeOut); }

}  // namespace game
