// A busy frame of play drawn at 1280 x 720: about 6,000 flat-shaded model triangles on screen
// (desert floor, enemies, a boss, the ship, shots), 300 glows, the camera's clear and a star field,
// then the HUD (images, labels) and a dialog with a box and two buttons. Measured with the software
// renderer on an offscreen surface and with whatever SDL_CreateRenderer gives on a window (OpenGL on
// llvmpipe under xvfb-run; skipped when there is no display). A frame is timed to the end of
// SDL_RenderPresent, after a one-pixel read-back that makes the GPU path finish its work.
//
// The desert variant draws the same frame under zone 1's sky: the camera's gradient, its three far
// layers (two copies each) and horizon haze, blowing sand and soft drifts of dust.
//
// The goal is under 8 ms a frame on two cores:
//   taskset -c 0,1 xvfb-run -a build/release/bench/render_bench

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/gui.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"
#include "engine/render/ui.h"
#include "engine/render/ui_assets.h"
#include "engine/render/ui_renderer.h"
#include "engine/render/world_renderer.h"

#include "tests/helpers/alloc_counter.h"

namespace {

using namespace engine;

// Keeps the models turning, so the sort and the culling see a new picture every frame.
class Spin : public Behaviour {
 public:
  vec3 rate{0, 40, 0};
  void update() override { object().rotate(rate * time().delta()); }
};

struct Scene {
  Engine engine;
  ModelLibrary models;
  UiAssets ui_assets;
  Screen screen{1280, 720, 0, 0, 1.0f, 1280, 720};
  Gui gui;

  explicit Scene(bool desert = false) {
    models.load_content(ZONEFALL_CONTENT_DIR);
    ui_assets.load_text(R"(
[sprite.panel]
size = [64, 64]
shape = "round_box"
fill = "#203050"
fill_to = "#101828"
border = "#80a0ff"
border_width = 2
corner = 10
[sprite.button]
size = [64, 32]
shape = "round_box"
fill = "#305080"
corner = 8
)",
                        "ui/bench.toml");
    GameObject& cam = engine.create_object("camera");
    cam.set_position({0, 1, -20});
    auto& c = cam.add_component<Camera>();
    c.size = 9.0f;
    c.background = Color{0.05f, 0.06f, 0.14f, 1.0f};
    auto& stars = cam.add_component<StarField>();
    stars.stars = desert ? 45 : 200;
    if (desert) {
      c.background = Color{0.48f, 0.24f, 0.13f, 1.0f};
      c.background_top = Color{0.1f, 0.07f, 0.19f, 1.0f};
      const std::pair<const char*, float> layers[] = {
          {"z1_sky_mesas", 480.0f}, {"z1_sky_haze", 460.0f}, {"z1_sky_spires", 440.0f}, {"z1_sky_dunes", 400.0f}};
      for (const auto& [model, z] : layers) {
        for (int copy = 0; copy < 2; ++copy) {
          GameObject& o = engine.create_object(model);
          o.model = model;
          o.set_position({-6.0f + 48.0f * static_cast<float>(copy), -9.6f, z});
        }
      }
      GameObject& dust = engine.create_object("dust");
      dust.set_position({19, 1, 2});
      auto& sand = dust.add_component<ParticleEmitter>();
      sand.rate = 46, sand.lifetime = 2.6f, sand.speed = 16, sand.spread = 34, sand.size_start = 0.13f;
      sand.size_end = 0.06f, sand.additive = false, sand.max_particles = 160;
      auto& haze = dust.add_component<ParticleEmitter>();
      haze.rate = 1.2f, haze.lifetime = 6.5f, haze.speed = 7, haze.spread = 26, haze.size_start = 2.0f;
      haze.size_end = 3.2f, haze.color_start = Color{0.85f, 0.63f, 0.44f, 0.17f}, haze.additive = false;
      haze.max_particles = 12;
      engine.run_seconds(7.0, 1.0 / 60);  // the sand and haze in full flow
    }

    auto put = [&](const char* model, vec3 at, vec3 spin) {
      GameObject& o = engine.create_object(model);
      o.model = model;
      o.set_position(at);
      o.set_euler_angles({static_cast<float>(engine.visual_random().range_float(0, 360)), 0, 0});
      o.add_component<Spin>().rate = spin;
      return &o;
    };
    for (int i = 0; i < 3; ++i) put(i == 1 ? "tile_desert3" : "tile_desert1", {-20.0f + 20.0f * static_cast<float>(i), -8, 0}, vec3(0));
    put("player_ship", {-8, 0, 0}, vec3(0));
    put("player_craft", {-8, 0, 0}, {30, 0, 0});
    put("boss1_body", {9, 5, 0}, vec3(0));
    put("boss1_craft", {9, 5, 0}, {10, 0, 0});
    Random& r = engine.visual_random();
    // 300 glowing shots across the play area.
    for (int i = 0; i < 300; ++i) {
      put(i % 2 ? "shot_normal" : "enemy_bullet", {r.range_float(-14, 14), r.range_float(-6, 9), 0}, {0, 0, 90});
    }
    // Enemies until the frame holds about 6,000 triangles facing the camera.
    WorldRenderer probe(models);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
    const char* enemies[] = {"saucer", "dragon_head", "dragon_body", "capsule", "capsule_full", "missile"};
    for (int i = 0;; ++i) {
      engine.run_frames(1, 1.0 / 60);
      probe.draw(engine, sr, screen);
      if (probe.last_frame().triangles >= 6000) break;
      put(enemies[i % 6], {r.range_float(-14, 14), r.range_float(-5, 9), r.range_float(-1, 1)},
          {r.range_float(-60, 60), r.range_float(-60, 60), 0});
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(s);

    for (int i = 0; i < 6; ++i) {  // the power-up bar
      GameObject& o = engine.create_object("slot");
      auto& img = o.add_component<UiImage>();
      img.anchor = Anchor::bottom_left;
      img.offset = {20.0f + 110.0f * static_cast<float>(i), -60.0f};
      img.size = {100, 40};
      img.color = Color{0.3f, 0.5f, 1.0f, 0.8f};
    }
    const char* texts[] = {"SCORE 0012340", "HI 0099990", "LIFE 3"};
    for (int i = 0; i < 3; ++i) {
      GameObject& o = engine.create_object("label");
      auto& l = o.add_component<UiLabel>();
      l.text = texts[i];
      l.offset = {20.0f + 300.0f * static_cast<float>(i), 20.0f};
    }
    engine.run_frames(1, 1.0 / 60);
  }

  void dialog() {
    gui.begin_pass(screen, nullptr);
    gui.box({440, 200, 400, 300}, "Continue?");
    gui.button({480, 400, 140, 60}, "OK");
    gui.button({660, 400, 140, 60}, "Main menu");
    gui.end_pass();
  }
};

void run(benchmark::State& state, SDL_Renderer* r, Scene& scene) {
  WorldRenderer world(scene.models);
  UiRenderer ui(scene.ui_assets, r);
  Uint32 pixel = 0;
  const SDL_Rect one{640, 360, 1, 1};
  const auto frame = [&] {
    scene.engine.run_frames(1, 1.0 / 60);
    scene.dialog();
    world.draw(scene.engine, r, scene.screen);
    ui.draw_ui(scene.engine, scene.screen);
    ui.draw_gui(scene.gui, scene.screen);
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_RenderPresent(r);
  };
  for (int i = 0; i < 5; ++i) frame();  // warm the caches, glyphs and buffers
  alloc_counter::allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    alloc_counter::counting = true;
    frame();
    alloc_counter::counting = false;
    ++frames;
  }
  benchmark::DoNotOptimize(pixel);
  const auto& st = world.last_frame();
  state.counters["triangles"] = st.triangles;
  state.counters["hidden_triangles"] = st.hidden_triangles;  // under a nearer opaque cover
  state.counters["glows"] = st.glows;
  state.counters["stars"] = st.stars;
  state.counters["particles"] = st.particles;
  state.counters["draw_calls"] = st.geometry_calls;
  state.counters["allocs_per_frame"] = static_cast<double>(alloc_counter::allocations.load()) / static_cast<double>(frames > 0 ? frames : 1);
}

void BM_SoftwareRendererOffscreen(benchmark::State& state) {
  Scene scene;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  run(state, r, scene);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
}

void BM_SoftwareRendererOffscreenDesert(benchmark::State& state) {
  Scene scene(true);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  run(state, r, scene);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
}

void window_run(benchmark::State& state, bool desert) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  SDL_Window* win = SDL_CreateWindow("render bench", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  if (!r) {
    state.SkipWithError(SDL_GetError());
    if (win) SDL_DestroyWindow(win);
    return;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  state.SetLabel(info.name);
  Scene scene(desert);
  run(state, r, scene);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
}

void BM_WindowRenderer(benchmark::State& state) { window_run(state, false); }
void BM_WindowRendererDesert(benchmark::State& state) { window_run(state, true); }

BENCHMARK(BM_SoftwareRendererOffscreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SoftwareRendererOffscreenDesert)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WindowRenderer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WindowRendererDesert)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_VIDEO);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
