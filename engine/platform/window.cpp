/*
 * Opens an SDL window with a renderer, passes its events on to Input and brackets the drawing of
 * each frame. screen_ holds the placement of the game view inside the drawable; it is refreshed
 * before events and before drawing, so both work from the current size. A frame's drawing goes
 * between begin_frame() and end_frame(), and pictures asked for earlier are read at its end, just
 * before present. Beside the window there is a software target that draws into memory, and a
 * loader that turns image files into ARGB pixels.
 */
#include "engine/platform/window.h"

#include <string_view>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {

// SDL_RenderClear paints the whole target, so the bars around the view are cleared too;
// see_through leaves everything at alpha 0. Afterwards drawing is relative to the view: (0, 0)
// lands at (offset_x, offset_y), and what falls outside is clipped.
void set_view(SDL_Renderer* renderer, const Screen& screen, bool see_through) {
  SDL_RenderSetViewport(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, see_through ? 0 : 255);
  SDL_RenderClear(renderer);
  const SDL_Rect view{screen.offset_x, screen.offset_y, screen.width, screen.height};
  SDL_RenderSetViewport(renderer, &view);
}

std::unique_ptr<Window> Window::open(const std::string& title, int w, int h, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // With no display SDL quietly takes a driver that shows nothing, and the game would run on unseen.
  // Asked for by name (SDL_VIDEODRIVER), such a driver is the caller's choice.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string_view d = driver ? driver : "";
  if ((!asked || !*asked) && (d == "offscreen" || d == "dummy" || d.empty())) {
    // No Window exists yet whose destructor would undo the init, so this path does it by hand.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    error = "no display to show it on (without one, run with --headless)";
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // From here a failed step can simply return: destroying win frees what was made and quits the
  // subsystems. The error text is copied before that, since those calls could change it.
  std::unique_ptr<Window> win(new Window());
  win->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(win->window_, 320, 180);
  win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Each further try asks for less: any renderer with vsync, then a software one without it. That
  // is why vsync_ is read from the renderer's own flags below and not assumed.
  if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!win->renderer_) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(win->renderer_, &info) == 0) {
    win->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // The GL renderers leave their context current on this thread, so GL can say whose it is.
    const std::string_view name = info.name ? info.name : "";
    if (name.substr(0, 6) == "opengl" && SDL_GL_GetCurrentContext()) {
      using GetString = const unsigned char* (*)(unsigned int);
      constexpr unsigned int kGlRenderer = 0x1F01;
      const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
      const unsigned char* r = get ? get(kGlRenderer) : nullptr;
      const std::string_view gl = r ? reinterpret_cast<const char*>(r) : "";
      win->gl_on_cpu_ = gl.find("llvmpipe") != std::string_view::npos || gl.find("softpipe") != std::string_view::npos ||
                        gl.find("Software Rasterizer") != std::string_view::npos;
    }
  }
  win->refresh_screen();
  return win;
}

// The renderer goes before the window it draws to. Either may be null when open() gave up halfway.
Window::~Window() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

void Window::refresh_screen() {
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  SDL_GetWindowSize(window_, &ww, &wh);
  // On a high-DPI display the drawable has more pixels than the window has coordinates.
  const float ratio = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
  // A window 1280 wide with a drawable of 2560 pixels gives 2.0. A width of zero on either side
  // has no usable ratio, so 1.0 stands in.
  screen_ = Screen::fit(dw, dh, ratio > 0.0f ? ratio : 1.0f);
}

void Window::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  refresh_screen();
}

// vsync_ follows only a change SDL accepted, so after a false it still tells the earlier state.
bool Window::set_vsync(bool on) {
  if (SDL_RenderSetVSync(renderer_, on ? 1 : 0) != 0) return false;
  vsync_ = on;
  return true;
}

void Window::size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

// Empties the whole event queue even after a quit, and returns false if one came. With a null
// input the window's own keys and focus changes are still handled.
bool Window::poll(Input* input) {
  refresh_screen();
  SDL_Event ev;
  bool open = true;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refresh_screen();
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          const bool now = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          // Only a change of state goes further, so on_focus_changed never hears the same state
          // twice in a row. On a loss the keys are released first: their key-up events may go to
          // another window, and they would stay held here.
          if (now == focused_) break;
          focused_ = now;
          if (!now && input) input->release_all();
          if (on_focus_changed) on_focus_changed(now);
        }
        break;
      case SDL_KEYDOWN:
        // A held key sends repeats; skipping them makes one press toggle or take a picture once.
        if (!ev.key.repeat) {
          const SDL_Keycode k = ev.key.keysym.sym;
          if (k == SDLK_F11 || (k == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT))) {
            toggle_fullscreen();
            break;  // not a game key
          }
          if (k == SDLK_F12) {
            screenshot_due_ = true;
            break;
          }
        }
        if (input) input->handle_event(ev, screen_);
        break;
      default:
        if (input) input->handle_event(ev, screen_);
        break;
    }
  }
  return open;
}

void Window::begin_frame() {
  refresh_screen();
  set_view(renderer_, screen_);
}

void Window::end_frame() {
  if (screenshot_due_) {
    screenshot_due_ = false;
    save_screenshot();
  }
  if (capture_due()) save_capture();
  const uint64_t before = SDL_GetPerformanceCounter();
  SDL_RenderPresent(renderer_);
  // Seconds spent inside present: 16,000,000 ticks at 1,000,000,000 per second give 0.016. With
  // vsync on this can include the wait for the display.
  last_present_ = static_cast<double>(SDL_GetPerformanceCounter() - before) /
                  static_cast<double>(SDL_GetPerformanceFrequency());
}

std::string Window::renderer_name() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

int Window::refresh_rate() const {
  SDL_DisplayMode mode;
  // 0 stands for an unknown rate, both when the call fails and when SDL has no rate to give.
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// Wiping the old outcome makes capture_result() give false with an empty error until the picture
// is tried; false with a message means it was tried and failed.
void Window::capture_next_frame(std::string png) {
  capture_path_ = std::move(png);
  capture_ok_ = false;
  capture_error_.clear();
}

bool Window::capture_result(std::string& error) const {
  error = capture_error_;
  return capture_ok_;
}

void Window::save_capture() {
  const std::string path = std::move(capture_path_);
  capture_path_.clear();
  // The whole drawable, bars and all: read before present, while the back buffer still holds it.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer_, &viewport);
  // With the game view's viewport in place the read would miss the bars, so it is lifted here and
  // put back at the end for whatever is drawn next.
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) {
    capture_error_ =
        "cannot make a picture of " + std::to_string(w) + "x" + std::to_string(h) + ": " + SDL_GetError();
  } else if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
    capture_error_ = std::string("cannot read the window's picture: ") + SDL_GetError();
  } else if (IMG_SavePNG(shot, path.c_str()) != 0) {
    capture_error_ = "cannot write " + path + ": " + IMG_GetError();
  } else {
    capture_ok_ = true;
  }
  if (shot) SDL_FreeSurface(shot);
  SDL_RenderSetViewport(renderer_, &viewport);
}

void Window::set_screenshot_folder(const std::filesystem::path& folder, Log* log) {
  screenshot_folder_ = folder;
  log_ = log;
}

// The surface is the size of the game view and the read relies on the viewport begin_frame() set,
// so the bars stay out, unlike in save_capture().
void Window::save_screenshot() {
  // The back buffer is only defined before present, so this runs at the end of the frame's drawing.
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, screen_.width, screen_.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) return;
  std::string problem;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
    problem = SDL_GetError();
  } else {
    std::error_code ec;
    std::filesystem::create_directories(screenshot_folder_, ec);
    // Named by the wall clock so a player's shots sort by when they were taken.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = screenshot_folder_ / ("zonefall-" + std::string(stamp) + ".png");
    // A second shot within the same second gets "-2", a third "-3". If the check itself fails,
    // exists() returns false and the loop ends.
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
      file = screenshot_folder_ / ("zonefall-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    if (IMG_SavePNG(shot, file.string().c_str()) != 0) {
      problem = "cannot write " + file.string() + ": " + IMG_GetError();
    } else {
      last_screenshot_ = file;
      if (log_) log_->info("screenshot " + file.string());
    }
  }
  SDL_FreeSurface(shot);
  if (!problem.empty() && log_) log_->warning("screenshot failed: " + problem);
}

bool Window::set_icon(const std::string& png, std::string& error) {
  SDL_Surface* icon = IMG_Load(png.c_str());
  if (!icon) {
    error = "cannot read the window icon " + png + ": " + IMG_GetError();
    return false;
  }
  SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
  return true;
}

// The renderer draws straight into surface_, so the surface must outlive it, and the destructor
// frees them in that order. After a failed step the destructor of t frees what was made.
std::unique_ptr<OffscreenTarget> OffscreenTarget::create(int w, int h) {
  std::unique_ptr<OffscreenTarget> t(new OffscreenTarget());
  t->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!t->surface_) return nullptr;
  t->renderer_ = SDL_CreateSoftwareRenderer(t->surface_);
  if (!t->renderer_) return nullptr;
  return t;
}

OffscreenTarget::~OffscreenTarget() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

// Gives tightly packed 32-bit ARGB pixels whatever format the file had. out is not touched when
// loading or converting fails.
bool load_picture(const std::string& path, Picture& out, std::string& error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    error = "cannot read " + path + ": " + IMG_GetError();
    return false;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    error = "cannot convert " + path + ": " + SDL_GetError();
    return false;
  }
  out.width = argb->w;
  out.height = argb->h;
  out.pixels.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    // pitch is a row's length in bytes and may exceed its pixels: three pixels take 12 bytes, yet
    // a row could span 16. Copying row by row drops that padding; a single copy would carry it
    // into the picture and shift the later rows.
    const auto* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch;
    std::memcpy(&out.pixels[static_cast<size_t>(y) * static_cast<size_t>(argb->w)], row,
                static_cast<size_t>(argb->w) * sizeof(uint32_t));
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return true;
}

bool OffscreenTarget::save_png(const std::string& path, std::string& error) const {
  // SDL may hold draw calls back in a batch, so without a flush the surface could lack the latest
  // ones.
  SDL_RenderFlush(renderer_);
  if (IMG_SavePNG(surface_, path.c_str()) != 0) {
    error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace engine
