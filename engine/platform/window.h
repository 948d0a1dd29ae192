#pragma once
// The desktop window: SDL2, resizable, high-DPI aware, the game's 16:9 view letterboxed into
// whatever drawable the window has (the bars are cleared black), vsync when the driver offers it.
// F11 and Alt+Enter toggle fullscreen; F12 saves the view as a PNG in the screenshot folder. Every
// other event goes on to the Input service.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <cstdint>

#include "engine/core/screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Input;
class Log;

class Window {
 public:
  // Opens a window of `width` x `height` window coordinates. Null with the reason in `error`.
  static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending events and hands the rest to `input` (may be null); false once the player
  // closed the window.
  bool poll(Input* input);
  // Clears the whole drawable black and sets the renderer's viewport to the view.
  void begin_frame();
  // Saves a screenshot if one was asked for, then presents.
  void end_frame();

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* sdl_window() const { return window_; }
  // The view as of the last poll or begin_frame (follows resizes and moves between displays).
  const Screen& screen() const { return screen_; }
  void refresh_screen();

  // Focus: the game may pause when the player switches away. Keys held when focus goes are
  // released in the Input, since their key-up events go to another window.
  bool focused() const { return focused_; }
  std::function<void(bool focused)> on_focus_changed;

  bool fullscreen() const { return fullscreen_; }
  void toggle_fullscreen();
  void set_fullscreen(bool on) {
    if (on != fullscreen_) toggle_fullscreen();
  }
  bool vsync() const { return vsync_; }
  // False when the renderer cannot change it.
  bool set_vsync(bool on);
  // The window's size in window coordinates (not in fullscreen: the size it comes back to).
  void size(int& width, int& height) const;
  // How long the last end_frame() waited in SDL_RenderPresent, in seconds: the driver's flush and
  // any wait for the display, apart from the frame's own drawing.
  double last_present_seconds() const { return last_present_; }
  // The SDL renderer in use ("opengl", "software", ...).
  std::string renderer_name() const;
  // Whether the renderer's GL runs on the CPU (Mesa's llvmpipe or softpipe, say): no GPU.
  bool gl_on_cpu() const { return gl_on_cpu_; }
  // The display's refresh rate in frames a second, 0 when the driver does not say.
  int refresh_rate() const;

  // The window's own icon (the taskbar's and the title bar's) from a PNG. False with the reason.
  bool set_icon(const std::string& png, std::string& error);

  // Where F12 saves, and the log that says so.
  void set_screenshot_folder(const std::filesystem::path& folder, Log* log);
  void request_screenshot() { screenshot_due_ = true; }
  // The file the last screenshot went to (empty before the first).
  const std::filesystem::path& last_screenshot() const { return last_screenshot_; }
  // The next presented frame is also saved to `png` whole, as the player sees it: the drawable at
  // its own pixel size, bars included. See capture_result() after that frame.
  void capture_next_frame(std::string png);
  bool capture_due() const { return !capture_path_.empty(); }
  // After the captured frame: true when it was saved, else false with the reason.
  bool capture_result(std::string& error) const;

 private:
  Window() = default;
  void save_screenshot();
  void save_capture();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Screen screen_;
  bool focused_ = true;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool gl_on_cpu_ = false;
  bool screenshot_due_ = false;
  std::filesystem::path screenshot_folder_;
  std::filesystem::path last_screenshot_;
  Log* log_ = nullptr;
  std::string capture_path_;
  std::string capture_error_;
  bool capture_ok_ = false;
  double last_present_ = 0;
};

// A picture drawn without a display (the software renderer on a surface), for screenshots.
class OffscreenTarget {
 public:
  static std::unique_ptr<OffscreenTarget> create(int width, int height);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }
  bool save_png(const std::string& path, std::string& error) const;

 private:
  OffscreenTarget() = default;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// A picture read back from a PNG (screenshots), as 0xAARRGGBB pixels row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};
bool load_picture(const std::string& path, Picture& out, std::string& error);

// Clears the whole target black (or, with `see_through`, to nothing at all: the bands of a picture
// whose sky is see-through) and points the renderer's viewport at the screen's view, so everything
// drawn after uses view pixels with the origin at the view's top-left.
void set_view(SDL_Renderer* renderer, const Screen& screen, bool see_through = false);

}  // namespace engine
