#pragma once
// The immediate-mode GUI used in the GUI pass: behaviours call it from on_gui() to draw boxes,
// labels, buttons and textures at pixel rectangles of the view (origin top-left), styled by the
// current skin. What it draws is recorded and painted after the pass; a button reports a press in
// the pass in which a touch or click that began on it ends on it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/render/color.h"
#include "engine/render/ui.h"

namespace engine {

class Input;
struct Screen;

struct GuiStyle {
  int font_size = 0;  // pixels; 0: the skin's default for this kind
  TextAlign alignment = TextAlign::middle_center;
  Color normal_text = Color::white();
  vec2 content_offset{0.0f};  // the text moves by this, in pixels
  SpriteRef background;       // drawn behind the content; none: `background_color`
  Color background_color{0.1f, 0.12f, 0.2f, 0.85f};
  Color hover_background_color{0.2f, 0.25f, 0.4f, 0.95f};
};

struct GuiSkin {
  GuiStyle box;
  GuiStyle label;
  GuiStyle button;
};

struct SkinKind {
  static constexpr const char* kind = "skin";
};
using SkinRef = AssetRef<SkinKind>;  // content/ui/skins.toml

struct GuiCommand {
  enum class Kind { box, label, button, texture } kind;
  Rect rect;
  std::string text;
  GuiStyle style;
  SpriteRef texture;
  bool pressed_look = false;  // a button being held
};

class Gui {
 public:
  // The pass: begin with the view and this frame's input (null: no input), end after every on_gui.
  void begin_pass(const Screen& screen, const Input* input);
  void end_pass();

  int screen_width() const { return width_; }
  int screen_height() const { return height_; }

  // The current skin; set_skin copies a skin from content (unknown or none: the default skin).
  GuiSkin& skin() { return skin_; }
  void set_skin(SkinRef skin);
  void set_skin(const GuiSkin& skin) { skin_ = skin; }

  void box(const Rect& r, std::string_view text);
  void label(const Rect& r, std::string_view text);
  bool button(const Rect& r, std::string_view text);
  void draw_texture(const Rect& r, SpriteRef texture);
  // A sprite's own size in pixels (0 x 0 when unknown).
  vec2 texture_size(SpriteRef texture) const;

  const std::vector<GuiCommand>& commands() const { return commands_; }
  // Skins and sprite sizes come from the UI assets the platform loaded (none in bare tests).
  void set_skin_source(const class UiAssets* assets) { assets_ = assets; }

 private:
  const UiAssets* assets_ = nullptr;
  const Input* input_ = nullptr;
  int width_ = 1280, height_ = 720;
  GuiSkin skin_;
  std::vector<GuiCommand> commands_;
};

}  // namespace engine
