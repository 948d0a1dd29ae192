#pragma once
// Draws the UI layer (images, labels, on-screen buttons, the floating joystick) and then the GUI
// pass's commands, over the world. Text comes from SDL2_ttf (DejaVu Sans) with rendered strings
// cached between frames.
//
// Sprites are rasterised once per renderer at their own pixel size (anti-aliased shapes) and drawn
// scaled; rounded boxes are drawn in nine pieces so their corners and borders stay crisp however
// far a panel is stretched. Text is rendered white once per (text, size, weight) and tinted when
// drawn, so a static HUD, or a caption that only changes colour, costs no TTF work per frame.
// Strings not drawn for a while are let go. Strings and sprites are kept in a few shared textures
// and drawn in batches (ui_batch.h), so a frame's HUD and dialogs take a handful of draw calls.
//
// The world is clipped to the view; the UI and GUI are not, so a HUD laid out in a letterbox's
// bands shows there. They are drawn on the whole target, shifted to the view's viewport.

#include <cstddef>
#include <memory>
#include <string>

struct SDL_Renderer;

namespace engine {

class Engine;
class Gui;
class Log;
class UiAssets;
struct JoystickState;
struct Screen;

class UiRenderer {
 public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // TTF is initialised here when first needed (and released again on destruction), so the owner
  // of the renderer need not do it.
  UiRenderer(const UiAssets& assets, SDL_Renderer* renderer);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // One frame of the UI layer; also the frame tick for letting go of strings no longer drawn.
  void draw_ui(Engine& engine, const Screen& screen);
  void draw_joystick(const JoystickState& joystick, const Screen& screen);
  void draw_gui(const Gui& gui, const Screen& screen);

  // Where missing fonts and sprites are reported (draw_ui uses the engine's log when none is set).
  void set_log(Log* log);
  // Other font files (the program's own choice; tests use a missing one); fonts already opened are
  // closed. An empty path means there is no such font: that face's text is off without a word here,
  // since whoever found no font has said so.
  void set_fonts(std::string regular, std::string bold);

  // Whether pieces are gathered into batches (the default but on SDL's software renderer, which
  // draws each piece at once as cheaply and copies pictures exactly); tests and benchmarks set it.
  void set_batched(bool on);
  bool batched() const;

  struct Stats {
    size_t text_renders = 0;     // strings rendered by TTF since construction
    size_t sprite_rasters = 0;   // sprites turned into textures since construction
    size_t cached_texts = 0;     // rendered strings held now
    size_t draw_calls = 0;       // geometry calls since the last draw_ui (the frame tick)
  };
  Stats stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
