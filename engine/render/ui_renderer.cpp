#include "engine/render/ui_renderer.h"

#include "engine/render/ui_assets.h"

namespace engine {

struct UiRenderer::Impl {
  const UiAssets* assets;
  SDL_Renderer* renderer;
};

UiRenderer::UiRenderer(const UiAssets& assets, SDL_Renderer* renderer) : impl_(new Impl{&assets, renderer}) {}
UiRenderer::~UiRenderer() = default;
void UiRenderer::draw_ui(Engine&, const Screen&) {}
void UiRenderer::draw_joystick(const JoystickState&, const Screen&) {}
void UiRenderer::draw_gui(const Gui&, const Screen&) {}

}  // namespace engine
