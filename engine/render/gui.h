#pragma once
// The immediate-mode GUI used in the GUI pass: behaviours call it from on_gui() to draw boxes,
// labels, buttons and textures at pixel rectangles of the view (origin top-left), styled by the
// current skin. What it draws is recorded and painted after the pass; a button reports a press in
// the pass in which a touch or click that began on it ends on it. Keys and controllers answer too
// (focus.h): the "ui_" actions move a focus over the buttons of the last pass by where they stand,
// "ui_confirm" presses the focused one and "ui_cancel" the one drawn as the cancel choice. The focus
// starts on the first button whenever the buttons change, and shows while keys are in use.
// Rectangles may reach past the view into the window's black bands (view pixels below 0 or beyond
// the view's size): they are drawn there, and touches there press what is drawn.
//
// The skin stays as set from one pass to the next, so a behaviour that styles it every pass (font
// sizes from the screen height) sees its own settings again.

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
  SpriteRef pressed_background;  // a button while held; none: `background` brightened
  Color background_color{0.1f, 0.12f, 0.2f, 0.85f};
  Color hover_background_color{0.2f, 0.25f, 0.4f, 0.95f};
};

struct GuiSkin {
  int font_size = 0;  // the skin's own size for styles that give none; 0: 20 pixels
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
  bool focused = false;       // a button with the keyboard's or controller's focus, to be shown
};

enum class GuiRole { plain, cancel };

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
  bool button(const Rect& r, std::string_view text, GuiRole role = GuiRole::plain);
  void draw_texture(const Rect& r, SpriteRef texture);
  // Called in a pass by a dialog that takes the whole screen: until a pass draws none, the scene's
  // on-screen buttons under it answer neither touches nor keys.
  void modal() { modal_ = true; }
  bool modal_shown() const { return modal_shown_; }
  // A sprite's own size in pixels (0 x 0 when unknown).
  vec2 texture_size(SpriteRef texture) const;
  // The size text of `style` is drawn at: its own, else the skin's, else 20 pixels.
  int font_size_of(const GuiStyle& style) const;

  const std::vector<GuiCommand>& commands() const { return commands_; }
  // Skins and sprite sizes come from the UI assets the platform loaded (none in bare tests). The
  // content's "default" skin, when there is one, becomes the current skin.
  void set_skin_source(const class UiAssets* assets);

 private:
  GuiCommand styled(GuiCommand::Kind kind, const Rect& r, std::string_view text, const GuiStyle& style) const;
  // Where each touch or click now down went down, in view pixels, so a button presses only for a
  // touch that began on it. Kept across passes; a touch first seen moving (it began before any
  // pass saw it) has no start and presses nothing.
  struct TouchStart {
    int id;
    vec2 start;
    bool known;
  };
  const TouchStart* start_of(int id) const;

  // The focus: an index into the buttons in the order a pass made them.
  bool modal_ = false, modal_shown_ = false;  // this pass's, and the last finished pass's
  size_t focus_ = 0;
  bool focus_visible_ = false;
  bool confirm_ = false, cancel_ = false;  // this pass's "ui_confirm" and "ui_cancel"
  std::vector<Rect> button_rects_, last_rects_;
  std::string buttons_seen_, last_buttons_;  // the first button's text, to tell one dialog from another

  const UiAssets* assets_ = nullptr;
  const Input* input_ = nullptr;
  int width_ = 1280, height_ = 720;
  GuiSkin skin_;
  std::vector<GuiCommand> commands_;
  std::vector<TouchStart> starts_;
  std::vector<TouchStart> next_starts_;
};

}  // namespace engine
