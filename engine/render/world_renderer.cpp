#include "engine/render/world_renderer.h"

namespace engine {

void WorldRenderer::draw(Engine&, SDL_Renderer*, const Screen&) {}

}  // namespace engine
