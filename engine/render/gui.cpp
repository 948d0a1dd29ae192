#include "engine/render/gui.h"

#include "engine/input/input.h"
#include "engine/core/screen.h"
#include "engine/render/focus.h"
#include "engine/render/ui_assets.h"

namespace engine {

namespace {
constexpr int kFallbackFontSize = 20;

bool is_down(const Touch& t) { return t.phase != TouchPhase::ended && t.phase != TouchPhase::canceled; }

const GuiSkin* default_skin(const UiAssets* assets) {
  static const SkinRef name("default");
  return assets ? assets->skin(name) : nullptr;
}
}  // namespace

void Gui::begin_pass(const Screen& screen, const Input* input) {
  width_ = screen.width;
  height_ = screen.height;
  input_ = input;
  commands_.clear();
  next_starts_.clear();
  if (input) {
    for (const Touch& t : input->touches()) {
      if (t.id == Input::kVirtualTouch) continue;
      const TouchStart* seen = start_of(t.id);
      if (seen && t.phase != TouchPhase::began) {
        next_starts_.push_back(*seen);
      } else if (t.phase == TouchPhase::began) {
        next_starts_.push_back({t.id, t.position - t.delta, true});
      } else if (t.phase == TouchPhase::ended) {
        // Down and up again between two passes: a click quicker than a frame.
        next_starts_.push_back({t.id, t.position, true});
      } else {
        next_starts_.push_back({t.id, t.position, false});
      }
    }
  }
  starts_.swap(next_starts_);

  confirm_ = cancel_ = false;
  if (input) {
    const FocusMove move = focus_move(*input);
    if (move != FocusMove::none) {
      if (focus_visible_) focus_ = move_focus(last_rects_, focus_, move);
      focus_visible_ = true;  // the first move shows where the focus is
    }
    if (!input->keys_in_use()) focus_visible_ = false;
    confirm_ = focus_confirmed(*input);
    cancel_ = focus_cancelled(*input);
  }
  button_rects_.clear();
  buttons_seen_.clear();
  modal_ = false;
}

void Gui::end_pass() {
  input_ = nullptr;
  modal_shown_ = modal_;
  // Another dialog (another first button, or another number of them): the focus starts again.
  if (buttons_seen_ != last_buttons_ || button_rects_.size() != last_rects_.size()) focus_ = 0;
  last_buttons_.swap(buttons_seen_);
  last_rects_.swap(button_rects_);
}

const Gui::TouchStart* Gui::start_of(int id) const {
  for (const TouchStart& s : starts_)
    if (s.id == id) return &s;
  return nullptr;
}

void Gui::set_skin_source(const UiAssets* assets) {
  assets_ = assets;
  if (const GuiSkin* d = default_skin(assets)) skin_ = *d;
}

void Gui::set_skin(SkinRef skin) {
  const GuiSkin* s = assets_ ? assets_->skin(skin) : nullptr;
  if (!s) s = default_skin(assets_);
  skin_ = s ? *s : GuiSkin{};
}

int Gui::font_size_of(const GuiStyle& style) const {
  if (style.font_size > 0) return style.font_size;
  return skin_.font_size > 0 ? skin_.font_size : kFallbackFontSize;
}

GuiCommand Gui::styled(GuiCommand::Kind kind, const Rect& r, std::string_view text, const GuiStyle& style) const {
  GuiCommand c{kind, r, std::string(text), style, {}, false};
  c.style.font_size = font_size_of(style);
  return c;
}

void Gui::box(const Rect& r, std::string_view text) { commands_.push_back(styled(GuiCommand::Kind::box, r, text, skin_.box)); }

void Gui::label(const Rect& r, std::string_view text) {
  commands_.push_back(styled(GuiCommand::Kind::label, r, text, skin_.label));
}

bool Gui::button(const Rect& r, std::string_view text, GuiRole role) {
  bool pressed = false;
  bool held = false;
  const size_t index = button_rects_.size();
  button_rects_.push_back(r);
  // A dialog is told from another by its first button's text (a switch's text changes as it is
  // pressed, and the focus stays on it) and by how many buttons it has.
  if (index == 0) buttons_seen_.assign(text);
  // The same dialog as last pass's: the focus and the keys of this pass apply to its buttons.
  const bool same = last_buttons_ == buttons_seen_ && index < last_rects_.size();  // first text and place
  if (same && index == focus_ && confirm_) pressed = true;
  if (role == GuiRole::cancel && cancel_) pressed = true;
  if (input_) {
    for (const Touch& t : input_->touches()) {
      if (t.id == Input::kVirtualTouch) continue;
      const TouchStart* s = start_of(t.id);
      if (!s || !s->known || !r.contains(s->start.x, s->start.y)) continue;
      if (!r.contains(t.position.x, t.position.y)) continue;  // dragged off: let go without pressing
      if (t.phase == TouchPhase::ended) pressed = true;
      else if (is_down(t)) held = true;
    }
  }
  GuiCommand c = styled(GuiCommand::Kind::button, r, text, skin_.button);
  c.pressed_look = held;
  c.focused = focus_visible_ && same && index == focus_;
  commands_.push_back(std::move(c));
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
