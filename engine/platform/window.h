#pragma once
// The desktop window: SDL2, resizable, high-DPI aware, a fixed 16:9 logical view letterboxed into
// whatever size the window has, vsync when the driver offers it. F11 and Alt+Enter toggle
// fullscreen.

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Window {
 public:
  static std::unique_ptr<Window> open(const std::string& title, int logical_width, int logical_height, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending window events; false once the player closed the window.
  bool poll();
  void begin_frame();
  void end_frame();
  SDL_Renderer* renderer() const { return renderer_; }
  int logical_width() const { return width_; }
  int logical_height() const { return height_; }
  bool focused() const { return focused_; }
  void toggle_fullscreen();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int width_ = 0, height_ = 0;
  bool focused_ = true;
  bool fullscreen_ = false;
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

}  // namespace engine
