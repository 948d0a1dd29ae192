#pragma once
// Working menus and dialogs without a pointer: the "ui_" actions of Input move a focus from button to
// button by where the buttons stand on the screen, "ui_confirm" presses the focused one, and
// "ui_cancel" presses the one marked as the place's cancel choice. The immediate-mode GUI keeps a
// focus of its own for its buttons (gui.h); this file has what both share, and the focus of the
// scene's on-screen buttons (UiButton with `focusable` set).
//
// The focus is drawn only while the player uses keys or a controller (Input::keys_in_use): a finger
// or a mouse hides it again, and touch and mouse work the buttons as before.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/tag.h"

namespace engine {

class Engine;
class Input;
class UiButton;
struct Rect;

enum class FocusMove { none, up, down, left, right, next };

// This frame's move from the "ui_" actions (at most one: up, down, left, right, then next).
FocusMove focus_move(const Input& input);
bool focus_confirmed(const Input& input);
bool focus_cancelled(const Input& input);

// Where the focus goes from `current` among `rects`: the nearest button whose centre lies that way,
// nearer along the move counting more than off to the side; `next` takes the following one in
// order, round to the first. Stays put when nothing lies that way.
size_t move_focus(const std::vector<Rect>& rects, size_t current, FocusMove move);

// The focus among the scene's focusable on-screen buttons. Once a frame, after the input is polled,
// `update` looks at the buttons that can be reached now (those of the topmost layer that has any:
// an open dialog's), moves the focus and notes a confirm or a cancel; the button itself presses in
// its own update, like a tap on it, so the game hears of it at the usual point of the frame.
class UiFocus {
 public:
  void update(Engine& engine, const Input& input);
  // The button that has the focus (null: none can be reached), and whether to draw it.
  const UiButton* focused(const Engine& engine) const;
  bool visible() const { return visible_; }
  // Whether `button` is to press this frame: focused with "ui_confirm", or the reachable cancel choice
  // with "ui_cancel".
  bool presses(const UiButton& button) const;
  // A cancel choice took this frame's "ui_cancel": code that also answers the key (the menu's Escape
  // opening its exit dialog) leaves it alone.
  bool cancel_taken() const { return !cancel_.is_null(); }

 private:
  ObjectHandle focus_;
  ObjectHandle press_;
  ObjectHandle cancel_;
  int layer_ = 0;
  bool visible_ = false;
  std::vector<UiButton*> buttons_;  // reused each frame
  std::vector<UiButton*> reach_;
  std::vector<Rect> rects_;
};

}  // namespace engine
