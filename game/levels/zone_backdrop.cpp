/*
 * Decides once, at start, whether this backdrop belongs to the current zone, and if so paints the
 * camera's sky and gathers its moving layers. update then hands the scenery hold to those layers
 * each frame.
 */
#include "game/levels/zone_backdrop.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/scroll_loop.h"
#include "game/state/run_state.h"

namespace game {

void ZoneBackdrop::describe(engine::Describe<ZoneBackdrop>& d) {
  d.field("zones", &ZoneBackdrop::zones);
  d.field("sky_top", &ZoneBackdrop::sky_top);
  d.field("sky_bottom", &ZoneBackdrop::sky_bottom);
}

bool ZoneBackdrop::shown_in(int zone) const { return std::find(zones.begin(), zones.end(), zone) != zones.end(); }

void ZoneBackdrop::start() {
  if (!shown_in(run_state.menu.which_zone)) {
    object().set_active(false);
    return;
  }
  if (engine::Camera* camera = engine::Camera::current(engine())) {
    // Alpha serves only as the "is set" mark: any value above 0 paints the colour fully opaque,
    // and each end of the gradient is decided separately.
    if (sky_bottom.a > 0.0f) camera->background = sky_bottom.with_alpha(1.0f);
    if (sky_top.a > 0.0f) camera->background_top = sky_top.with_alpha(1.0f);
  }
  // The layers are parts of the backdrop's template and live as long as it does.
  layers_ = object().get_components_in_children<engine::ScrollLoop>(true);
  stars_ = object().get_components_in_children<engine::StarField>(true);
}

void ZoneBackdrop::update() {
  // Copied every frame, so the layers also move again once the hold ends.
  for (engine::ScrollLoop* layer : layers_) layer->paused = run_state.ui.scense_stop;
  for (engine::StarField* field : stars_) field->paused = run_state.ui.scense_stop;
}

}  // namespace game
