#include "engine/render/ui.h"

#include "engine/render/focus.h"
#include "engine/render/gui.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/screen.h"
#include "engine/render/focus.h"

namespace engine {

namespace {
template <class E, size_t N>
E parse_name(const toml::node& n, LoadContext& ctx, const std::array<std::pair<const char*, E>, N>& names,
             const char* type_name) {
  if (!n.is_string()) wrong_type(ctx, n, type_name);
  const std::string& s = n.as_string()->get();
  for (const auto& [name, value] : names) {
    if (s == name) return value;
  }
  content_fail(ctx, n, "unknown value \"" + s + "\"; expected " + type_name);
}
}  // namespace

Anchor FieldCodec<Anchor>::parse(const toml::node& n, LoadContext& ctx) {
  static constexpr std::array<std::pair<const char*, Anchor>, 9> names{{
      {"top-left", Anchor::top_left}, {"top", Anchor::top}, {"top-right", Anchor::top_right},
      {"left", Anchor::left}, {"center", Anchor::center}, {"right", Anchor::right},
      {"bottom-left", Anchor::bottom_left}, {"bottom", Anchor::bottom}, {"bottom-right", Anchor::bottom_right}}};
  return parse_name(n, ctx, names, type_name);
}

TextAlign FieldCodec<TextAlign>::parse(const toml::node& n, LoadContext& ctx) {
  static constexpr std::array<std::pair<const char*, TextAlign>, 9> names{{
      {"upper-left", TextAlign::upper_left}, {"upper-center", TextAlign::upper_center},
      {"upper-right", TextAlign::upper_right}, {"middle-left", TextAlign::middle_left},
      {"middle-center", TextAlign::middle_center}, {"middle-right", TextAlign::middle_right},
      {"lower-left", TextAlign::lower_left}, {"lower-center", TextAlign::lower_center},
      {"lower-right", TextAlign::lower_right}}};
  return parse_name(n, ctx, names, type_name);
}

UiArea FieldCodec<UiArea>::parse(const toml::node& n, LoadContext& ctx) {
  static constexpr std::array<std::pair<const char*, UiArea>, 3> names{
      {{"view", UiArea::view}, {"hud", UiArea::hud}, {"window", UiArea::window}}};
  return parse_name(n, ctx, names, type_name);
}

namespace {
Rect anchored(const Rect& box, Anchor anchor, vec2 offset, vec2 size, vec2 pivot, float k, float fit) {
  const int a = static_cast<int>(anchor);
  const float ax = box.x + static_cast<float>(a % 3) * 0.5f * box.width;
  const float ay = box.y + static_cast<float>(a / 3) * 0.5f * box.height;
  const float sw = size.x * k * fit, sh = size.y * k;
  return {ax + offset.x * k * fit - pivot.x * sw, ay + offset.y * k - pivot.y * sh, sw, sh};
}
}  // namespace

UiElement::Placement UiElement::place(const Screen& screen) const {
  if (has_upright_place() && screen.upright()) {
    const Rect box = screen.upright_rect();
    const float k = box.width / Screen::kUprightWidth;
    return {anchored(box, upright_anchor, upright_offset, upright_size, upright_pivot, k, 1.0f), k};
  }
  const bool in_view = area == UiArea::view;
  const float k = in_view ? screen.ui_scale() : screen.hud_scale();
  const Rect safe = screen.safe_rect();
  const Rect box = area == UiArea::window ? safe : screen.view_rect();
  float fit = 1.0f;
  if (fit_width > 0.0f && !in_view) fit = std::min(1.0f, safe.width / (fit_width * k));
  const int a = static_cast<int>(anchor);
  Rect r = anchored(box, anchor, offset, size, pivot, k, fit);
  if (area == UiArea::hud && a / 3 != 1 && screen.hud_bands()) {
    // Mirrored across the view's edge into the band beyond it: the same gap from the edge, on the
    // other side.
    const bool top = a / 3 == 0;
    const float edge = top ? box.y : box.y + box.height;
    const float mirrored = 2.0f * edge - r.y - r.height;
    const bool outside = top ? mirrored + r.height <= edge + 0.5f : mirrored >= edge - 0.5f;
    if (outside) r.y = std::max(safe.y, std::min(mirrored, safe.y + safe.height - r.height));
  }
  return {r, k * fit};
}

// Layout pixels of a 720-high view: an element larger than a few screens is a typo.
constexpr NumberRange kLayoutSize = NumberRange::between(0, 100000);

void UiImage::describe(Describe<UiImage>& d) {
  d.field("anchor", &UiImage::anchor);
  d.field("offset", &UiImage::offset);
  d.field("size", &UiImage::size, kLayoutSize);
  d.field("pivot", &UiImage::pivot);
  d.field("layer", &UiImage::layer);
  d.field("area", &UiImage::area);
  d.field("fit_width", &UiImage::fit_width, kLayoutSize);
  d.field("upright_anchor", &UiImage::upright_anchor);
  d.field("upright_offset", &UiImage::upright_offset);
  d.field("upright_size", &UiImage::upright_size, kLayoutSize);
  d.field("upright_pivot", &UiImage::upright_pivot);
  d.field("sprite", &UiImage::sprite);
  d.field("color", &UiImage::color);
  d.field("fill_amount", &UiImage::fill_amount, NumberRange::between(0, 1));
  d.field("blocks_touches", &UiImage::blocks_touches);
}

void UiLabel::describe(Describe<UiLabel>& d) {
  d.field("anchor", &UiLabel::anchor);
  d.field("offset", &UiLabel::offset);
  d.field("size", &UiLabel::size, kLayoutSize);
  d.field("pivot", &UiLabel::pivot);
  d.field("layer", &UiLabel::layer);
  d.field("area", &UiLabel::area);
  d.field("fit_width", &UiLabel::fit_width, kLayoutSize);
  d.field("upright_anchor", &UiLabel::upright_anchor);
  d.field("upright_offset", &UiLabel::upright_offset);
  d.field("upright_size", &UiLabel::upright_size, kLayoutSize);
  d.field("upright_pivot", &UiLabel::upright_pivot);
  d.field("text", &UiLabel::text);
  d.field("font_size", &UiLabel::font_size, NumberRange::between(1, 512));
  d.field("color", &UiLabel::color);
  d.field("align", &UiLabel::align);
  d.field("bold", &UiLabel::bold);
  d.field("shadow", &UiLabel::shadow);
}

void UiButton::describe(Describe<UiButton>& d) {
  d.field("anchor", &UiButton::anchor);
  d.field("offset", &UiButton::offset);
  d.field("size", &UiButton::size, kLayoutSize);
  d.field("pivot", &UiButton::pivot);
  d.field("layer", &UiButton::layer);
  d.field("area", &UiButton::area);
  d.field("fit_width", &UiButton::fit_width, kLayoutSize);
  d.field("upright_anchor", &UiButton::upright_anchor);
  d.field("upright_offset", &UiButton::upright_offset);
  d.field("upright_size", &UiButton::upright_size, kLayoutSize);
  d.field("upright_pivot", &UiButton::upright_pivot);
  d.field("sprite", &UiButton::sprite);
  d.field("color", &UiButton::color);
  d.field("target", &UiButton::target);
  d.field("press", &UiButton::press);
  d.field("release", &UiButton::release);
  d.field("action", &UiButton::action);
  d.field("caption", &UiButton::caption);
  d.field("font_size", &UiButton::font_size, NumberRange::between(1, 512));
  d.field("idle_alpha", &UiButton::idle_alpha, NumberRange::between(0, 1));
  d.field("focusable", &UiButton::focusable);
  d.field("focus_first", &UiButton::focus_first);
  d.field("cancel", &UiButton::cancel);
  d.field("touch_control", &UiButton::touch_control);
}

bool UiButton::invoke(const std::string& method) {
  if (method.empty()) return true;
  GameObject* target_object = target.empty() ? &game_object() : engine().find(target);
  if (!target_object) {
    // A target hidden for now (the ship lost, awaiting its continue) takes no orders until it is
    // shown again; that is no broken binding. A press then must not reach it either: a bar spent
    // by a lost ship would show an option the respawn then forgets.
    for (const GameObject* o : engine().objects()) {
      if (o->name() == target && !o->destroy_pending()) return false;
    }
    if (!warned_) log().warning("UiButton " + game_object().name() + ": no object \"" + target + "\"");
    warned_ = true;
    return true;
  }
  for (const auto& b : target_object->behaviours()) {
    if (b->destroyed()) continue;
    const int i = b->type().method_index(method);
    if (i < 0) continue;
    (b.get()->*(b->type().methods()[static_cast<size_t>(i)].method))();
    return true;
  }
  if (!warned_)
    log().warning("UiButton " + game_object().name() + ": \"" + target_object->name() + "\" has no operation \"" +
                  method + "\"");
  warned_ = true;
  return true;
}

bool UiButton::blocked_at(vec2 point, const Screen& screen) const {
  engine().find_objects_of_type<UiImage>(blockers_);
  for (const UiImage* img : blockers_) {
    if (img->blocks_touches && img->layer > layer && img->enabled() && img->rect(screen).contains(point.x, point.y))
      return true;
  }
  return false;
}

void UiButton::update() {
  const Input* input = engine().service<Input>();
  if (!input) return;
  const Rect r = rect(input->screen());
  const uint64_t frame = time().frame_count();
  // Touch ids seen at the previous frame's update tell a touch that went down and up within this
  // frame (a quick click) from one that went down before this button was looking.
  const bool seen_valid = seen_frame_ == frame;  // stored as frame + 1 last time
  const auto contains = [](const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  std::erase_if(fingers_, [&](int id) {
    for (const Touch& t : input->touches())
      if (t.id == id) return false;
    return true;
  });
  bool now_held = false;
  bool tapped = false;
  // Under a dialog of the GUI's that takes the screen, and for a touch control the player turned
  // off, fingers go elsewhere.
  const Gui* gui = engine().service<Gui>();
  const bool untouchable = (gui && gui->modal_shown()) ||
                           (touch_control && input->touch_buttons() == Input::TouchButtons::never);
  for (const Touch& t : input->touches()) {
    if (t.id == Input::kVirtualTouch || untouchable) continue;
    const bool down = t.phase != TouchPhase::ended && t.phase != TouchPhase::canceled;
    if (!contains(fingers_, t.id)) {
      const vec2 start = t.position - t.delta;
      const bool went_down_now =
          t.phase == TouchPhase::began || (t.phase == TouchPhase::ended && seen_valid && !contains(seen_, t.id));
      if (!went_down_now || !r.contains(start.x, start.y) || blocked_at(start, input->screen())) continue;
      fingers_.push_back(t.id);
      if (!down) tapped = true;
    }
    if (down) now_held = true;
  }
  seen_.clear();
  for (const Touch& t : input->touches()) seen_.push_back(t.id);
  seen_frame_ = frame + 1;

  if (!action.empty()) {
    if (action_tag_.empty()) action_tag_ = Tag::of(action);
    if (input->action_held(action_tag_) || input->action_down(action_tag_)) now_held = true;
  }
  // Confirmed with the focus on it, or taken as the cancel choice: a tap.
  if (focusable) {
    const UiFocus* focus = engine().service<UiFocus>();
    if (focus && focus->presses(*this) && !(gui && gui->modal_shown())) tapped = true;
  }
  if (now_held && !held_) {
    press_pending_ = !invoke(press);
  } else if (now_held && press_pending_) {
    // Held while its target was hidden: the press arrives once the target shows again, so a thumb
    // kept on the fire button through a respawn fires when the ship is back.
    press_pending_ = !invoke(press);
  }
  if (!now_held && (held_ || tapped)) {
    if (!held_) invoke(press);  // down and up within one frame still presses once
    invoke(release);
    press_pending_ = false;
  }
  held_ = now_held;
}

}  // namespace engine
