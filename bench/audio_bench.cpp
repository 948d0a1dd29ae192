// Sound benchmarks: what synthesis costs (it runs once, on worker threads, before a scene shows) and
// what the Audio service costs in the frame loop.
//
//   SynthesizeAll        every sound in content/sounds, made on the calling thread
//   SynthesizeAllAsync   the same on the bank's worker threads, until wait() returns
//   Synthesize/NAME      one sound
//   AskForMusicAtStart   what the first frame pays to start a piece the workers have not made yet
//   SilentFrame          a frame's update with a full set of voices on the silent back end, with
//                        one voice stopped and another started (a busy moment of a fight)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "engine/audio/audio.h"
#include "engine/audio/sound_bank.h"

namespace {

std::string content_dir() { return app::find_content_dir(""); }

void SynthesizeAll(benchmark::State& state) {
  for (auto _ : state) {
    engine::SoundBank bank;
    bank.load_content(content_dir());
    for (const std::string& name : bank.names()) benchmark::DoNotOptimize(bank.clip(name));
  }
}
BENCHMARK(SynthesizeAll)->Unit(benchmark::kMillisecond);

void SynthesizeAllAsync(benchmark::State& state) {
  for (auto _ : state) {
    engine::SoundBank bank;
    bank.load_content(content_dir());
    bank.synthesize_async();
    bank.wait();
  }
}
BENCHMARK(SynthesizeAllAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void Synthesize(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    engine::SoundBank bank;
    bank.load_content(content_dir());
    benchmark::DoNotOptimize(bank.clip(name));
  }
}
BENCHMARK_CAPTURE(Synthesize, menu_theme, std::string("menu_theme"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesize, zone1_theme, std::string("zone1_theme"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesize, zone1_boss, std::string("zone1_boss"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Synthesize, w_explosion_large, std::string("w_explosion_large"))->Unit(benchmark::kMillisecond);

void AskForMusicAtStart(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto bank = std::make_unique<engine::SoundBank>();
    bank->load_content(content_dir());
    engine::Audio audio;
    audio.set_bank(bank.get());
    bank->synthesize_async();
    state.ResumeTiming();
    benchmark::DoNotOptimize(audio.play(engine::SoundRef("menu_theme"), 0.45f, true));
    state.PauseTiming();
    audio.set_bank(nullptr);
    bank.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(AskForMusicAtStart)->Unit(benchmark::kMicrosecond)->Iterations(20);

void SilentFrame(benchmark::State& state) {
  engine::SoundBank bank;
  bank.load_content(content_dir());
  engine::Audio audio;
  audio.set_bank(&bank);
  const engine::SoundRef music("zone1_theme"), shot("w_explosion_large");
  audio.play(music, 0.6f, true);
  for (int i = 1; i < engine::Audio::kMaxVoices; ++i) audio.play(shot);
  for (auto _ : state) {
    audio.update(1.0 / 60.0);
    benchmark::DoNotOptimize(audio.play(shot));  // the oldest one-shot makes way
  }
}
BENCHMARK(SilentFrame);

}  // namespace

BENCHMARK_MAIN();
