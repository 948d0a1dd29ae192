#pragma once
// The command line. Every option but --headless and --step also works in the window.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::optional<double> seconds;   // stop after this many game seconds
  std::optional<int64_t> frames;   // or this many frames
  uint64_t seed = 1;
  double step = 1.0 / 60.0;        // headless frame step
  std::string log;                 // "" none, "-" standard output, else a file
  std::string data_dir;            // "" the XDG data directory
  std::string config_dir;          // "" the XDG config directory (settings.toml)
  std::string scene;               // "" the first scene of content/boot.toml
  std::string content_dir;         // "" found next to the program
  std::vector<std::string> trace;  // "spawns"
  std::string screenshot;          // PNG to write, headless or of the window
  std::optional<double> screenshot_at;
  std::string stats;               // "" none, "-" standard output, else a file: the frame report at exit
  bool demo = false;               // the "Demo" scene
  int view_width = 1280;           // headless view (and screenshot) size, or the window's first size, in pixels
  int view_height = 720;
  bool view_given = false;         // --view was given: it wins over the size the settings keep
  std::optional<bool> fullscreen;  // --fullscreen / --windowed, over the settings' choice
  // Shortcuts into play and test aids (see game/state/launch.h).
  int zone = 0;                    // 1..7: the game scene at this zone, skipping the menu
  int phase = 1;                   // start the zone at this phase, 1..4
  std::string pilot;               // "" the player, "idle" or "auto"
  bool invincible = false;         // the ship ignores hits
  std::string ads;                 // "" as the settings say, else "house", "off" or "fail"
  bool check_content = false;      // load the content, report on every zone and stop
  // Replays (docs/replay-format.md).
  std::string record;              // also write this run's replay to this file
  std::string replay;              // play this replay back (in the window, or headless)
  std::string verify;              // play this replay headless and check every state hash
  // The menu's attract demo: after this many real seconds with no input on the menu, in the window,
  // a shipped replay plays under "DEMO" until any input (0: never).
  double attract_after = 20.0;
  bool attract = false;            // this run is that demo
  bool log_append = false;         // a later run of the same program adds to the log file
};

// "WIDTHxHEIGHT" within what a screen can be; false with nothing changed otherwise.
bool parse_view_size(const std::string& text, int& width, int& height);

// Parses argv. Returns -1 to go on, or the exit status to stop with (0 after --help/--version,
// 2 after a wrong or missing value, with the message on `err`).
int parse_options(int argc, const char* const* argv, Options& out, std::ostream& std_out, std::ostream& err);

}  // namespace app
