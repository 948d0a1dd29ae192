// The window under SDL's dummy video driver: the letterboxed view, events handed to the input,
// the keys the window keeps for itself, focus, and F12 screenshots.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using engine::Screen;

// Runs a real Window on SDL's event queue and renderer. The helpers only queue events; nothing
// happens until poll() takes them, acts on the window's own keys and passes the rest to the Input.
// Drawing goes between begin_frame() and end_frame(), in view pixels, and a requested screenshot
// is taken from that frame. Tests are skipped where no window can be opened. The separate
// ScreenFit test needs no window, since it checks the arithmetic alone.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    window = engine::Window::open("test", 1280, 720, why);
    if (!window) GTEST_SKIP() << "no window here: " << why;
    window->set_screenshot_folder(folder.path(), &log);
  }
  void push_key(SDL_Keycode sym, SDL_Scancode code, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void push_window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window->sdl_window());
    SDL_PushEvent(&e);
  }

  testing_support::TempDir folder;
  engine::Log log;
  engine::Input input;
  std::unique_ptr<engine::Window> window;
};

TEST(ScreenFit, LargestSixteenByNineViewCentredInTheDrawable) {
  const struct {
    int w, h;
    Screen view;  // width, height, offset_x, offset_y
  } cases[] = {
      {1280, 720, {1280, 720, 0, 0}},
      {1920, 1080, {1920, 1080, 0, 0}},
      {1600, 1200, {1600, 900, 0, 150}},
      {2000, 720, {1280, 720, 360, 0}},
      {1001, 1001, {1001, 563, 0, 219}},
  };
  // The tighter side sets the size and the rest is split in two. 1600x1200 is too tall: 1600 * 9 /
  // 16 = 900, leaving 300, so 150 above. 2000x720 is too wide: 720 * 16 / 9 = 1280, leaving 720,
  // so 360 at the left. For 1001x1001 the height 563.06 becomes 563 and the offset 219.
  for (const auto& c : cases) {
    const Screen s = Screen::fit(c.w, c.h);
    EXPECT_EQ(s.width, c.view.width) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.view.height) << c.w << "x" << c.h;
    EXPECT_EQ(s.offset_x, c.view.offset_x) << c.w << "x" << c.h;
    EXPECT_EQ(s.offset_y, c.view.offset_y) << c.w << "x" << c.h;
  }
}

TEST_F(WindowTest, GameKeysReachTheInputAndWindowKeysDoNot) {
  input.begin_frame();
  push_key(SDLK_a, SDL_SCANCODE_A);
  push_key(SDLK_F11, SDL_SCANCODE_F11);
  // Return by itself is a game key; it is the Alt modifier that makes it the window's.
  push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  ASSERT_TRUE(window->poll(&input));
  EXPECT_TRUE(input.key_down(SDL_SCANCODE_A));
  EXPECT_FALSE(input.key_down(SDL_SCANCODE_F11));
  EXPECT_FALSE(input.key_down(SDL_SCANCODE_RETURN));
  // An even number of toggles ends where it began; had one of the two been missed, the window
  // would be fullscreen.
  EXPECT_FALSE(window->fullscreen()) << "toggled twice: F11, then Alt+Enter";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // False from poll() is how a request to quit reaches the caller.
  EXPECT_FALSE(window->poll(&input));
}

TEST_F(WindowTest, LosingFocusIsReportedAndReleasesHeldKeys) {
  std::vector<bool> seen;
  window->on_focus_changed = [&](bool focused) { seen.push_back(focused); };
  // Pressed on the input directly, with no key-up to follow. A key let go while another window has
  // focus sends none here, so without the release on focus loss it would stay held.
  input.press_key(SDL_SCANCODE_LCTRL);
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  window->poll(&input);
  EXPECT_FALSE(window->focused());
  EXPECT_FALSE(input.key_held(SDL_SCANCODE_LCTRL));
  push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  window->poll(&input);
  EXPECT_TRUE(window->focused());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WindowTest, F12SavesTheViewAsAPngAndSaysWhere) {
  engine::LogCapture capture(log);
  push_key(SDLK_F12, SDL_SCANCODE_F12);
  // This only notes the request. The picture is taken in end_frame(), which is why the square
  // drawn below appears in it.
  window->poll(&input);
  window->begin_frame();
  const Screen& s = window->screen();
  // A red square at the view's top-left corner, in view pixels.
  SDL_SetRenderDrawColor(window->renderer(), 255, 0, 0, 255);
  const SDL_Rect r{0, 0, 40, 40};
  SDL_RenderFillRect(window->renderer(), &r);
  window->end_frame();

  const fs::path shot = window->last_screenshot();
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(shot.parent_path(), fs::path(folder.path()));
  EXPECT_TRUE(capture.contains("screenshot " + shot.string()));
  engine::Picture p;
  std::string why;
  ASSERT_TRUE(engine::load_picture(shot.string(), p, why)) << why;
  // The picture has the size of the view, not of the window, so no letterbox bars are in it.
  EXPECT_EQ(p.width, s.width);
  EXPECT_EQ(p.height, s.height);
  // The mask drops the alpha byte. (10, 10) lies inside the 40x40 square and (100, 100) outside
  // it, on the black background.
  EXPECT_EQ(p.at(10, 10) & 0xffffff, 0xff0000u);
  EXPECT_EQ(p.at(100, 100) & 0xffffff, 0u);

  // A second shot in the same second gets a name of its own.
  window->request_screenshot();
  window->begin_frame();
  window->end_frame();
  EXPECT_NE(window->last_screenshot(), shot);
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace

namespace {

TEST_F(WindowTest, ResizedWindowLetterboxesTheViewBetweenBlackBars) {
  SDL_SetWindowSize(window->sdl_window(), 1000, 1000);
  window->poll(&input);
  const Screen& s = window->screen();
  // The rest depends on the new size, and a driver may ignore the request.
  if (s.window_width != 1000) GTEST_SKIP() << "this video driver does not resize windows";
  EXPECT_EQ(s.width, 1000);
  // 1000 * 9 / 16 = 562.5 is cut to 562; the 438 rows left over give 219 above and 219 below, so
  // the view covers rows 219 to 780.
  EXPECT_EQ(s.height, 562);
  EXPECT_EQ(s.offset_y, 219);

  SDL_SetRenderDrawColor(window->renderer(), 255, 255, 255, 255);
  SDL_RenderClear(window->renderer());  // stale content under the bars
  window->begin_frame();
  // The whole view white: drawn in view pixels, it must stay inside the view.
  SDL_SetRenderDrawColor(window->renderer(), 255, 255, 255, 255);
  // Reaches 50 pixels past the view on each side, so without clipping it would paint over the
  // bars.
  const SDL_Rect all{-50, -50, s.width + 100, s.height + 100};
  SDL_RenderFillRect(window->renderer(), &all);
  // With the viewport reset, the coordinates read below count from the window's corner and not the
  // view's.
  SDL_RenderSetViewport(window->renderer(), nullptr);
  const auto pixel = [&](int x, int y) {
    Uint32 v = 0;
    const SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(window->renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
    return v & 0xffffffu;
  };
  EXPECT_EQ(pixel(500, 10), 0u) << "top bar";
  EXPECT_EQ(pixel(500, 990), 0u) << "bottom bar";
  EXPECT_EQ(pixel(500, 500), 0xffffffu) << "view";
  EXPECT_EQ(pixel(0, 219), 0xffffffu) << "view's top-left corner";
  // One row above the view's first: together with the line before, this pins the edge to the exact
  // pixel.
  EXPECT_EQ(pixel(0, 218), 0u);
}

}  // namespace

namespace {

TEST_F(WindowTest, WearsAnIconFromAPngAndSaysWhyWhenItCannot) {
  // Any PNG will do: the window's own F12 shot is one.
  window->begin_frame();
  // Asked for in the middle of a frame, the shot is still taken at the end of that same frame.
  window->request_screenshot();
  window->end_frame();
  ASSERT_FALSE(window->last_screenshot().empty());
  std::string why;
  EXPECT_TRUE(window->set_icon(window->last_screenshot().string(), why)) << why;
  EXPECT_FALSE(window->set_icon(folder.path() + "/no-such-icon.png", why));
  EXPECT_NE(why.find("cannot read the window icon " + folder.path() + "/no-such-icon.png"), std::string::npos) << why;
}

}  // namespace
