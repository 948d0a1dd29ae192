#include "engine/render/gui.h"

#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/ui_assets.h"

namespace engine {

void Gui::begin_pass(const Screen& screen, const Input* input) {
  width_ = screen.width;
  height_ = screen.height;
  input_ = input;
  commands_.clear();
}

void Gui::end_pass() { input_ = nullptr; }

void Gui::set_skin(SkinRef skin) {
  const GuiSkin* s = assets_ ? assets_->skin(skin) : nullptr;
  skin_ = s ? *s : GuiSkin{};
}

void Gui::box(const Rect& r, std::string_view text) {
  commands_.push_back({GuiCommand::Kind::box, r, std::string(text), skin_.box, {}, false});
}

void Gui::label(const Rect& r, std::string_view text) {
  commands_.push_back({GuiCommand::Kind::label, r, std::string(text), skin_.label, {}, false});
}

bool Gui::button(const Rect& r, std::string_view text) {
  bool pressed = false;
  bool held = false;
  if (input_) {
    for (const Touch& t : input_->touches()) {
      if (t.id == Input::kVirtualTouch || !r.contains(t.position.x, t.position.y)) continue;
      if (t.phase == TouchPhase::ended) pressed = true;
      else if (t.phase != TouchPhase::canceled) held = true;
    }
  }
  commands_.push_back({GuiCommand::Kind::button, r, std::string(text), skin_.button, {}, held});
  return pressed;
}

void Gui::draw_texture(const Rect& r, SpriteRef texture) {
  commands_.push_back({GuiCommand::Kind::texture, r, {}, {}, texture, false});
}

vec2 Gui::texture_size(SpriteRef texture) const {
  const SpriteDef* s = assets_ ? assets_->sprite(texture) : nullptr;
  return s ? vec2(static_cast<float>(s->width), static_cast<float>(s->height)) : vec2(0.0f);
}

}  // namespace engine
