#pragma once
// The UI layer: images and text labels in screen space, laid out for a 720-pixel-high view and
// anchored to an edge or corner of the view, so they stay put on any window shape. Drawn after the
// world, in creation order, for active objects only.
//
// HUD items may instead live in the window around the view (see UiArea): then they are sized from
// the window's smaller side, so a phone held upright shows them as large as a 1280 x 720 screen does.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/screen.h"
#include "engine/render/color.h"

namespace engine {

struct SpriteKind {
  static constexpr const char* kind = "sprite";
};
using SpriteRef = AssetRef<SpriteKind>;  // content/ui/sprites.toml

enum class Anchor { top_left, top, top_right, left, center, right, bottom_left, bottom, bottom_right };

// What an element's anchor refers to, and what its size follows.
//  - view: the 16:9 picture, sizes scaled with the view's height (a menu drawn over the picture).
//  - hud: the view's edges too, sized by the screen's hud_scale(); when the window leaves bands
//    above and below the view deep enough for the HUD (a phone held upright, Screen::hud_bands),
//    items anchored to the top or bottom move out into the band, mirrored across the edge, and leave
//    the picture clear.
//  - window: the window's safe area, sized by hud_scale() too (touch buttons under the thumbs,
//    beside the view on a wide phone).
enum class UiArea { view, hud, window };

template <>
struct FieldCodec<UiArea> {
  using Stored = UiArea;
  static constexpr const char* type_name = "UI area (\"view\", \"hud\" or \"window\")";
  static Stored parse(const toml::node& n, LoadContext& ctx);
  static void apply(UiArea& f, const Stored& s, const InstanceContext&) { f = s; }
};

template <>
struct FieldCodec<Anchor> {
  using Stored = Anchor;
  static constexpr const char* type_name = "anchor (\"top-left\", \"top\", ... \"bottom-right\")";
  static Stored parse(const toml::node& n, LoadContext& ctx);
  static void apply(Anchor& f, const Stored& s, const InstanceContext&) { f = s; }
};

// Where a UI element sits: `offset` from its anchor point (x right, y down) and `size`, both in
// pixels of a 720-high layout, scaled as its `area` says. `pivot` is the element's own point that
// sits on the anchor (0,0 its top-left, 0.5,0.5 its centre).
class UiElement : public Behaviour {
 public:
  Anchor anchor = Anchor::top_left;
  vec2 offset{0.0f};
  vec2 size{100.0f, 40.0f};
  vec2 pivot{0.0f, 0.0f};
  int layer = 0;  // higher draws later; equal layers keep creation order
  UiArea area = UiArea::view;
  // The width (720 layout pixels) of the row this element belongs to, centred on its anchor; when
  // the window is narrower than the row at its scale, the element's width, horizontal offset and text
  // shrink alike so the whole row fits (the power-up bar on a phone held upright). 0: never shrinks.
  float fit_width = 0.0f;
  // A second place for a window held upright (Screen::upright): anchored to Screen::upright_rect,
  // a 720 x 1280 layout scaled to the window's width, so a screen made for 16:9 (the menu) can stack
  // its pieces for a phone instead of shrinking into the view's strip. Used only when
  // `upright_size` is given (non-zero); the element otherwise keeps its one place on every window.
  Anchor upright_anchor = Anchor::top_left;
  vec2 upright_offset{0.0f};
  vec2 upright_size{0.0f};
  vec2 upright_pivot{0.0f, 0.0f};
  bool has_upright_place() const { return upright_size.x > 0.0f && upright_size.y > 0.0f; }

  struct Placement {
    Rect rect;
    float scale = 1.0f;  // pixels per layout pixel for its text, after any shrinking to fit
  };
  Placement place(const Screen& screen) const;
  Rect rect(const Screen& screen) const { return place(screen).rect; }
};

class UiImage : public UiElement {
 public:
  SpriteRef sprite;  // none: a plain rectangle of `color`
  Color color = Color::white();
  float fill_amount = 1.0f;  // 0..1, filled from the left
  // A touch that begins on this image presses no button of a lower layer: a dialog's backdrop keeps
  // the screen under it from answering.
  bool blocks_touches = false;

  static void describe(Describe<UiImage>& d);
  void set_sprite(SpriteRef s) { sprite = s; }
};

enum class TextAlign { upper_left, upper_center, upper_right, middle_left, middle_center, middle_right,
                       lower_left, lower_center, lower_right };

template <>
struct FieldCodec<TextAlign> {
  using Stored = TextAlign;
  static constexpr const char* type_name = "alignment (\"upper-left\" ... \"lower-right\")";
  static Stored parse(const toml::node& n, LoadContext& ctx);
  static void apply(TextAlign& f, const Stored& s, const InstanceContext&) { f = s; }
};

class UiLabel : public UiElement {
 public:
  std::string text;
  int font_size = 28;  // pixels in a 720-high view
  Color color = Color::white();
  TextAlign align = TextAlign::middle_left;
  bool bold = false;
  bool shadow = true;  // a dark drop shadow keeps text readable over busy scenes

  static void describe(Describe<UiLabel>& d);
  void set_text(std::string t) { text = std::move(t); }
};

// An on-screen button bound to an operation: touching or clicking it calls `press` (and on release
// `release`) on the first behaviour of the object named `target` that exposes that method name.
// `action` names an input action (keys and controller buttons bound in the settings) that presses it
// too. However many fingers, clicks and keys hold it, one press gives one `press` and one `release`.
// A touch counts when it goes down inside the button and holds it until it lifts, wherever it is
// dragged, so a fire button does not stop when the thumb slips. Drawn like a UiImage, brighter while
// held.
class UiButton : public UiImage {
 public:
  std::string target;   // object name in the scene; empty: this object
  std::string press;    // method name, may be empty
  std::string release;  // method name, may be empty
  std::string action;   // input action name, may be empty
  std::string caption;  // optional text drawn centred on it
  int font_size = 24;
  // Opacity while nobody holds it (1: always solid): a fire button drawn faint over the play keeps
  // the enemies behind it in sight, and lights up fully under the thumb.
  float idle_alpha = 1.0f;
  // Keys and controllers reach it (focus.h): a menu's and a dialog's buttons, not the fire button.
  bool focusable = false;
  bool focus_first = false;  // where the focus starts when its layer comes up
  bool cancel = false;       // the choice "ui_cancel" (Escape, pad B) takes
  // One of the on-screen controls of play (fire, bar, pause): shown and touched as the player's
  // choice of touch buttons says (Input::touch_buttons); keys and pads work its action regardless.
  bool touch_control = false;

  static void describe(Describe<UiButton>& d);
  void update() override;
  bool held() const { return held_; }

 private:
  // False when the target is hidden for now, so the call did not reach it.
  bool invoke(const std::string& method);
  bool blocked_at(vec2 point, const Screen& screen) const;
  bool held_ = false;
  bool press_pending_ = false;    // pressed while the target was hidden; delivered once it shows
  std::vector<int> fingers_;      // touches that went down on it and are still down
  std::vector<int> seen_;         // touch ids present at the last update
  uint64_t seen_frame_ = 0;       // the frame of that update, plus one (0: never)
  Tag action_tag_;
  bool warned_ = false;           // a broken binding is reported once, not on every press
  mutable std::vector<UiImage*> blockers_;  // reused, so a press costs no allocation
};

}  // namespace engine
