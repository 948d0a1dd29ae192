#pragma once
// A zone's game scene as a headless run of the program plays it, for the benchmarks that time or
// count its frames: the session the program builds (content, the player's files, the presentation
// with its GUI pass every frame), the autopilot flying for seed 1, nothing drawn (as without a
// screenshot).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"

namespace bench_support {

// `name` under the system's temporary folder, emptied: the player's files of one benchmark. The
// disk under it is whatever the system's is, so the saves' fsyncs are real.
inline std::filesystem::path fresh_data_folder(const std::string& name) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / name;
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return data;
}

inline void remove_data_folder(const std::filesystem::path& data) {
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

// The game scene of `zone` from its start, the autopilot flying for seed 1, the player's files in
// `data`, no log file.
inline app::Options autopilot_options(const std::filesystem::path& data, int zone, bool invincible) {
  app::Options o;
  o.headless = true;
  o.scene = "snake1";
  o.zone = zone;
  o.pilot = "auto";
  o.seed = 1;
  o.invincible = invincible;
  o.data_dir = data.string();
  o.config_dir = data.string();
  o.log = "/dev/null";
  return o;
}

// Boots `session` (made from `o`) and starts its presentation as a headless run does; false, with
// the error handed to the benchmark, when it does not boot.
inline bool start_headless(app::Session& session, const app::Options& o, benchmark::State& state) {
  std::ostringstream err;
  if (session.boot(err) >= 0) {
    state.SkipWithError(err.str().c_str());
    return false;
  }
  session.presentation().start_headless(engine::Screen::fit(o.view_width, o.view_height));
  session.engine().set_drawn(false);  // as a headless run without a screenshot
  // Headless, no sound is made (each plays by its length alone); were any being made by workers,
  // the frames would start once they were, since that is loading, not game logic.
  session.presentation().sounds().wait();
  return true;
}

}  // namespace bench_support
