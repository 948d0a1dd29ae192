// Content loading, the part of a start-up before the first frame that is the game's own, piece by
// piece, from the files on disk each time (the page cache holds them after the first run):
//
//   Models              every model file and colour set, the way a window reads them (triangles made)
//   ModelsDeferred      the same the way a headless run reads them (triangles left until drawn)
//   ModelsFullReader    every model file by the full TOML reader alone, as before the quick one
//   Sounds              every sound's definition (nothing synthesised)
//   Templates           every template, timeline and scene, resolved
//   Everything          app::load_content as a headless run calls it: models, UI, sounds, house ads,
//                       templates and scenes, boot.toml
//
// A headless one-frame process pays Everything once, on top of what the dynamic loader costs
// (bench/process_floor.sh) and its few frames and saved files (bench/headless_process.sh).

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/content.h"
#include "app/session.h"
#include "engine/audio/sound_bank.h"
#include "engine/core/content_files.h"
#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/presentation.h"
#include "engine/render/model.h"
#include "game/register.h"

namespace {

std::string content_dir() { return app::find_content_dir(""); }

void Models(benchmark::State& state) {
  for (auto _ : state) {
    engine::ModelLibrary lib;
    benchmark::DoNotOptimize(lib.load_content(content_dir()));
  }
}
BENCHMARK(Models)->Unit(benchmark::kMillisecond);

void ModelsDeferred(benchmark::State& state) {
  for (auto _ : state) {
    engine::ModelLibrary lib;
    lib.defer_geometry(true);
    benchmark::DoNotOptimize(lib.load_content(content_dir()));
  }
}
BENCHMARK(ModelsDeferred)->Unit(benchmark::kMillisecond);

void ModelsFullReader(benchmark::State& state) {
  for (auto _ : state) {
    engine::ModelLibrary lib;
    for (const engine::ContentFile& f : engine::read_content_kind(content_dir(), engine::ContentKind::models))
      lib.load_text(f.text, f.name, true);
    benchmark::DoNotOptimize(lib.names());
  }
}
BENCHMARK(ModelsFullReader)->Unit(benchmark::kMillisecond);

void Sounds(benchmark::State& state) {
  for (auto _ : state) {
    engine::SoundBank bank;
    benchmark::DoNotOptimize(bank.load_content(content_dir()));
  }
}
BENCHMARK(Sounds)->Unit(benchmark::kMillisecond);

void Templates(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<engine::Engine>();
    engine::register_engine_behaviours(e->registry());
    game::register_behaviours(e->registry());
    // The names a template may refer to, as the presentation declares them before the templates load.
    auto p = std::make_unique<engine::Presentation>(*e);
    p->models().defer_geometry(true);
    p->load_assets(content_dir());
    state.ResumeTiming();
    e->templates().load_content(content_dir(), e->registry());
    state.PauseTiming();
    p.reset();
    e.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(Templates)->Unit(benchmark::kMillisecond);

void Everything(benchmark::State& state) {
  for (auto _ : state) {
    engine::Engine e;
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    engine::Presentation p(e);
    p.models().defer_geometry(true);
    std::string first_scene;
    std::ostringstream err;
    if (!app::load_content(e, p, content_dir(), first_scene, err)) state.SkipWithError(err.str().c_str());
  }
}
BENCHMARK(Everything)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
