#pragma once
// The UI layer: images and text labels in screen space, laid out for a 720-pixel-high view and
// anchored to an edge or corner of the view, so they stay put on any window shape. Drawn after the
// world, in creation order, for active objects only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/render/color.h"

namespace engine {

struct Screen;

struct SpriteKind {
  static constexpr const char* kind = "sprite";
};
using SpriteRef = AssetRef<SpriteKind>;  // content/ui/sprites.toml

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // view pixels, origin top-left
  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const Rect&) const = default;
};

enum class Anchor { top_left, top, top_right, left, center, right, bottom_left, bottom, bottom_right };

template <>
struct FieldCodec<Anchor> {
  using Stored = Anchor;
  static constexpr const char* type_name = "anchor (\"top-left\", \"top\", ... \"bottom-right\")";
  static Stored parse(const toml::node& n, LoadContext& ctx);
  static void apply(Anchor& f, const Stored& s, const InstanceContext&) { f = s; }
};

// Where a UI element sits: `offset` from its anchor point (x right, y down) and `size`, both in
// pixels of a 720-high view and scaled with the view's height. `pivot` is the element's own point
// that sits on the anchor (0,0 its top-left, 0.5,0.5 its centre).
class UiElement : public Behaviour {
 public:
  Anchor anchor = Anchor::top_left;
  vec2 offset{0.0f};
  vec2 size{100.0f, 40.0f};
  vec2 pivot{0.0f, 0.0f};
  int layer = 0;  // higher draws later; equal layers keep creation order

  Rect rect(const Screen& screen) const;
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
