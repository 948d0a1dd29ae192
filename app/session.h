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
#include "engine/replay/player.h"
#include "engine/replay/recorder.h"
#include "engine/replay/run_keeper.h"
#include "game/state/launch.h"

namespace app {

// The content folder: --content, then $ZONEFALL_CONTENT, then next to the program, then the
// source tree the program was built from.
std::string find_content_dir(const std::string& given);
// The window's icon, drawn by the build from the Icon scene: beside the program in a build tree, in
// the icon theme's folder of an installed one. "" when there is none.
std::string find_window_icon();

class Session : public engine::RunKeeper {
 public:
  explicit Session(Options options);
  ~Session() override;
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

  // Replays. run_headless and run_window call these; a test that drives frames itself calls
  // start_replay() once the presentation has started and end_frame() after each frame.
  // Recording (every run but a replay) or playing back (--replay, --verify).
  void start_replay();
  // After a frame: the recording's state check, or the playback's comparison. False when --verify
  // found a difference (said on `err`).
  bool end_frame(std::ostream& err);
  // The recording so far, as a file's bytes; "" when nothing is recorded.
  std::string recording();
  // At the end of a run: the replay to --record's file and to the data folder's last runs. False
  // with the reason on `err` when --record's file could not be written.
  // A run that stopped for the menu's demo with no input at all is not kept among them: the menu
  // waiting between demos would push the player's runs out.
  bool finish_recording(std::ostream& err, bool for_demo = false);
  // Keeps this run so far under a kept name in the data folder; the file, or "" (logged).
  std::string keep_run() override;
  bool replaying() const { return player_ != nullptr; }
  // run_window's status when the menu has waited long enough for its demo.
  static constexpr int kAttract = -2;
  // The run's time when it stopped for the demo, counted as --at counts.
  double run_seconds() const { return run_seconds_; }
  // The window of an earlier run in this process, for run_window to use instead of opening one.
  // Called before boot(), which then opens no window of its own.
  void adopt_window(std::unique_ptr<engine::Window> window) { adopted_ = std::move(window); }
  // The adopted window back, when boot() failed and the run never started.
  std::unique_ptr<engine::Window> give_back_window() { return std::move(adopted_); }

 private:
  // Opens the window (boot does, while the content loads) into window_, or says why not.
  void open_window();
  bool stop_reached() const;
  int open_replay(std::ostream& err);
  int check_replay_fits(std::ostream& err, const std::string& content);
  void note_run_header(const std::string& content, const std::string& scene);
  bool replay_controls();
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
  std::filesystem::path shots_dir_;  // where F12 saves the window's picture
  std::FILE* log_file_ = nullptr;
  int64_t frames_run_ = 0;
  // The time of frames in which game time stood still (a dialog nobody answers), which --seconds
  // and --at count as well.
  double still_seconds_ = 0;
  FrameStats stats_;
  // This run's replay: its header, and the recorder or the playback.
  engine::ReplayHeader header_;
  std::unique_ptr<engine::Recorder> recorder_;
  std::unique_ptr<engine::ReplayFile> replay_file_;
  std::unique_ptr<engine::ReplayPlayer> player_;
  std::string replay_name_;      // the file played back
  std::filesystem::path scratch_;  // a replay's own data and settings folder, removed at the end
  engine::Input controls_;       // the player's keys while a replay plays in the window
  bool replay_paused_ = false;
  int replay_speed_ = 1;
  bool replay_warned_ = false;
  std::unique_ptr<engine::Window> adopted_;
  double run_seconds_ = 0;
};

// main(): parse, boot, run.
int run_program(int argc, const char* const* argv);

}  // namespace app
