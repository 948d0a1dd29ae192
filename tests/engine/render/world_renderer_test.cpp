// The world renderer, read back from a software-rendered picture: nearer models cover farther
// ones whatever order they were made in, turning a model about x changes what shows, the camera's
// world_to_screen lands on the drawn model (shake included), materials swap colours, the light
// shades faces apart, lights add to the picture, and what an opaque backdrop hides is left out.
// Checks look at regions and colours.
//
// Set ZONEFALL_RENDER_PNG to a folder to keep the pictures for a look.

#include "engine/render/world_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"

namespace engine {
namespace {

// Draws small scenes into a memory surface and checks the pixels and frame counters that come out.
// A test places models in the fixture's engine, seen by a camera at z -20 looking along +z, calls
// draw with its own WorldRenderer, then samples the picture through at, lit, px and py. Particles,
// stars and camera shake need engine frames run before the draw. Objects stay in the engine
// between draws, so tests that loop over cases either destroy what they made after each pass or
// change one object in place. px and py hold only while the camera keeps its first position, angle
// and size.
constexpr int kW = 320, kH = 180;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// GoogleTest builds a new fixture for each test, so no object, extra model or camera change
// carries over to the next one. The screen and the surface share kW by kH, which lets a screen
// position be compared directly with a pixel.
class WorldRendererTest : public ::testing::Test {
 protected:
  Engine e;
  ModelLibrary models;
  Screen screen{kW, kH, 0, 0, 1.0f, kW, kH};
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  Camera* camera = nullptr;

  void SetUp() override {
    // The block's two material rows are red (0) and blue (1), so a test can tell which block
    // covers a pixel by comparing channels instead of matching exact shaded colours. Sizes are
    // full extents: a block at x 1 reaches from 0 to 2.
    models.load_text(R"(
[block]
colors = ["body"]
materials = [["#ff2020"], ["#2040ff"]]
[[block.shape]]
kind = "box"
size = [2, 2, 2]
color = "body"

[slab]
colors = ["top"]
materials = [["#20ff20"]]
[[slab.shape]]
kind = "box"
size = [6, 0.2, 6]
color = "top"

[lamp]
colors = ["light"]
materials = [["#ffffff"]]
[[lamp.shape]]
kind = "glow"
radius = 1.5
color = "light"
)",
                     "models/test.toml");
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    GameObject& cam = e.create_object("camera");
    cam.set_position({0, 0, -20});
    camera = &cam.add_component<Camera>();
    camera->size = 5.0f;  // 10 units tall, 17.8 wide
    // lit counts whatever is brighter than black, so a test that changes the background can't use
    // it to find models.
    camera->background = Color::black();
  }
  // The renderer draws into the surface, so it has to go first; freeing the surface before it
  // would leave it holding freed memory.
  void TearDown() override {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }

  GameObject& put(const char* model, vec3 at, int material = 0) {
    GameObject& o = e.create_object(model);
    o.model = model;
    o.material = material;
    o.set_position(at);
    return o;
  }
  // Saves a picture only when the environment variable is set and the caller gave a name. Checks
  // read the surface itself, so they give the same result either way.
  void draw(WorldRenderer& wr, const char* png = nullptr) {
    wr.draw(e, renderer, screen);
    SDL_RenderPresent(renderer);  // the software renderer has drawn into `surface` by now
    if (const char* dir = std::getenv("ZONEFALL_RENDER_PNG"); dir && png)
      IMG_SavePNG(surface, (std::string(dir) + "/" + png + ".png").c_str());
  }
  Rgb at(int x, int y) const {
    // pitch is a row's length in bytes and may include padding, so it is divided by the 4 bytes of
    // an ARGB8888 pixel to step by rows. Coordinates aren't checked: x must stay below kW and y
    // below kH.
    const Uint32 p = static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
    Uint8 r, g, b;
    SDL_GetRGB(p, surface->format, &r, &g, &b);
    return {r, g, b};
  }
  // Pixels in a region that are not the black background.
  int lit(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Rgb c = at(x, y);
        // The comparison adds 1 or 0. The threshold of 30 over the three channels together ignores
        // nearly black pixels.
        n += (c.r + c.g + c.b) > 30;
      }
    }
    return n;
  }
  // World x-y to picture pixels for a camera at the origin looking along +z: 18 px per unit.
  static int px(float x) { return static_cast<int>(kW / 2 + x * 18.0f); }
  // World y grows upward and picture rows grow downward, hence the minus: py(2) is row 54 and
  // py(-2) is row 126. Callers of lit must therefore pass the higher world y first.
  static int py(float y) { return static_cast<int>(kH / 2 - y * 18.0f); }
};

TEST_F(WorldRendererTest, NearerModelsCoverFartherOnesWhateverTheOrderTheyWereMade) {
  // Both orders must give the same cover. The near block spans x 0 to 2 and the far one -1 to 1,
  // so they share 0 to 1, and x -0.7 belongs to the far block alone.
  for (bool near_first : {false, true}) {
    SCOPED_TRACE(near_first ? "near made first" : "far made first");
    WorldRenderer wr(models);
    std::vector<GameObject*> made;
    if (near_first) made.push_back(&put("block", {1, 0, -2}, 1));
    made.push_back(&put("block", {0, 0, 3}, 0));
    if (!near_first) made.push_back(&put("block", {1, 0, -2}, 1));
    draw(wr, near_first ? "depth_near_first" : "depth_far_first");
    // The overlap at x 0.5 shows the near (blue) block; the far block shows only where it sticks out.
    const Rgb overlap = at(px(0.5f), py(0.0f));
    EXPECT_GT(overlap.b, overlap.r + 60);
    const Rgb far_only = at(px(-0.7f), py(0.0f));
    EXPECT_GT(far_only.r, far_only.b + 60);
    // Both passes use the same engine, so this pass's blocks must be gone before the next pass
    // draws its own.
    for (GameObject* o : made) e.destroy(*o);
    e.run_frames(1, 1.0 / 60);
  }
}

TEST_F(WorldRendererTest, ABankAboutXShowsTheSlabsSpan) {
  WorldRenderer wr(models);
  GameObject& slab = put("slab", {0, 0, 0});
  draw(wr, "bank_level");
  const int level = lit(0, 0, kW, kH);
  // Counts lit pixels in a column one pixel wide at x 0, from 1 to 2 units above the centre and
  // again below it. Each band is 18 rows, so the count can't pass 36. The level slab is only 0.1
  // units to either side of y 0 and touches neither band.
  const auto off_strip = [&] { return lit(px(0), py(2.0f), px(0) + 1, py(1.0f)) + lit(px(0), py(-1.0f), px(0) + 1, py(-2.0f)); };
  EXPECT_EQ(off_strip(), 0) << "level, nothing shows above or below the strip";
  slab.set_euler_angles({50, 0, 0});
  draw(wr, "bank_50");
  const int banked = lit(0, 0, kW, kH);
  // Edge-on it is a strip 0.2 units tall; banked it shows about 6 * sin 50 = 4.6 units of its top.
  EXPECT_GT(banked, level * 8);
  EXPECT_GT(off_strip(), 10) << "banked, its far edge leaves the strip";
}

TEST_F(WorldRendererTest, WorldToScreenLandsOnTheDrawnModelWithTheCameraMovedAndShaking) {
  WorldRenderer wr(models);
  camera->game_object().set_position({2, 1, -20});
  camera->game_object().set_euler_angles({0, 0, 10});  // a tilted camera turns the picture too
  GameObject& small = put("block", {5, -1.5f, 0});
  // A quarter of the block is 0.5 units, about 9 pixels across: small enough for its centre to be
  // a sharp measure, and large enough to pass the 20 pixel minimum below.
  small.set_local_scale(vec3(0.25f));
  camera->shake(0.6f, 5.0f);
  e.run_frames(3, 1.0 / 60);
  // Without this the test could pass with the camera at rest and prove nothing about shake.
  ASSERT_NE(camera->shake_offset(), vec2(0.0f));
  draw(wr, "world_to_screen");
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Rgb c = at(x, y);
      // Averages the centres of the red pixels, adding half a pixel because x and y name a pixel's
      // corner. The block is the only thing in the scene, so the average is the middle of its
      // drawn shape.
      if (c.r > 40) sx += x + 0.5, sy += y + 0.5, ++n;
    }
  }
  ASSERT_GT(n, 20);
  const vec3 s = camera->world_to_screen(small.position(), screen);
  EXPECT_NEAR(sx / n, s.x, 1.0);
  EXPECT_NEAR(sy / n, kH - s.y, 1.0);  // world_to_screen counts y from the bottom
  // z comes back as the distance along the view, from the camera at z -20 to the block at z 0.
  EXPECT_NEAR(s.z, 20.0f, 1e-3f);
}

TEST_F(WorldRendererTest, TheSkyIsAGradientFromTheTopColourDownToTheBackground) {
  WorldRenderer wr(models);
  camera->background = Color{0.8f, 0.4f, 0.1f, 1.0f};  // the horizon
  camera->background_top = Color{0.1f, 0.05f, 0.4f, 1.0f};
  draw(wr, "sky_gradient");
  const Rgb top = at(kW / 2, 0), mid = at(kW / 2, kH / 2), bottom = at(kW / 2, kH - 1);
  // The expected values are the colour parts times 255: 0.1 gives 26, 0.4 gives 102 and 0.8 gives
  // 204. Halfway down, red should be near 115, well clear of both limits on mid below.
  EXPECT_NEAR(top.r, 26, 8);
  EXPECT_NEAR(top.b, 102, 8);
  EXPECT_NEAR(bottom.r, 204, 8);
  EXPECT_NEAR(bottom.b, 26, 8);
  EXPECT_GT(mid.r, top.r + 40);
  EXPECT_LT(mid.r, bottom.r - 40);
  EXPECT_EQ(at(0, kH / 2).r, at(kW - 1, kH / 2).r) << "the same across the whole width";
  // A model still covers the sky, and with no top colour the sky is the background alone.
  put("block", {0, 0, 0});
  // An alpha of zero is what stands for no top colour here; the first and last rows must then
  // match.
  camera->background_top = Color{0, 0, 0, 0};
  draw(wr);
  EXPECT_GT(at(px(0), py(0)).r, 60);
  EXPECT_EQ(at(kW / 2, 0).r, at(kW / 2, kH - 1).r);
  EXPECT_NEAR(at(kW / 2, 0).r, 204, 2);
}

TEST_F(WorldRendererTest, ATranslucentPaneTintsWhatLiesBehindAndNotWhatStandsBeforeIt) {
  models.load_text(R"(
[pane]
colors = ["glass"]
materials = [["#ffffff80"]]
[[pane.shape]]
kind = "box"
size = [6, 4, 0.1]
color = "glass"
)",
                   "models/pane.toml");
  WorldRenderer wr(models);
  // The scene has three depths: red at z 5, the pane at z 0 and blue at z -3. The translucent pane
  // has to blend over the red block but must not touch the blue one, though it is neither the
  // first nor the last object made.
  put("block", {-0.5f, 0, 5});      // red, behind the pane
  put("pane", {0, 0, 0});
  put("block", {1.5f, 0, -3}, 1);  // blue, in front of it
  draw(wr, "translucent_pane");
  // Each sample has one thing to show: x -1 is red behind glass, x 2 is blue before glass, and
  // (-2.7, 1.5) is inside the pane but left of and above both blocks, so only black lies behind
  // it.
  const Rgb behind = at(px(-1.0f), py(0)), before = at(px(2.0f), py(0)), bare = at(px(-2.7f), py(1.5f));
  EXPECT_GT(behind.r, 150);
  EXPECT_GT(behind.g, 50) << "the pane's white shows over the red block";
  EXPECT_LT(behind.g, behind.r - 30) << "and the red shows through it";
  EXPECT_GT(before.b, 60);
  EXPECT_LT(before.g, 60) << "the block in front is not washed by the pane";
  EXPECT_GT(bare.r, 40);
  EXPECT_LT(bare.r, 180) << "half the pane's light over the black sky";
}

TEST_F(WorldRendererTest, BigSmokeIsASoftRoundPuff) {
  auto& smoke = e.create_object("smoke").add_component<ParticleEmitter>();
  // No steady rate, a burst of one and no speed leave a single particle resting at the origin. Its
  // 10 second life without jitter keeps it there for the draw.
  smoke.rate = 0.0f;
  smoke.burst = 1;
  smoke.speed = 0.0f;
  smoke.lifetime = 10.0f;
  smoke.lifetime_jitter = 0.0f;
  smoke.size_start = smoke.size_end = 3.0f;  // 54 pixels across
  smoke.color_start = smoke.color_end = Color::white();
  smoke.additive = false;
  e.run_frames(2, 1.0 / 60);
  WorldRenderer wr(models);
  draw(wr, "smoke_puff");
  const int cx = px(0), cy = py(0);
  EXPECT_GT(at(cx, cy).r, 200) << "a full centre";
  // The puff's radius is 27 pixels. The point (22, 22) is about 31 from the centre, outside the
  // circle but still inside the 54 pixel square, so a plain square would fail here.
  EXPECT_LT(at(cx + 22, cy + 22).r, 60) << "rounded off: the square's corner is empty";
  EXPECT_GT(at(cx + 20, cy).r, at(cx + 33, cy).r) << "fading toward its edge";
  EXPECT_EQ(wr.last_frame().particles, 1);
}

TEST_F(WorldRendererTest, WhatAnOpaqueBackdropHidesIsLeftOutAndThePictureStaysTheSame) {
  models.load_text(R"(
[wall]
colors = ["paint"]
materials = [["#806040"]]
[[wall.shape]]
kind = "box"
size = [30, 20, 0.2]
color = "paint"

[glass]
colors = ["pane"]
materials = [["#ffffff80"]]
[[glass.shape]]
kind = "box"
size = [30, 20, 0.2]
color = "pane"

[panel]
colors = ["paint"]
materials = [["#806040"]]
[[panel.shape]]
kind = "prism"
points = [[-3, -2], [3, -2], [3, 1.5], [0, 2.5], [-3, 1.5]]
size = [1, 1, 0.2]
color = "paint"
)",
                   "models/backdrops.toml");
  // The view is 17.8 by 10 units, so the 30 by 20 walls fill it and the panel, 6 units wide, can't
  // hide the sky. A block at x 0 fits wholly behind the panel; at 4 it spans 3 to 5, beside it; at
  // 2.6 it spans 1.6 to 3.6, so part still shows and it must be drawn.
  const struct {
    const char* name;
    const char* backdrop;
    vec3 far;  // where the far block stands, behind the backdrop at z 5
    bool far_hidden, sky_hidden;
  } cases[] = {
      {"an opaque wall over the whole view", "wall", {0, 0, 10}, true, true},
      {"a translucent wall over the whole view", "glass", {0, 0, 10}, false, false},
      {"an opaque panel over the block", "panel", {0, 0, 10}, true, false},
      {"an opaque panel beside the block", "panel", {4, 0, 10}, false, false},
      {"an opaque panel half over the block", "panel", {2.6f, 0, 10}, false, false},
  };
  camera->background = Color{0.8f, 0.4f, 0.1f, 1.0f};
  camera->background_top = Color{0.1f, 0.05f, 0.4f, 1.0f};
  const size_t bytes = static_cast<size_t>(surface->pitch) * kH;
  std::vector<Uint8> with_far(bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorldRenderer wr(models);
    GameObject& back = put(c.backdrop, {0, 0, 5});
    GameObject& far = put("block", c.far);
    GameObject& near = put("block", {0.5f, 0, -5}, 1);  // before the backdrop: always drawn
    draw(wr, c.name);
    // Copied before the second draw, which replaces the last frame's counts.
    const WorldRenderer::FrameStats st = wr.last_frame();
    std::memcpy(with_far.data(), surface->pixels, bytes);
    EXPECT_EQ(st.hidden_triangles > 0, c.far_hidden);
    EXPECT_EQ(st.hidden_sky > 0, c.sky_hidden);
    const Rgb front = at(px(0.5f), py(0));
    EXPECT_GT(front.b, front.r + 60) << "the near block shows";
    // Left out or not, the picture is what it would be without the far block wherever it is hidden.
    far.set_active(false);
    // Clears the first picture, so pixels the second draw fails to cover show up as a difference
    // and not as a match left from before.
    SDL_FillRect(surface, nullptr, 0);
    draw(wr);
    // Works in both directions: taking away a hidden block must change no byte, and taking away
    // one that shows, even through glass, must change some.
    EXPECT_EQ(std::memcmp(with_far.data(), surface->pixels, bytes) == 0, c.far_hidden);
    for (GameObject* o : {&back, &far, &near}) e.destroy(*o);
    e.run_frames(1, 1.0 / 60);
  }
}

TEST_F(WorldRendererTest, MaterialPicksTheColourSetAndAnUnknownOneFallsBackToTheFirst) {
  WorldRenderer wr(models);
  GameObject& o = put("block", {0, 0, 0});
  // The block has rows 0 and 1, so 7 is past the end and -1 is before the start; both must come
  // out red, like row 0. The same object and renderer serve all four cases, so a new material has
  // to take effect on the next draw.
  const struct {
    int material;
    bool blue;
  } cases[] = {{0, false}, {1, true}, {7, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    o.material = c.material;
    draw(wr);
    const Rgb p = at(px(0), py(0));
    EXPECT_EQ(p.b > p.r, c.blue);
    EXPECT_GT(std::max(p.r, p.b), 60);
  }
}

TEST_F(WorldRendererTest, TheLightShadesFacesApartAndBackFacesAreDropped) {
  WorldRenderer wr(models);
  GameObject& o = put("block", {0, 0, 0});
  o.set_euler_angles({0, 45, 0});  // two side faces toward the camera, one turned left, one right
  draw(wr, "shading");
  // Turned by 45 degrees the block reaches 1.41 units to each side of its front edge, so x -0.7
  // and 0.7 fall near the middle of the two visible faces.
  const Rgb left = at(px(-0.7f), py(0)), right = at(px(0.7f), py(0));
  EXPECT_GT(left.r, right.r + 20) << "the light comes from the left";
  EXPECT_GT(right.r, 40) << "the ambient share keeps the dark side visible";
  // Two faces of two triangles each. The top and bottom are edge-on to the camera and the other
  // two sides face away.
  EXPECT_EQ(wr.last_frame().triangles, 4) << "only the two faces toward the camera";
}

TEST_F(WorldRendererTest, OnlyVisibleEnabledActiveModelsAreDrawnInOneCall) {
  WorldRenderer wr(models);
  put("block", {0, 0, 0});
  put("block", {40, 0, 0});   // far off to the right
  put("block", {0, 0, -30});  // behind the camera
  put("block", {2, 2, 0}).renderer_enabled = false;
  put("block", {-2, 2, 0}).set_active(false);
  put("no_such_model", {0, 2, 0});
  draw(wr);
  EXPECT_EQ(wr.last_frame().objects, 1);
  // Only the block out to the right and the one behind the camera count as culled. The disabled,
  // inactive and unknown models appear in neither count.
  EXPECT_EQ(wr.last_frame().culled_objects, 2);
  EXPECT_EQ(wr.last_frame().geometry_calls, 1);
}

TEST_F(WorldRendererTest, GlowsAndSparksAddLight) {
  WorldRenderer wr(models);
  put("lamp", {-4, 0, 0});
  GameObject& sparks = e.create_object("sparks");
  sparks.set_position({4, 0, 0});
  auto& em = sparks.add_component<ParticleEmitter>();
  em.rate = 0;
  em.speed = 0;
  em.size_start = em.size_end = 1.0f;
  em.lifetime = 10;
  em.color_start = em.color_end = Color{0.2f, 0.4f, 1.0f, 1.0f};
  e.run_frames(1, 1.0 / 60);
  em.emit(3);
  draw(wr, "glow_sparks");
  // The lamp's radius of 1.5 units is 27 pixels, so 26 pixels out is just inside its rim, where
  // hardly any light may be left.
  const Rgb glow = at(px(-4), py(0)), rim = at(px(-4) + 26, py(0)), spark = at(px(4), py(0));
  EXPECT_GT(glow.r, 150);
  EXPECT_LT(rim.r, 20) << "the glow fades to nothing at its radius";
  EXPECT_GT(spark.b, 200);  // three sparks on one spot add up
  // One spark alone gives at most 0.4 of 255, or 102, in green, so passing 150 takes more than one
  // of them added together.
  EXPECT_GT(spark.g, 150);
  EXPECT_EQ(wr.last_frame().glows, 1);
  EXPECT_EQ(wr.last_frame().particles, 3);
}

TEST_F(WorldRendererTest, StarsComeFromTheVisualSeedAndDriftLeft) {
  const auto sky = [](uint64_t seed) {
    Engine en;
    // The seed is set before the star field exists, so the stars' places are drawn from it.
    en.visual_random().reseed(seed);
    auto& f = en.create_object("sky").add_component<StarField>();
    en.run_frames(1, 1.0 / 60);
    // The lambda's return type is a plain auto, so the points are returned by value and outlive
    // the local engine they came from.
    return f.points();
  };
  const auto a = sky(7), b = sky(7), c = sky(8);
  ASSERT_EQ(a.size(), 160u);
  EXPECT_EQ(a.front().place, b.front().place);
  EXPECT_EQ(a.back().place, b.back().place);
  EXPECT_NE(a.front().place, c.front().place);

  WorldRenderer wr(models);
  auto& field = e.create_object("sky").add_component<StarField>();
  // With one star in the sky, the brightest pixel is that star, and its column can be followed
  // from draw to draw.
  field.stars = 1;
  field.layers = 1;
  field.speed = 4.0f;
  e.run_frames(1, 1.0 / 60);
  const auto brightest_x = [&] {
    int best = -1, x_best = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const Rgb p = at(x, y);
        if (p.r + p.g + p.b > best) best = p.r + p.g + p.b, x_best = x;
      }
    }
    return x_best;
  };
  draw(wr);
  const int x0 = brightest_x();
  e.run_seconds(0.5, 1.0 / 60);  // 2 units left: 36 pixels, wrapping round the view
  draw(wr, "stars");
  // Adding kW before the remainder keeps the distance positive when the star has wrapped. From
  // column 10, 36 to the left is -26, which shows at 294, and (10 - 294 + 320) % 320 is 36 again.
  EXPECT_NEAR((x0 - brightest_x() + kW) % kW, 36, 2);
}

TEST_F(WorldRendererTest, ZoneOnesModelsDrawAScene) {
  ModelLibrary game;
  game.load_content(ZONEFALL_CONTENT_DIR);
  WorldRenderer wr(game);
  // Makes the view 18 units tall, or 40 pixels per unit in the 720 pixel picture below, so px and
  // py don't apply in this test.
  camera->size = 9.0f;
  camera->background = Color{0.35f, 0.55f, 0.85f, 1.0f};
  camera->game_object().set_position({0, 1, -20});
  const auto place = [&](const char* model, vec3 p, vec3 turn = vec3(0.0f)) -> GameObject& {
    GameObject& o = e.create_object(model);
    o.model = model;
    o.set_position(p);
    o.set_euler_angles(turn);
    return o;
  };
  for (int i = 0; i < 3; ++i) place(i == 1 ? "tile_desert3" : (i == 0 ? "tile_desert1" : "tile_desert5"), {-20.0f + 20.0f * i, -8, 0});
  GameObject& ship = place("player_ship", {-8, 0, 0});
  GameObject& craft = place("player_craft", {0, 0, 0});
  craft.set_parent(&ship, false);
  craft.set_local_euler_angles({-20, 0, 0});
  place("saucer", {4, 3, 0}, {15, 0, 0});
  place("dragon_head", {10, -1, 0});
  place("dragon_body", {11.2f, -0.8f, 0});
  place("dragon_body", {12.3f, -0.4f, 0});
  place("boss1_body", {10, 6, 0}).set_local_scale(vec3(0.7f));
  place("boss1_craft", {10, 6, 0}, {-15, 0, 0}).set_local_scale(vec3(0.7f));
  place("capsule", {-2, 4, 0}, {0, 30, 0});
  place("capsule_full", {0, 4, 0}, {0, 30, 0});
  place("shot_normal", {-5, 0.1f, 0});
  place("shot_double", {-4, 1.1f, 0});
  place("laser", {-1, -1, 0});
  place("missile", {-5, -2, 0});
  place("enemy_bullet", {2, 0, 0});
  place("shell", {3, -1, 0});
  // A larger picture than the fixture's, with its own surface and renderer, which this test has to
  // release itself at the end.
  Screen big{1280, 720, 0, 0, 1.0f, 1280, 720};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  wr.draw(e, r, big);
  SDL_RenderPresent(r);
  if (const char* dir = std::getenv("ZONEFALL_RENDER_PNG")) IMG_SavePNG(s, (std::string(dir) + "/zone1.png").c_str());
  // The floor along the bottom is sand: warm, red over blue, not the sky.
  const Uint32* pixels = static_cast<const Uint32*>(s->pixels);
  Uint8 cr, cg, cb;
  // Row 690 is 330 pixels below the middle, or 8.25 units, which with the camera at y 1 is world y
  // -7.25. Column 640 is x 0, over the middle desert tile placed at y -8.
  SDL_GetRGB(pixels[690 * (s->pitch / 4) + 640], s->format, &cr, &cg, &cb);
  EXPECT_GT(cr, cb + 40);
  EXPECT_GT(wr.last_frame().triangles, 500);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
}

TEST_F(WorldRendererTest, AModelWithABrokenTransformIsNotDrawnAndSaysSoOnce) {
  WorldRenderer wr(models);
  LogCapture log(e.log());
  put("block", {std::numeric_limits<float>::quiet_NaN(), 0, 0});
  // This scale is itself a finite float, but it is so near the type's limit of about 3.4e38 that
  // further arithmetic on it can overflow. It covers a transform that breaks by size, beside the
  // NaN and infinite positions.
  put("block", {0, 0, 0}).set_local_scale(vec3(1e38f));
  GameObject& sparks = e.create_object("sparks");
  sparks.set_position({0, std::numeric_limits<float>::infinity(), 0});
  sparks.add_component<ParticleEmitter>().burst = 5;
  put("lamp", {-4, 0, 0});
  e.run_frames(1, 1.0 / 60);
  draw(wr);
  // The second draw meets the same broken objects and must add no warning. Three objects are
  // broken but two warnings are expected, because the two bad blocks have one between them.
  draw(wr);
  EXPECT_EQ(log.count_at_least(LogLevel::warning), 2);  // the block and the sparks, once each
  std::string said;
  for (const LogEntry& l : log.entries()) said += l.message + "\n";
  EXPECT_NE(
      said.find("renderer: \"block\" has a transform that is not finite or is out of the world (position nan 0 0)"),
      std::string::npos)
      << said;
  EXPECT_NE(
      said.find("renderer: \"sparks\" has a transform that is not finite or is out of the world (position 0 inf 0)"),
      std::string::npos)
      << said;
  EXPECT_GT(lit(px(-5.0f), py(1.0f), px(-3.0f), py(-1.0f)), 0);  // the rest of the picture still draws
}

}  // namespace
}  // namespace engine
