#pragma once
// The game's view: a 16:9 picture as large as fits the window, letterboxed. UI and GUI positions are
// pixels of this view (origin top-left); the world camera maps onto all of it. Headless runs have
// the same view without a window (1280 x 720 unless asked otherwise).

namespace engine {

struct Screen {
  int width = 1280;  // view size in pixels
  int height = 720;
  // Where the view sits in the window's drawable, in drawable pixels (the letterbox offset).
  int offset_x = 0;
  int offset_y = 0;
  // Drawable pixels per window coordinate (2 on a high-DPI display); mouse and touch positions
  // arrive in window coordinates.
  float pixel_ratio = 1.0f;
  int window_width = 1280;  // drawable size in pixels
  int window_height = 720;

  // The largest 16:9 view that fits a drawable of w x h pixels, centred.
  static Screen fit(int drawable_w, int drawable_h, float pixel_ratio = 1.0f);
  // A window position (in window coordinates) as a view pixel; may fall outside the view.
  void window_to_view(float wx, float wy, float& vx, float& vy) const {
    vx = wx * pixel_ratio - static_cast<float>(offset_x);
    vy = wy * pixel_ratio - static_cast<float>(offset_y);
  }
  // How much UI laid out for a 720-pixel-high view grows or shrinks in this one.
  float ui_scale() const { return static_cast<float>(height) / 720.0f; }
};

}  // namespace engine
