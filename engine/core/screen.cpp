#include "engine/core/screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

Screen Screen::fit(int drawable_w, int drawable_h, float pixel_ratio) {
  Screen s;
  drawable_w = std::max(drawable_w, 16);
  drawable_h = std::max(drawable_h, 9);
  s.window_width = drawable_w;
  s.window_height = drawable_h;
  s.pixel_ratio = pixel_ratio;
  // Widest 16:9 rectangle inside the drawable, in whole pixels.
  if (static_cast<long>(drawable_w) * 9 <= static_cast<long>(drawable_h) * 16) {
    s.width = drawable_w;
    s.height = drawable_w * 9 / 16;
  } else {
    s.height = drawable_h;
    s.width = drawable_h * 16 / 9;
  }
  s.offset_x = (drawable_w - s.width) / 2;
  s.offset_y = (drawable_h - s.height) / 2;
  return s;
}

Rect Screen::view_rect() const { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }

Rect Screen::window_rect() const {
  // A screen filled in by hand (a test's view with no window) may name a window smaller than its
  // view; the view is then the window.
  const float x = -static_cast<float>(std::max(offset_x, 0)), y = -static_cast<float>(std::max(offset_y, 0));
  const float w = std::max(static_cast<float>(window_width), static_cast<float>(width) - x);
  const float h = std::max(static_cast<float>(window_height), static_cast<float>(height) - y);
  return {x, y, w, h};
}

Rect Screen::safe_rect() const {
  const Rect w = window_rect();
  const float l = static_cast<float>(std::max(safe_left, 0)), t = static_cast<float>(std::max(safe_top, 0));
  const float r = static_cast<float>(std::max(safe_right, 0)), b = static_cast<float>(std::max(safe_bottom, 0));
  if (l + r >= w.width || t + b >= w.height) return w;
  return {w.x + l, w.y + t, w.width - l - r, w.height - t - b};
}

bool Screen::hud_bands() const {
  const Rect s = safe_rect();
  const float k = std::min(s.width, s.height) / 720.0f;
  const float above = -s.y, below = s.y + s.height - static_cast<float>(height);
  return std::min(above, below) >= kHudBand * k;
}

float Screen::hud_scale() const {
  const Rect s = safe_rect();
  const float by_window = std::min(s.width, s.height) / 720.0f;
  if (hud_bands()) return by_window;
  return std::min(by_window, ui_scale());
}

Rect Screen::dialog_rect() const {
  const Rect s = safe_rect();
  if (s.width * 9.0f >= s.height * 16.0f) return view_rect();
  // Whole pixels, so the dialog's integer layout lands on the same pixels every pass.
  const float w = s.width;
  // (Insets may leave the safe area lower than the view: the safe area then wins.)
  const float h = std::min(std::max(std::floor(w * 0.7f), static_cast<float>(height)), s.height);
  const float cy = static_cast<float>(height) * 0.5f;
  float y = std::floor(cy - h * 0.5f);
  y = std::clamp(y, s.y, s.y + s.height - h);
  return {s.x, y, w, h};
}

bool Screen::upright() const {
  const Rect s = safe_rect();
  return s.height > s.width;
}

Rect Screen::upright_rect() const {
  const Rect s = safe_rect();
  const float k = std::min(s.width / kUprightWidth, s.height / kUprightHeight);
  const float w = std::floor(kUprightWidth * k), h = std::floor(kUprightHeight * k);
  return {std::floor(s.x + (s.width - w) * 0.5f), std::floor(s.y + (s.height - h) * 0.5f), w, h};
}

}  // namespace engine
