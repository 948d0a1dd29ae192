#pragma once
// One run of the program: the engine with the game's behaviours and content, the player's key
// store and settings, the log sinks the command line asked for, what the run shows and hears (the
// presentation), and the loop that drives frames.

#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/frame_stats.h"
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/platform/key_store.h"
#include "engine/platform/player_options.h"
#include "engine/platform/presentation.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings.h"
#include "engine/platform/window.h"
#include "game/state/launch.h"

namespace app {

// The content folder: --content, then $ZONEFALL_CONTENT, then next to the program, then the
// source tree the program was built from.
std::string find_content_dir(const std::string& given);
// The window's icon, drawn by the build from the Icon scene: beside the program in a build tree, in
// the icon theme's folder of an installed one. "" when there is none.
std::string find_window_icon();

class Session {
 public:
  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Loads content and opens the store and the settings. Returns -1 when ready, else the exit status
  // (2 for broken content or a wrong value), with the reason on `err`.
  int boot(std::ostream& err);
  engine::Engine& engine() { return engine_; }
  const Options& options() const { return options_; }
  engine::Settings& settings() { return settings_; }
  // Made by boot(); its services are on the engine from then on.
  engine::Presentation& presentation() { return *presentation_; }

  // The frame loop, headless at the fixed step or in the window at the real frame time, until
  // --seconds, --frames, a finished --screenshot, a quit or the window closing. 0, or 1 with the
  // reason on `err` when the screenshot cannot be had.
  int run_headless(std::ostream& err);
  int run_window(std::ostream& err);
  // The --stats report, when asked for; false when it could not be written.
  bool write_stats(std::ostream& err) const;
  const FrameStats& stats() const { return stats_; }
  void note_start_up(std::string step, double seconds) { stats_.add_start_up(std::move(step), seconds); }

 private:
  // Opens the window (boot does, while the content loads) into window_, or says why not.
  void open_window();
  bool stop_reached() const;
  int run_loop(std::ostream& err, bool window);
  Options options_;
  game::Launch launch_;  // before the engine: a service must outlive every behaviour that asks for it
  engine::Engine engine_;
  // Before the player's files, which hand it their saves: it finishes them after they have gone.
  engine::SaveWriter writer_;
  engine::KeyStore store_;
  engine::Settings settings_;
  // After the engine, so it goes first and takes its services off the engine as it does.
  std::unique_ptr<engine::Presentation> presentation_;
  std::unique_ptr<engine::PlayerOptions> player_options_;  // after the presentation it acts on
  // The window boot opened, until run_window hands it to the presentation.
  std::unique_ptr<engine::Window> window_;
  std::string window_error_;
  double window_seconds_ = 0;
  std::filesystem::path data_dir_;
  std::FILE* log_file_ = nullptr;
  int64_t frames_run_ = 0;
  // The time of frames in which game time stood still (a dialog nobody answers), which --seconds
  // and --at count as well.
  double still_seconds_ = 0;
  FrameStats stats_;
};

// main(): parse, boot, run.
int run_program(int argc, const char* const* argv);

}  // namespace app
