/*
 * Binds the engine's own behaviour classes to the names under which a registry knows them, so one
 * call makes them all available.
 */
#include "engine/platform/engine_behaviours.h"

#include "engine/audio/audio.h"
#include "engine/core/behaviour_type.h"
#include "engine/input/joystick.h"
#include "engine/render/camera.h"
#include "engine/render/looks.h"
#include "engine/render/particles.h"
#include "engine/render/scroll_loop.h"
#include "engine/render/ui.h"

namespace engine {

// Class and name are written out separately, so renaming a class leaves its registered name as it
// was until the string is edited too.
void register_engine_behaviours(BehaviourRegistry& registry) {
  registry.add<Camera>("Camera");
  registry.add<ParticleEmitter>("ParticleEmitter");
  registry.add<StarField>("StarField");
  registry.add<ScrollLoop>("ScrollLoop");
  registry.add<CameraShake>("CameraShake");
  registry.add<Pulse>("Pulse");
  registry.add<SpawnOnHide>("SpawnOnHide");
  registry.add<Kindle>("Kindle");
  registry.add<UiImage>("UiImage");
  registry.add<UiLabel>("UiLabel");
  registry.add<UiButton>("UiButton");
  registry.add<FloatingJoystick>("FloatingJoystick");
  registry.add<AudioSource>("AudioSource");
}

}  // namespace engine
