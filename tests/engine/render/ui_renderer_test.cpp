// The UI renderer on SDL's software renderer: what lands where (regions and colours, never pixel
// hashes), the text cache, missing fonts, and the UI content files with their errors.

#include "engine/render/ui_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/screen.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "engine/render/ui_assets.h"

namespace engine {
namespace {

// Places UI elements or records Gui commands, has a UiRenderer paint them onto a 1280 x 720 memory
// surface, and judges the result by single pixels, by counts of matching pixels in a region and by
// the bounds of the ink. Elements live in the engine and are read by draw_ui, while Gui commands
// are recorded between begin_pass and end_pass and painted later by draw_gui. Tests of the caches
// read the renderer's statistics instead. Nothing clears the surface between two draws but the
// test itself, so the order of draws matters.
struct Px {
  int r, g, b;
};

// The tests lean on these values: the panel's thin border and blue fill are probed by pixel, "dot"
// is the name that one error case defines again, and the button has a plain colour in place of a
// sprite.
constexpr const char* kTestSprites = R"(
[sprite.red_bar]
size = [64, 16]
corner = 0
fill = "#ff0000"
[sprite.panel]
size = [64, 64]
fill = "#2040a0"
border = "#ffffff"
border_width = 2
corner = 10
[sprite.dot]
size = [32, 32]
shape = "circle"
fill = "#00ff00"
[skin.default]
box = { font_size = 30, alignment = "upper-center", text = "#ffffff", background = "panel" }
button = { font_size = 26, text = "#ffff00", background_color = [0, 0, 0, 1] }
)";

// Holds one engine, one set of assets and one SDL renderer for each test. A UiRenderer that a test
// makes on `sdl` is a local, so it is gone before TearDown destroys that renderer.
class UiRendererTest : public ::testing::Test {
 protected:
  Screen screen;  // 1280 x 720
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  UiAssets assets;
  Engine e;

  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    // The second argument is the name used in error messages, which is how the "defined twice"
    // case can point back to test_ui.toml.
    assets.load_text(kTestSprites, "test_ui.toml");
    clear();
  }
  void TearDown() override {
    // The software renderer draws into the surface, so the surface is freed last.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }

  void clear() {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
  }
  Px at(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    // Four bytes a pixel in the order red, green, blue, alpha. Rows are stepped by pitch, which
    // may be larger than width times four. Coordinates are not checked, so they must lie on the
    // surface.
    const uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2]};
  }
  // Pixels inside or outside `r` for which `pred` holds.
  template <class P>
  int count(const Rect& r, bool inside, P pred) const {
    int n = 0;
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x)
        if (r.contains(static_cast<float>(x), static_cast<float>(y)) == inside && pred(at(x, y))) ++n;
    return n;
  }
  // The sum runs from 0 to 765; the margin of 60 lets very dark pixels pass for the cleared black.
  static bool lit(Px p) { return p.r + p.g + p.b > 60; }

  // Makes an object with one component of type T and returns the component, which belongs to the
  // engine. Callers keep the reference while they add more elements. Offset is read together with
  // the anchor and pivot, which a test may set afterwards.
  template <class T>
  T& element(const char* name, vec2 offset, vec2 size, int layer = 0) {
    T& t = e.create_object(name).add_component<T>();
    t.offset = offset;
    t.size = size;
    t.layer = layer;
    return t;
  }
};

TEST_F(UiRendererTest, LabelTextLandsInItsRectAndTheFillAmountCrops) {
  UiImage& bar = element<UiImage>("Bar", {100, 100}, {400, 40});
  bar.sprite = SpriteRef("red_bar");
  // Half of 400 pixels from x = 100 ends the bar at x = 300, so 295 is red and 305 is bare.
  bar.fill_amount = 0.5f;
  UiLabel& label = element<UiLabel>("Score", {100, 300}, {500, 80});
  label.text = "SCORE 1200";
  label.font_size = 40;
  label.color = {1, 1, 0, 1};
  label.align = TextAlign::middle_center;
  // Without a shadow the label's ink is of one colour, and a count of yellow pixels sees all but
  // its fainter edges.
  label.shadow = false;
  UiRenderer r(assets, sdl);
  r.draw_ui(e, screen);

  const auto red = [](Px p) { return p.r > 200 && p.g < 40 && p.b < 40; };
  EXPECT_TRUE(red(at(105, 120)));
  EXPECT_TRUE(red(at(295, 120)));
  EXPECT_FALSE(lit(at(305, 120))) << "the right half of the bar is cropped";
  EXPECT_FALSE(lit(at(480, 120)));
  EXPECT_EQ(count({100, 100, 200, 40}, false, red), 0);

  const Rect label_rect{100, 300, 500, 80};
  // Looser than the test for red, since the smoothed edges of letters are dimmer than a solid
  // fill.
  const auto yellow = [](Px p) { return p.r > 150 && p.g > 150 && p.b < 60; };
  EXPECT_GT(count(label_rect, true, yellow), 200);
  EXPECT_EQ(count(label_rect, false, yellow), 0);
  // Centred: the text's ink sits around the middle of the rect, not at its left edge.
  EXPECT_EQ(count({100, 300, 80, 80}, true, yellow), 0);
  EXPECT_EQ(count({520, 300, 80, 80}, true, yellow), 0);
  EXPECT_GT(count({300, 300, 100, 80}, true, yellow), 50);
}

TEST_F(UiRendererTest, DrawsActiveElementsByLayerThenCreationOrder) {
  // Green covers 100 to 200 on both axes and blue 150 to 250, so (175,175) lies in both. Blue is
  // made later, and would win there if creation order came before the layer.
  UiImage& green = element<UiImage>("Green", {100, 100}, {100, 100}, 1);
  green.color = {0, 1, 0, 1};
  UiImage& blue = element<UiImage>("Blue", {150, 150}, {100, 100}, 0);
  blue.color = {0, 0, 1, 1};
  UiImage& white = element<UiImage>("White", {210, 210}, {20, 20}, 0);  // after Blue, same layer
  white.color = Color::white();
  UiImage& hidden = element<UiImage>("Hidden", {100, 100}, {200, 200}, 5);
  hidden.color = {1, 0, 0, 1};
  hidden.game_object().set_active(false);
  UiImage& off = element<UiImage>("Off", {100, 100}, {200, 200}, 5);
  off.color = {1, 0, 0, 1};
  off.set_enabled(false);
  e.frame(1.0 / 60.0);

  UiRenderer r(assets, sdl);
  r.draw_ui(e, screen);
  const Px overlap = at(175, 175);
  EXPECT_GT(overlap.g, 200) << "the higher layer wins though made first";
  EXPECT_LT(overlap.b, 50);
  EXPECT_GT(at(220, 220).r, 200) << "equal layers: the later one on top";
  EXPECT_GT(at(240, 240).b, 200);
  EXPECT_LT(at(240, 240).r, 50);
  // This spot lies below green and left of blue; the two red elements alone would cover it, and
  // with layer 5 they would be on top.
  EXPECT_LT(at(120, 250).r, 10) << "inactive and disabled elements draw nothing";
}

TEST_F(UiRendererTest, HudItemsDrawInTheBandsPastTheViewportAndButtonsAreFaintUntilHeld) {
  // A phone held upright: the world's viewport is the 405-high strip at y 577; a "hud" bar at the
  // top edge lands in the band above it, a "window" button at the window's bottom, faint while idle.
  const Screen tall = Screen::fit(720, 1560);
  // SDL hands out a new surface with its pixels zeroed, so whatever stays undrawn reads as black.
  SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 720, 1560, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(window, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(window);
  ASSERT_NE(r, nullptr);
  const SDL_Rect view{tall.offset_x, tall.offset_y, tall.width, tall.height};
  // Set before drawing because the UI has to reach outside this viewport and then restore it; the
  // check near the end compares the two.
  SDL_RenderSetViewport(r, &view);

  UiImage& bar = element<UiImage>("Bar", {0, 10}, {720, 40});
  bar.area = UiArea::hud;
  bar.color = {0, 1, 0, 1};
  // With anchor and pivot both at the bottom right, the offset of -10 puts the button at x 610 to
  // 710 and y 1450 to 1550. The probe at (660,1500) is its centre.
  UiButton& fire = element<UiButton>("Fire", {-10, -10}, {100, 100});
  fire.area = UiArea::window;
  fire.anchor = Anchor::bottom_right;
  fire.pivot = {1, 1};
  fire.color = {1, 0, 0, 1};
  fire.idle_alpha = 0.4f;
  {
    // In a block of its own, so that the UiRenderer ends before SDL_DestroyRenderer is called on
    // its renderer.
    UiRenderer ui(assets, r);
    ui.draw_ui(e, tall);
  }
  // SDL may hold draw calls back in a queue; flushing makes sure they are in the surface before
  // its bytes are read.
  SDL_RenderFlush(r);
  const auto px = [&](int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(window->pixels) + y * window->pitch + x * 4;
    return Px{p[0], p[1], p[2]};
  };
  EXPECT_GT(px(360, 577 - 30).g, 200) << "mirrored into the band: 10 to 50 pixels above the view";
  // An offset of 10 counted downwards from the view's top would have put the bar at y 587 to 627,
  // which holds this probe.
  EXPECT_EQ(px(360, 577 + 30).g, 0) << "and not over the picture";
  const Px idle = px(720 - 60, 1560 - 60);
  // Full red at an alpha of 0.4 over black comes to 102.
  EXPECT_NEAR(idle.r, 0.4 * 255, 3) << "the idle button is drawn faint";
  SDL_Rect after{};
  SDL_RenderGetViewport(r, &after);
  EXPECT_TRUE(after.x == view.x && after.y == view.y && after.w == view.w && after.h == view.h)
      << "the world's viewport is given back";
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(window);
}

TEST_F(UiRendererTest, StaticTextCostsNoRenderingAfterTheFirstFrame) {
  UiLabel& label = element<UiLabel>("Clock", {10, 10}, {300, 50});
  label.text = "TIME 10";
  UiRenderer r(assets, sdl);
  r.draw_ui(e, screen);
  // The count runs on from draw to draw, so later steps compare against this first value and not
  // against zero.
  const size_t first = r.stats().text_renders;
  EXPECT_EQ(first, 1u) << "one rendering serves the text and its shadow";
  for (int n = 0; n < 5; ++n) r.draw_ui(e, screen);
  EXPECT_EQ(r.stats().text_renders, first);
  label.color = {1, 0, 0, 1};  // a flash is a tint, not a new rendering
  r.draw_ui(e, screen);
  EXPECT_EQ(r.stats().text_renders, first);
  // The text is part of what a cached string is found by, so a new text costs exactly one more
  // rendering.
  label.text = "TIME 11";
  r.draw_ui(e, screen);
  EXPECT_EQ(r.stats().text_renders, first + 1);

  // Strings not drawn for a while are let go.
  label.game_object().set_active(false);
  // No engine frame runs in this loop, so the string ages by draws alone; 400 has to stay above
  // the number of draws an unused string is kept for.
  for (int n = 0; n < 400; ++n) r.draw_ui(e, screen);
  EXPECT_EQ(r.stats().cached_texts, 0u);
}

TEST_F(UiRendererTest, AMissingFontIsReportedOnceAndDrawsNoText) {
  LogCapture log(e.log());
  UiLabel& label = element<UiLabel>("Score", {100, 100}, {400, 80});
  label.text = "SCORE";
  UiImage& bar = element<UiImage>("Bar", {100, 300}, {100, 20});
  bar.sprite = SpriteRef("red_bar");
  UiRenderer r(assets, sdl);
  r.set_fonts("/nonexistent/NoSuchFont.ttf", "/nonexistent/NoSuchFont-Bold.ttf");
  for (int n = 0; n < 3; ++n) {
    // The size changes on each draw, so a renderer that tried the font anew for each size would
    // log three warnings.
    label.font_size = 20 + n;  // other sizes do not try again
    r.draw_ui(e, screen);
  }
  EXPECT_EQ(log.count_at_least(LogLevel::warning), 1);
  // An assertion that stops the test, because the next check reads entries()[0].
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.entries()[0].message.starts_with("UI text is off: cannot open the font /nonexistent/NoSuchFont.ttf"))
      << log.entries()[0].message;
  EXPECT_EQ(count({100, 100, 400, 80}, true, lit), 0);
  EXPECT_GT(at(150, 310).r, 200) << "sprites still draw";
}

TEST_F(UiRendererTest, NoFontAtAllDrawsNoTextAndLeavesTheSayingToWhoeverFoundNone) {
  LogCapture log(e.log());
  UiLabel& label = element<UiLabel>("Score", {100, 100}, {400, 80});
  label.text = "SCORE";
  UiRenderer r(assets, sdl);
  r.set_fonts("", "");
  r.draw_ui(e, screen);
  // Unlike the test above, where a named font fails to open and is reported, the log must stay
  // empty here.
  EXPECT_EQ(log.entries().size(), 0u);
  EXPECT_EQ(count({100, 100, 400, 80}, true, lit), 0);
}

TEST_F(UiRendererTest, GuiCommandsPaintBackgroundsTextAndTextures) {
  Gui gui;
  gui.set_skin_source(&assets);
  gui.begin_pass(screen, nullptr);
  // Commands are painted in the order they were recorded, so the button lands on top of the box
  // that holds it.
  gui.box({200, 100, 600, 400}, "Pause");
  gui.button({300, 350, 400, 100}, "Resume");
  gui.draw_texture({900, 100, 100, 100}, SpriteRef("dot"));
  gui.end_pass();
  UiRenderer r(assets, sdl);
  r.draw_gui(gui, screen);

  const Px inside = at(230, 300);
  EXPECT_NEAR(inside.r, 0x20, 3);
  EXPECT_NEAR(inside.g, 0x40, 3);
  EXPECT_NEAR(inside.b, 0xa0, 3);
  EXPECT_GT(at(200, 300).g, 200) << "the panel's border stays thin and crisp on a large box";
  // The sprite is 64 pixels wide and the box 600. Scaled as one piece, the 2 pixel border would
  // grow to nearly 19 and x = 204 would be white; with the corners and edges kept at their own
  // size it is already fill.
  EXPECT_NEAR(at(204, 300).b, 0xa0, 3);

  const auto white = [](Px p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  EXPECT_GT(count({400, 100, 200, 60}, true, white), 50) << "the title at the top centre";
  EXPECT_EQ(count({230, 160, 540, 180}, true, white), 0);

  const auto yellow = [](Px p) { return p.r > 200 && p.g > 200 && p.b < 60; };
  EXPECT_GT(count({300, 350, 400, 100}, true, yellow), 50) << "the caption in the skin's colour";
  EXPECT_EQ(count({300, 350, 400, 100}, false, yellow), 0);
  // The panel behind has a red value of 0x20, or 32, so a value under 10 shows the button's black
  // and not the panel.
  EXPECT_LT(at(310, 360).r, 10) << "the button's own background";

  EXPECT_GT(at(950, 150).g, 200);
  EXPECT_LT(at(902, 102).g, 10) << "a circle leaves its corners empty";
}

TEST_F(UiRendererTest, JoystickShowsOnlyWhileAFingerDrivesIt) {
  UiRenderer r(assets, sdl);
  JoystickState j;
  j.held = true;
  j.by_touch = false;  // keys
  j.base = {300, 400};
  j.knob = {360, 400};
  // The state driven by keys is drawn first, while the surface is still blank. The other way
  // round, the ring left from the touch draw would be counted.
  r.draw_joystick(j, screen);
  EXPECT_EQ(count({0, 0, 1280, 720}, true, lit), 0);
  j.by_touch = true;
  r.draw_joystick(j, screen);
  EXPECT_TRUE(lit(at(360, 400))) << "the knob";
  // The knob stands 60 pixels to the right, far enough to leave the base's middle bare.
  EXPECT_FALSE(lit(at(300, 400))) << "the base is a ring, open in the middle";
  EXPECT_TRUE(lit(at(300 - 100, 400))) << "the ring, a radius and a bit out";
}

TEST_F(UiRendererTest, UiFilesReportFaultsWithFileLineAndColumn) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  // A wrong key is reported at the key and a wrong value at the value: in `shape = "star"` the
  // value opens at column 9. A bad point is reported at that point, so [1.5, 1] gives column 19,
  // not column 10 where the list starts. The expected text is searched for within the message, so
  // a case may give only its beginning.
  const std::vector<Case> cases = {
      {"broken toml", "[sprite.a]\nsize = [1,\n", "bad.toml:2:12:"},
      {"unknown shape", "[sprite.a]\nshape = \"star\"", "bad.toml:2:9: sprite.a.shape: unknown shape \"star\""},
      {"unknown key", "[sprite.a]\ncolour = \"#ffffff\"", "bad.toml:2:1: sprite.a: unknown key \"colour\""},
      {"bad colour", "[sprite.a]\nfill = \"#ff00\"", "bad.toml:2:8: sprite.a.fill: not a colour"},
      {"zero size", "[sprite.a]\nsize = [0, 8]", "bad.toml:2:9: sprite.a.size: must lie between 1 and 4096"},
      {"polygon of two points", "[sprite.a]\nshape = \"polygon\"\npoints = [[0, 0], [1, 1]]",
       "bad.toml:3:10: sprite.a: a polygon needs at least 3 points"},
      {"point outside the sprite", "[sprite.a]\nshape = \"polygon\"\npoints = [[0, 0], [1.5, 1], [0, 1]]",
       "bad.toml:3:19: sprite.a.points: points lie in 0..1"},
      {"thickness on a box", "[sprite.a]\nthickness = 3", "bad.toml:2:13: sprite.a.thickness: only a ring"},
      {"unknown sprite in a skin", "[skin.s]\nbox = { background = \"pannel\" }",
       "bad.toml:2:22: unknown sprite \"pannel\""},
      {"unknown alignment", "[skin.s]\nlabel = { alignment = \"centre\" }",
       "bad.toml:2:23: skin.s.label.alignment: unknown value \"centre\""},
      {"unknown style", "[skin.s]\ntitle = { font_size = 3 }", "bad.toml:2:1: skin.s: unknown key \"title\""},
      {"unknown section", "[sprites.a]\nsize = [8, 8]", "bad.toml:1:2: unknown section \"sprites\""},
      {"defined twice", "[sprite.dot]\nsize = [8, 8]", "bad.toml:1:9: sprite \"dot\" already defined at test_ui.toml:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New assets for each case, so nothing from a failed load carries over. The good sprites go in
    // first: one case needs "dot" to be taken, and "pannel" must be unknown even with "panel"
    // there.
    UiAssets a;
    a.load_text(kTestSprites, "test_ui.toml");
    try {
      a.load_text(c.text, "bad.toml");
      // Reached only if load_text did not throw. An exception of another type is not caught here
      // and fails the test too.
      ADD_FAILURE() << "loaded without error";
    } catch (const ContentError& err) {
      EXPECT_NE(std::string(err.what()).find(c.error), std::string::npos) << err.what();
    }
  }
}

// Ink of `s` inside `r`: the bounds of the pixels that differ from the background `bg`.
SDL_Rect ink(const SDL_Surface* s, const SDL_Rect& r, Px bg) {
  // The bounds start inside out, so the first inked pixel sets all four. With no ink they stay so
  // and the width comes out negative: a region 220 wide returns -220. Callers test for a width of
  // 0 or less.
  int x0 = r.x + r.w, y0 = r.y + r.h, x1 = r.x - 1, y1 = r.y - 1;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      // Small differences, less than 48 summed over the three channels, count as background, so
      // the faintest rim of a letter does not widen the bounds.
      if (std::abs(p[0] - bg.r) + std::abs(p[1] - bg.g) + std::abs(p[2] - bg.b) < 48) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Gathered into a few batches from the atlases, the HUD and a dialog land where drawing each piece at
// once puts them: boxes stretched in nine pieces, a bar cropped by its fill, captions with shadows.
TEST_F(UiRendererTest, BatchedHudLandsWhereEachPieceDrawnAtOnceDoes) {
  UiAssets hud;
  hud.load_dir(std::string(ZONEFALL_CONTENT_DIR) + "/ui");
  const char* captions[] = {"SPEEDUP", "MISSILE", "DOUBLE", "LASER", "OPTION", "SHIELD"};
  std::vector<SDL_Rect> probes;
  for (int n = 0; n < 6; ++n) {
    UiImage& slot = element<UiImage>("Slot", {100.0f + 180.0f * static_cast<float>(n), 600}, {170, 60});
    slot.sprite = SpriteRef(n == 2 ? "slot_selected" : "slot");
    // Layer 1 puts the captions above all the slots, which are on layer 0, whatever the order in
    // which they were made.
    UiLabel& cap = element<UiLabel>("Caption", slot.offset, slot.size, 1);
    cap.text = captions[n];
    cap.font_size = 24;
    cap.bold = true;
    cap.align = TextAlign::middle_center;
    cap.shadow = n != 2;
    // Each probe is a few pixels larger than the piece it watches, so a piece that lands too far
    // out shows up as moved bounds.
    probes.push_back({static_cast<int>(slot.offset.x) - 4, 596, 178, 68});
  }
  UiImage& boss = element<UiImage>("BossBar", {300, 100}, {600, 24});
  boss.sprite = SpriteRef("slot_selected");
  // 0.37 of 600 pixels puts the bar's right end at x = 522, an edge that both ways of drawing must
  // agree on.
  boss.fill_amount = 0.37f;
  probes.push_back({290, 90, 620, 44});
  UiLabel& score = element<UiLabel>("Score", {20, 20}, {300, 40});
  score.text = "SCORE 0012400";
  score.align = TextAlign::upper_left;
  probes.push_back({10, 10, 320, 60});
  for (int n = 0; n < 4; ++n) {
    UiImage& life = element<UiImage>("Life", {20.0f + 46.0f * static_cast<float>(n), 70}, {40, 28});
    life.sprite = SpriteRef("life");
  }
  probes.push_back({10, 64, 200, 40});
  UiButton& fire = element<UiButton>("Fire", {1100, 420}, {120, 120});
  fire.sprite = SpriteRef("fire_button");
  fire.caption = "FIRE";
  probes.push_back({1090, 410, 140, 140});
  Gui gui;
  gui.set_skin_source(&hud);
  gui.set_skin(SkinRef("dialog"));
  // The pass is recorded once and painted twice, so both pictures come from the same commands.
  gui.begin_pass(screen, nullptr);
  gui.box({420, 200, 440, 300}, "Pause");
  gui.button({480, 300, 320, 80}, "Resume");
  gui.end_pass();
  probes.push_back({410, 190, 460, 320});
  probes.push_back({470, 290, 340, 100});

  const Px bg{8, 12, 30};
  std::vector<SDL_Surface*> pictures;
  std::vector<size_t> calls;
  for (const bool batched : {false, true}) {
    SDL_SetRenderDrawColor(sdl, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(sdl);
    // A new renderer for each way, so neither the cached strings nor the statistics of the first
    // reach the second.
    UiRenderer r(hud, sdl);
    r.set_batched(batched);
    ASSERT_EQ(r.batched(), batched);
    r.draw_ui(e, screen);
    r.draw_gui(gui, screen);
    calls.push_back(r.stats().draw_calls);
    // Both ways draw on the same surface, so the picture is copied before the next round clears
    // it.
    pictures.push_back(SDL_DuplicateSurface(surface));
    const char* shot = std::getenv("ZONEFALL_UI_SHOT");
    if (shot && *shot) IMG_SavePNG(surface, (std::string(shot) + (batched ? ".batched.png" : ".at_once.png")).c_str());
  }
  EXPECT_EQ(calls[0], 0u) << "drawn at once, nothing is gathered";
  EXPECT_GE(calls[1], 1u);
  EXPECT_LE(calls[1], 32u) << "a call for many of the hundred and more pieces";
  for (const SDL_Rect& p : probes) {
    const SDL_Rect a = ink(pictures[0], p, bg), b = ink(pictures[1], p, bg);
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    // Two blank regions would agree as well, so the first picture must show something in each
    // probe.
    EXPECT_GT(a.w, 0);
    // SDL's software renderer fills textured triangles a pixel or two unlike its copies at edges.
    EXPECT_NEAR(a.x, b.x, 4);
    EXPECT_NEAR(a.y, b.y, 4);
    EXPECT_NEAR(a.x + a.w, b.x + b.w, 4);
    EXPECT_NEAR(a.y + a.h, b.y + b.h, 4);
  }
  // And pixel by pixel, but for edge pixels the two ways fill differently, the same picture.
  int differing = 0, total = 0;
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      const uint8_t* pa = static_cast<const uint8_t*>(pictures[0]->pixels) + y * pictures[0]->pitch + x * 4;
      const uint8_t* pb = static_cast<const uint8_t*>(pictures[1]->pixels) + y * pictures[1]->pitch + x * 4;
      const int d = std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]);
      // Counts what the first picture drew, while `differing` also takes in stray pixels the
      // second put on bare background. With 80000 drawn pixels, fewer than 10000 may differ. Two
      // blank pictures fail too, since 0 is not less than 0.
      total += std::abs(pa[0] - bg.r) + std::abs(pa[1] - bg.g) + std::abs(pa[2] - bg.b) > 0;
      differing += d > 24;
    }
  }
  EXPECT_LT(differing, total / 8) << differing << " of " << total << " drawn pixels differ";
  for (SDL_Surface* s : pictures) SDL_FreeSurface(s);
}

// A string is kept by its ink alone, yet laid out by its whole line: a capital's ink starts below
// the top of its box, and a full stop sits on the same baseline, drawn at once or batched.
TEST_F(UiRendererTest, TextKeptByItsInkStillSitsOnItsLine) {
  Gui gui;
  gui.begin_pass(screen, nullptr);
  // Changes to the skin hold for the commands recorded after them, so they come before the labels.
  gui.skin().label.font_size = 60;
  gui.skin().label.alignment = TextAlign::upper_left;
  gui.label({100, 100, 200, 100}, "M");
  gui.label({400, 100, 200, 100}, ".");
  // Blanks have a width on the line but no ink, so there is nothing of them to keep or draw.
  gui.label({700, 100, 200, 100}, "  ");
  gui.end_pass();
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "at once");
    clear();
    UiRenderer r(assets, sdl);
    r.set_batched(batched);
    r.draw_gui(gui, screen);
    SDL_RenderFlush(sdl);
    const SDL_Rect m = ink(surface, {90, 90, 220, 120}, {0, 0, 0}), dot = ink(surface, {390, 90, 220, 120}, {0, 0, 0});
    // These stop the test if a glyph is absent, since the positions of an empty ink rectangle mean
    // nothing.
    ASSERT_GT(m.w, 20);
    ASSERT_GT(dot.w, 3);
    EXPECT_GT(m.y, 100 + 6) << "the space above a capital stays";
    // The padding is three tenths of the font size, 18 pixels at size 60, and about 5 more come
    // before the letter's first stroke: x = 123, give or take 4.
    EXPECT_NEAR(m.x, 100 + 60 * 3 / 10 + 5, 4) << "and the label's padding and the bearing before it";
    EXPECT_GT(dot.y, m.y + 30) << "a full stop sits low";
    // Neither M nor a full stop reaches below the baseline, so the bottoms of their ink must
    // match. A string laid out by its ink alone would lift the full stop to the top of the label.
    EXPECT_NEAR(dot.y + dot.h, m.y + m.h, 2) << "on the capital's baseline";
    EXPECT_LE(ink(surface, {690, 90, 220, 120}, {0, 0, 0}).w, 0) << "blanks draw nothing";
  }
}

// More strings than the text atlas holds in one frame: it is emptied partway, and what the frame
// drew before that still shows its own string, as does everything after, frame after frame.
TEST_F(UiRendererTest, AFullTextAtlasIsEmptiedWithoutSpoilingTheFrame) {
  // 24 rows of 125 pixels fill the 3000 exactly, and most lie below the 720 high screen handed to
  // begin_pass.
  SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 1400, 3000, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(big, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(big);
  ASSERT_NE(r, nullptr);
  Gui gui;
  gui.begin_pass(screen, nullptr);
  gui.skin().label.font_size = 100;
  gui.skin().label.alignment = TextAlign::upper_left;
  // Some fifteen of the atlas's rows of strings, which holds eight; the widest strings do not fit in
  // it at all and get textures of their own.
  constexpr int kRows = 24;
  // The row's number at the end makes each string different, so no two rows share a cached
  // rendering: row 0 is "M0" and row 12 is "M12". The run of M's grows from 1 to 12 and starts
  // over, so neighbouring rows differ clearly in width.
  for (int n = 0; n < kRows; ++n)
    gui.label({0, static_cast<float>(n * 125), 1400, 125},
              std::string(static_cast<size_t>(n % 12 + 1), 'M') + std::to_string(n));
  gui.end_pass();
  // The width of its ink identifies a row's string: a row painted from a place in the atlas that
  // was given to another string would come out too wide or too narrow.
  const auto widths = [&] {
    std::vector<int> w;
    for (int n = 0; n < kRows; ++n) w.push_back(ink(big, {0, n * 125, 1400, 125}, {0, 0, 0}).w);
    return w;
  };
  const auto draw = [&](UiRenderer& ui) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    ui.draw_gui(gui, screen);
    SDL_RenderFlush(r);
  };
  // Drawing at once gathers nothing for later, so its widths serve as the measure for the batched
  // frames.
  UiRenderer at_once(assets, r);
  at_once.set_batched(false);
  draw(at_once);
  const std::vector<int> expected = widths();
  // Guards the measure itself: row 11 holds 14 characters against 2 in row 0, and starts at y =
  // 1375, so this also shows that rows below the screen's height are drawn.
  ASSERT_GT(expected[11], expected[0] * 4);
  UiRenderer ui(assets, r);
  ui.set_batched(true);
  // The first frame starts with an empty atlas, while the later ones start with whatever the frame
  // before left in it.
  for (int frame = 0; frame < 3; ++frame) {
    draw(ui);
    const std::vector<int> got = widths();
    for (int n = 0; n < kRows; ++n) EXPECT_NEAR(got[static_cast<size_t>(n)], expected[static_cast<size_t>(n)], 2) << "row " << n << ", frame " << frame;
  }
  // Had all the strings stayed cached, three frames would have cost 24 renderings, one for each
  // row.
  EXPECT_GT(ui.stats().text_renders, static_cast<size_t>(kRows)) << "the strings did not all fit at once";
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(big);
}

// The shipped HUD content: every sprite and skin the game draws exists, and a HUD frame built from
// them reads right. Set ZONEFALL_UI_SHOT to a PNG path to keep the picture.
TEST_F(UiRendererTest, ShippedHudContentDrawsAReadableFrame) {
  UiAssets hud;
  hud.load_dir(std::string(ZONEFALL_CONTENT_DIR) + "/ui");
  for (const char* name : {"panel", "button", "button_down", "slot", "slot_selected", "life", "dialog_backdrop",
                           "lock_on", "locked", "joystick_base", "joystick_knob", "pause_button", "fire_button",
                           "bar_button"})
    EXPECT_NE(hud.sprite(SpriteRef(name)), nullptr) << name;
  // Both skins are needed for the dialog further down, so the test stops here if one is absent.
  ASSERT_NE(hud.skin(SkinRef("default")), nullptr);
  ASSERT_NE(hud.skin(SkinRef("dialog")), nullptr);

  // A starry play field stands in for the world.
  SDL_SetRenderDrawColor(sdl, 8, 12, 30, 255);
  SDL_RenderClear(sdl);
  SDL_SetRenderDrawColor(sdl, 200, 210, 255, 255);
  // The points are scattered by remainders and not by a random source, so the field is the same in
  // every run; n = 1, for example, lands at (239, 329).
  for (int n = 0; n < 200; ++n) SDL_RenderDrawPoint(sdl, (n * 7919) % 1280, (n * 104729) % 720);

  const char* captions[] = {"SPEEDUP", "MISSILE", "DOUBLE", "LASER", "OPTION", "SHIELD"};
  // Kept so that the colour checks can ask this slot for its place on the screen.
  const UiImage* lit_slot_image = nullptr;
  for (int n = 0; n < 6; ++n) {
    UiImage& slot = element<UiImage>("Slot", {-390.0f + 130.0f * static_cast<float>(n), -14}, {124, 40});
    slot.anchor = Anchor::bottom;
    slot.pivot = {0.5f, 1.0f};
    slot.sprite = SpriteRef(n == 2 ? "slot_selected" : "slot");
    if (n == 2) lit_slot_image = &slot;
    // The caption takes over its slot's offset, size, anchor and pivot; all four must match for
    // the text to sit in the middle of the slot.
    UiLabel& cap = element<UiLabel>("Caption", slot.offset, slot.size, 1);
    cap.anchor = slot.anchor;
    cap.pivot = slot.pivot;
    cap.text = captions[n];
    cap.font_size = 17;
    cap.bold = true;
    cap.align = TextAlign::middle_center;
    // The selected slot is bright, so its caption is dark and goes without a shadow, while the
    // others are light on dark.
    cap.color = n == 2 ? Color{0.15f, 0.08f, 0.0f, 1} : Color{0.7f, 0.85f, 1.0f, 1};
    cap.shadow = n != 2;
  }
  for (int n = 0; n < 4; ++n) {
    UiImage& life = element<UiImage>("Life", {16.0f + 46.0f * static_cast<float>(n), 14}, {40, 28});
    life.sprite = SpriteRef("life");
  }
  UiLabel& score = element<UiLabel>("Score", {-16, 10}, {400, 40});
  score.anchor = Anchor::top_right;
  score.pivot = {1, 0};
  score.align = TextAlign::upper_right;
  score.text = "SCORE 0012400";
  score.bold = true;
  UiLabel& zone = element<UiLabel>("Zone", {0, 10}, {300, 40});
  zone.anchor = Anchor::top;
  zone.pivot = {0.5f, 0};
  zone.align = TextAlign::upper_center;
  zone.text = "ZONE 3   01:42";
  UiButton& fire = element<UiButton>("Fire", {-40, -70}, {120, 120});
  fire.anchor = Anchor::bottom_right;
  fire.pivot = {1, 1};
  fire.sprite = SpriteRef("fire_button");
  fire.caption = "FIRE";
  UiButton& bar = element<UiButton>("Bar", {-180, -70}, {96, 96});
  bar.anchor = Anchor::bottom_right;
  bar.pivot = {1, 1};
  bar.sprite = SpriteRef("bar_button");
  bar.caption = "POWER";
  bar.font_size = 18;
  UiButton& pause = element<UiButton>("Pause", {-16, 60}, {56, 56});
  pause.anchor = Anchor::top_right;
  pause.pivot = {1, 0};
  pause.sprite = SpriteRef("pause_button");
  pause.caption = "II";
  UiImage& lock = element<UiImage>("Lock", {820, 250}, {48, 48});
  lock.sprite = SpriteRef("lock_on");
  UiImage& locked = element<UiImage>("Locked", {940, 330}, {48, 48});
  locked.sprite = SpriteRef("locked");

  UiRenderer r(hud, sdl);
  // The stick, and later the dialog, are painted over this on the same surface with no clearing
  // between, so the order of the calls is the order of the layers.
  r.draw_ui(e, screen);
  JoystickState stick;
  stick.held = stick.by_touch = true;
  stick.base = {220, 520};
  stick.knob = {270, 490};
  r.draw_joystick(stick, screen);

  // The lit slot is amber and its neighbours are not.
  const Rect lit_slot = lit_slot_image->rect(screen);
  const Px amber = at(static_cast<int>(lit_slot.x + 6), static_cast<int>(lit_slot.y + lit_slot.height / 2));
  EXPECT_GT(amber.r, 200);
  EXPECT_GT(amber.g, 100);
  EXPECT_LT(amber.b, 100);
  // Slots are 130 pixels apart, so the same spot in the slot to the left is at x = 324.
  const Px unlit = at(static_cast<int>(lit_slot.x - 130 + 6), static_cast<int>(lit_slot.y + lit_slot.height / 2));
  EXPECT_LT(unlit.r, 60);

  // Then the pause dialog over it, as the in-game controller draws it for a 1280 x 720 view.
  Gui gui;
  gui.set_skin_source(&hud);
  gui.set_skin(SkinRef("dialog"));
  gui.begin_pass(screen, nullptr);
  // Whole number division: 720 / 15 is 48 and 720 / 17 is 42. The title is moved down by 36.
  gui.skin().box.font_size = 720 / 15;
  gui.skin().button.font_size = 720 / 17;
  gui.skin().box.content_offset.y = 720.0f / 20;
  // Recorded first so that it darkens the play field and HUD but lies beneath the box and its
  // buttons.
  gui.draw_texture({0, 0, 1280, 720}, SpriteRef("dialog_backdrop"));
  gui.box({320, 180, 640, 432}, "Pause");
  gui.button({448, 300, 384, 120}, "Resume");
  gui.button({448, 420, 384, 120}, "Main menu");
  gui.end_pass();
  // Copied before the dialog goes on the same surface, or the picture of the HUD alone would be
  // lost.
  SDL_Surface* hud_only = SDL_DuplicateSurface(surface);
  r.draw_gui(gui, screen);
  const char* shot = std::getenv("ZONEFALL_UI_SHOT");
  if (shot && *shot) {
    IMG_SavePNG(hud_only, (std::string(shot) + ".hud.png").c_str());
    IMG_SavePNG(surface, shot);
  }
  SDL_FreeSurface(hud_only);
  const Px dimmed = at(100, 100);
  EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 60) << "the backdrop darkens the play field";
  const auto white = [](Px p) { return p.r > 220 && p.g > 220 && p.b > 220; };
  EXPECT_GT(count({448, 180, 384, 110}, true, white), 100) << "the title";
  EXPECT_GT(count({448, 300, 384, 120}, true, white), 100) << "a button caption";
}

}  // namespace
}  // namespace engine
