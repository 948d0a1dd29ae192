#include "engine/core/screen.h"

#include <algorithm>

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

}  // namespace engine
