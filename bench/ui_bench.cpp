// The UI layer's cost per frame on the software renderer at 1280 x 720:
//
//   StaticHud     a play HUD (six bar slots with captions, lives, score, clock, three buttons):
//                 text is rendered once, so renders/frame must stay 0
//   PauseDialog   the backdrop, a panel and two buttons drawn from GUI commands
//   ChangingScore the HUD with the score label's text new every frame (one text render a frame)

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/platform/window.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "engine/render/ui_assets.h"
#include "engine/render/ui_renderer.h"

namespace {
using namespace engine;

// One engine scene shared by the three benchmarks, which pass its engine, assets and screen to the
// renderer themselves. No engine frame is run on it, so the timings hold drawing and no game
// logic. Each benchmark declares it first, so it is destroyed last and outlives the renderer and
// Gui that refer to its assets.
struct Hud {
  Engine e;
  UiAssets assets;
  Screen screen;
  // Points at a component of an object in e, so it is good only while that object lives.
  UiLabel* score = nullptr;

  Hud() {
    assets.load_dir(std::string(ZONEFALL_CONTENT_DIR) + "/ui");
    const char* captions[] = {"SPEEDUP", "MISSILE", "DOUBLE", "LASER", "OPTION", "SHIELD"};
    for (int n = 0; n < 6; ++n) {
      auto& slot = e.create_object("Slot").add_component<UiImage>();
      slot.anchor = Anchor::bottom;
      slot.pivot = {0.5f, 1.0f};
      // A step of 130 against a width of 124 leaves a gap of 6; the offsets run from -390 to 260.
      slot.offset = {-390.0f + 130.0f * static_cast<float>(n), -14};
      slot.size = {124, 40};
      slot.sprite = SpriteRef(n == 2 ? "slot_selected" : "slot");
      auto& cap = e.create_object("Caption").add_component<UiLabel>();
      // The caption repeats its slot's rectangle so the centred text lands on the slot.
      cap.anchor = slot.anchor;
      cap.pivot = slot.pivot;
      cap.offset = slot.offset;
      cap.size = slot.size;
      cap.text = captions[n];
      cap.font_size = 17;
      cap.align = TextAlign::middle_center;
    }
    for (int n = 0; n < 4; ++n) {
      auto& life = e.create_object("Life").add_component<UiImage>();
      life.offset = {16.0f + 46.0f * static_cast<float>(n), 14};
      life.size = {40, 28};
      life.sprite = SpriteRef("life");
    }
    score = &e.create_object("Score").add_component<UiLabel>();
    score->anchor = Anchor::top_right;
    score->pivot = {1, 0};
    score->size = {400, 40};
    score->text = "SCORE 0012400";
    auto& clock = e.create_object("Clock").add_component<UiLabel>();
    clock.anchor = Anchor::top;
    clock.pivot = {0.5f, 0};
    clock.size = {300, 40};
    clock.text = "ZONE 3   01:42";
    const char* sprites[] = {"fire_button", "bar_button", "pause_button"};
    for (int n = 0; n < 3; ++n) {
      auto& b = e.create_object("Button").add_component<UiButton>();
      b.anchor = Anchor::bottom_right;
      b.pivot = {1, 1};
      // Buttons run leftwards from the right edge: -40, -180, -320, with 30 between them.
      b.offset = {-40.0f - 140.0f * static_cast<float>(n), -70};
      b.size = {110, 110};
      b.sprite = SpriteRef(sprites[n]);
      b.caption = n == 0 ? "FIRE" : "";
    }
  }
};

void StaticHud(benchmark::State& state) {
  Hud hud;
  auto target = OffscreenTarget::create(1280, 720);
  UiRenderer r(hud.assets, target->renderer());
  // This untimed draw renders every text once, before the count is taken; without it those first
  // renders would show up in renders/frame.
  r.draw_ui(hud.e, hud.screen);
  const size_t before = r.stats().text_renders;
  for (auto _ : state) r.draw_ui(hud.e, hud.screen);
  // An average, so even one late render in 1000 iterations shows as 0.001 rather than 0.
  state.counters["renders/frame"] =
      static_cast<double>(r.stats().text_renders - before) / static_cast<double>(state.iterations());
}
BENCHMARK(StaticHud)->Unit(benchmark::kMicrosecond);

void ChangingScore(benchmark::State& state) {
  Hud hud;
  auto target = OffscreenTarget::create(1280, 720);
  UiRenderer r(hud.assets, target->renderer());
  int score = 0;
  for (auto _ : state) {
    // The number grows on each pass, so no earlier score text can be reused.
    hud.score->text = "SCORE " + std::to_string(score++);
    r.draw_ui(hud.e, hud.screen);
  }
  // A total read once after the loop, not a figure per frame.
  state.counters["cached"] = static_cast<double>(r.stats().cached_texts);
}
BENCHMARK(ChangingScore)->Unit(benchmark::kMicrosecond);

// The Hud supplies only its assets and screen here; its own objects are not drawn. Issuing the GUI
// commands is timed along with drawing them.
void PauseDialog(benchmark::State& state) {
  Hud hud;
  auto target = OffscreenTarget::create(1280, 720);
  UiRenderer r(hud.assets, target->renderer());
  Gui gui;
  gui.set_skin_source(&hud.assets);
  for (auto _ : state) {
    gui.set_skin(SkinRef("dialog"));
    gui.begin_pass(hud.screen, nullptr);
    gui.draw_texture({0, 0, 1280, 720}, SpriteRef("dialog_backdrop"));
    // Panel and buttons share the centre x = 640 (320 + 640 / 2, 448 + 384 / 2), and the second
    // button starts at 420, where the first ends.
    gui.box({320, 180, 640, 432}, "Pause");
    gui.button({448, 300, 384, 120}, "Resume");
    gui.button({448, 420, 384, 120}, "Main menu");
    gui.end_pass();
    r.draw_gui(gui, hud.screen);
  }
}
BENCHMARK(PauseDialog)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
