#include "engine/render/focus.h"

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"

namespace engine {

namespace {
struct UiTags {
  Tag up = Tag::of("ui_up"), down = Tag::of("ui_down"), left = Tag::of("ui_left"), right = Tag::of("ui_right");
  Tag next = Tag::of("ui_next"), confirm = Tag::of("ui_confirm"), cancel = Tag::of("ui_cancel");
};
const UiTags& tags() {
  static const UiTags t;
  return t;
}
vec2 centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }
}  // namespace

FocusMove focus_move(const Input& input) {
  const UiTags& t = tags();
  if (input.action_down(t.up)) return FocusMove::up;
  if (input.action_down(t.down)) return FocusMove::down;
  if (input.action_down(t.left)) return FocusMove::left;
  if (input.action_down(t.right)) return FocusMove::right;
  if (input.action_down(t.next)) return FocusMove::next;
  return FocusMove::none;
}

bool focus_confirmed(const Input& input) { return input.action_down(tags().confirm); }
bool focus_cancelled(const Input& input) { return input.action_down(tags().cancel); }

size_t move_focus(const std::vector<Rect>& rects, size_t current, FocusMove move) {
  if (rects.empty()) return 0;
  if (current >= rects.size()) return 0;
  if (move == FocusMove::none) return current;
  if (move == FocusMove::next) return (current + 1) % rects.size();
  const Rect& at = rects[current];
  const vec2 from = centre(at);
  const bool vertical = move == FocusMove::up || move == FocusMove::down;
  // A button in the same row (or column) comes first, however far; then the nearest the other way,
  // nearer along the move counting more than off to the side.
  size_t best = current;
  bool best_in_line = false;
  float best_score = std::numeric_limits<float>::max();
  for (size_t i = 0; i < rects.size(); ++i) {
    if (i == current) continue;
    const Rect& r = rects[i];
    const vec2 d = centre(r) - from;
    float along = 0, across = 0;
    switch (move) {
      case FocusMove::up: along = -d.y, across = d.x; break;
      case FocusMove::down: along = d.y, across = d.x; break;
      case FocusMove::left: along = -d.x, across = d.y; break;
      case FocusMove::right: along = d.x, across = d.y; break;
      default: break;
    }
    if (along <= 0.5f) continue;  // not that way
    const bool in_line = vertical ? r.x < at.x + at.width && at.x < r.x + r.width
                                  : r.y < at.y + at.height && at.y < r.y + r.height;
    const float score = in_line ? along : along + 2.0f * std::abs(across);
    if ((in_line && !best_in_line) || (in_line == best_in_line && score < best_score)) {
      best_score = score;
      best_in_line = in_line;
      best = i;
    }
  }
  return best;
}

void UiFocus::update(Engine& engine, const Input& input) {
  press_ = cancel_ = ObjectHandle{};
  // A dialog of the GUI's over the screen has the keys (its own focus, gui.h).
  if (const Gui* gui = engine.service<Gui>(); gui && gui->modal_shown()) {
    visible_ = false;
    return;
  }
  engine.find_objects_of_type(buttons_);
  // Reachable now: the enabled focusable buttons of the topmost layer that has any, so an open
  // dialog's buttons take the focus from the screen under it.
  reach_.clear();
  bool any = false;
  int top = 0;
  for (UiButton* b : buttons_) {
    if (!b->focusable || !b->enabled()) continue;
    if (!any || b->layer > top) top = b->layer;
    any = true;
  }
  for (UiButton* b : buttons_) {
    if (b->focusable && b->enabled() && b->layer == top) reach_.push_back(b);
  }
  if (reach_.empty()) {
    focus_ = ObjectHandle{};
    visible_ = false;
    return;
  }
  size_t current = reach_.size();
  for (size_t i = 0; i < reach_.size(); ++i) {
    if (reach_[i]->game_object().handle() == focus_) current = i;
  }
  if (current == reach_.size() || top != layer_) {
    // New buttons (a dialog opened or closed): the focus starts on the one marked first, else on
    // the first in the scene's order.
    current = 0;
    for (size_t i = 0; i < reach_.size(); ++i) {
      if (reach_[i]->focus_first) {
        current = i;
        break;
      }
    }
  }
  layer_ = top;
  const FocusMove move = focus_move(input);
  if (move != FocusMove::none) {
    if (visible_) {
      rects_.clear();
      for (const UiButton* b : reach_) rects_.push_back(b->rect(input.screen()));
      current = move_focus(rects_, current, move);
    }
    visible_ = true;  // the first move only shows where the focus is
  }
  if (!input.keys_in_use()) visible_ = false;
  focus_ = reach_[current]->game_object().handle();
  if (focus_confirmed(input)) press_ = focus_;
  if (focus_cancelled(input)) {
    for (const UiButton* b : reach_) {
      if (b->cancel) cancel_ = b->game_object().handle();
    }
  }
}

const UiButton* UiFocus::focused(const Engine& engine) const {
  const GameObject* o = engine.get(focus_);
  return o ? o->get_component<UiButton>() : nullptr;
}

bool UiFocus::presses(const UiButton& button) const {
  const ObjectHandle h = button.game_object().handle();
  return (!press_.is_null() && h == press_) || (!cancel_.is_null() && h == cancel_);
}

}  // namespace engine
