#pragma once
// The game's view: a 16:9 picture as large as fits the window, letterboxed. UI and GUI positions are
// pixels of this view (origin top-left); the world camera maps onto all of it. Headless runs have
// the same view without a window (1280 x 720 unless asked otherwise).
//
// On a window of another shape the view leaves black bands (above and below it on a phone held
// upright, beside it on a wide phone). The HUD may use them: positions there are still view pixels,
// only outside 0..width or 0..height, so touches (mapped by window_to_view) and what is drawn agree.

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // view pixels, origin top-left
  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool overlaps(const Rect& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
  bool inside(const Rect& o) const {
    return x >= o.x && y >= o.y && x + width <= o.x + o.width && y + height <= o.y + o.height;
  }
  bool operator==(const Rect&) const = default;
};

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
  // Drawable pixels at each edge of the window that the device covers (a notch, rounded corners);
  // the HUD keeps out of them. Zero unless the platform knows better.
  int safe_left = 0, safe_top = 0, safe_right = 0, safe_bottom = 0;

  // The largest 16:9 view that fits a drawable of w x h pixels, centred.
  static Screen fit(int drawable_w, int drawable_h, float pixel_ratio = 1.0f);
  // A window position (in window coordinates) as a view pixel; may fall outside the view.
  void window_to_view(float wx, float wy, float& vx, float& vy) const {
    vx = wx * pixel_ratio - static_cast<float>(offset_x);
    vy = wy * pixel_ratio - static_cast<float>(offset_y);
  }
  // How much UI laid out for a 720-pixel-high view grows or shrinks in this one.
  float ui_scale() const { return static_cast<float>(height) / 720.0f; }

  // The view itself, {0, 0, width, height}.
  Rect view_rect() const;
  // The whole window, in view pixels (never smaller than the view).
  Rect window_rect() const;
  // The window less the edges the device covers: where HUD items may go.
  Rect safe_rect() const;
  // Whether the bands above and below the view are deep enough to take the HUD (a phone held
  // upright): kHudBand layout pixels at the safe area's smaller side's scale. A window only a little
  // narrower than 16:9 (16:10, 4:3) keeps its HUD inside the view, as a 16:9 one does.
  static constexpr float kHudBand = 100.0f;
  bool hud_bands() const;
  // How much the HUD, laid out for 720 pixels, grows or shrinks. Where the HUD takes the bands, from
  // the safe area's smaller side, not the view's height, so text and buttons on a phone held
  // upright stay as large as on a 1280 x 720 screen while the view shrinks to a strip. Elsewhere
  // with the view (equal to the window's smaller side on 16:9 and wider windows), so the HUD's
  // 16:9 arrangement fits the view's width and nothing in it collides.
  float hud_scale() const;
  // The rectangle the dialogs are laid out in, as if it were the whole screen. On a window of 16:9
  // or wider it is the view (so the dialogs scale with the picture they cover); on a narrower one it
  // spans the window's safe width and is 7/10 as high (never less than the view, never more than the
  // window), centred on the view, so the dialog's text and buttons stay large enough to read and hit.
  Rect dialog_rect() const;
  // Whether the window is held upright (its safe area taller than wide): screens laid out for it
  // (the menu) then use upright_rect() instead of the 16:9 view.
  bool upright() const;
  // The rectangle a layout for an upright window is made in: 720 x 1280 layout pixels as large as
  // fits the safe area, centred, in whole pixels. Its width / 720 is that layout's scale.
  static constexpr float kUprightWidth = 720.0f, kUprightHeight = 1280.0f;
  Rect upright_rect() const;
};

}  // namespace engine
