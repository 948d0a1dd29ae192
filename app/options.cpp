/*
 * Turns the command line into Options and tells the caller whether to go on. parse_options
 * declares the option table in CLI11, with validators built here that check a value or rewrite it,
 * parses the arguments, and then settles the fields that depend on more than one option. It
 * returns -1 when the run should proceed, 0 when help, the version or the manual page was printed
 * instead, and 2 for a command line it refuses.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "app/manual.h"
#include "engine/platform/paths.h"

namespace app {

namespace {
// The longest run a command line may ask for: eleven days of game time. Longer is a typo that would
// never end (a run to 1e308 seconds, or frames past 64 bits).
constexpr double kMostSeconds = 1.0e6;
// At a step of 1/60 s this is about 1.67 million seconds of game time.
constexpr int64_t kMostFrames = 100'000'000;

// Plain decimal, as a player writes numbers: no "0x10" (which strtod and CLI11 read as 16), no
// "010" read as octal, no "nan" or "inf".
bool decimal_real(const std::string& s) {
  // `i` moves past each part of the number in turn, and the text is accepted only if that reaches
  // its end. "0x10" stops at the x and is refused.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "+" do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
    // An exponent mark needs digits after it: "1e5" passes, "1e" does not.
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

std::string shown(double v) {
  // Ten significant digits keep the largest limit readable: 1000000, where plain %g would print
  // 1e+06.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A decimal number of `what` within [lo, hi] (above lo when `lo_open`); CLI11's own range checks
// print the whole double range and let NaN through, so this says plainly what was expected.
CLI::Validator real_in(const char* what, double lo, double hi, bool lo_open) {
  // Built once and copied into the validator, which outlives this call. For --seconds it reads
  // "expects a decimal number of seconds above 0 and at most 1000000".
  const std::string expected = std::string("expects a decimal number of ") + what + (lo_open ? " above " : " from ") +
                               shown(lo) + (lo_open ? " and at most " : " to ") + shown(hi);
  // CLI11 takes an empty string from a validator as a pass and anything else as the error message.
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        if (decimal_real(value)) {
          // A number too large for a double, such as 1e999, comes back as infinity and fails the
          // upper limit.
          const double v = std::strtod(value.c_str(), nullptr);
          if ((lo_open ? v > lo : v >= lo) && v <= hi) return {};
        }
        return expected + ", got '" + value + "'";
      },
      "NUMBER");
}

// A whole decimal number within [lo, hi]. Leading zeros are dropped so "010" is ten, not eight.
CLI::Validator whole_in(const char* what, uint64_t lo, uint64_t hi) {
  const std::string expected =
      std::string("expects ") + what + ", a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [=](std::string& value) -> std::string {
        // Twenty digits is the length of the largest 64-bit value. Leading zeros count towards
        // that length, and signs and spaces are refused.
        const bool digits =
            !value.empty() && value.size() <= 20 && value.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
          // strtoull sets errno on overflow but never clears it, so it is zeroed first. This
          // catches twenty-digit values past 64 bits, such as 99999999999999999999.
          errno = 0;
          const unsigned long long v = std::strtoull(value.c_str(), nullptr, 10);
          if (errno == 0 && v >= lo && v <= hi) {
            // The rewritten text reaches the option only when the validator is attached with
            // transform(); check() would discard the change and CLI11 would read the original.
            value = std::to_string(v);
            return {};
          }
        }
        return expected + ", got '" + value + "'";
      },
      "N");
}

// A value that looks like an option is almost always a forgotten value ("--log --seed 3").
CLI::Validator not_an_option(const char* what) {
  return CLI::Validator(
      [what](std::string& value) -> std::string {
        // A lone "-" passes, since --log and --stats use it for standard output. A file whose name
        // does begin with a dash can be given as "./-name".
        if (value.size() > 1 && value[0] == '-') return std::string("expects ") + what + ", got the option '" + value + "'";
        return {};
      },
      "");
}
// Used by both the parser and its error message, so the two state the same limits.
constexpr int kMinView = 16, kMaxView = 16384;

// Only checks the text; the sizes read here are thrown away, and parse_options reads them again
// once parsing has succeeded.
CLI::Validator view_size() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        int w = 0, h = 0;
        if (!parse_view_size(value, w, h))
          return "expects WIDTHxHEIGHT in pixels (each " + std::to_string(kMinView) + " to " + std::to_string(kMaxView) +
                 "), got '" + value + "'";
        return {};
      },
      "WxH");
}
}  // namespace

// Splits at the first "x" and needs a whole number on each side: "1280x720" gives 1280 and 720,
// while "12x34x56" fails because "34x56" is not all digits. The outputs are written only when both
// sides pass, so a failure leaves the caller's values alone.
bool parse_view_size(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const auto whole = [](const std::string& part, int& out) {
    // Six digits at most keeps stoi from overflowing. An empty part, on which stoi would throw, is
    // already ruled out by the test on the position of the "x".
    if (part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(part);
    return out >= kMinView && out <= kMaxView;
  };
  int w = 0, h = 0;
  if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

// Fields whose option is absent keep the values they came with, so the caller's defaults stand.
// When 2 is returned, some fields may already hold parsed values.
int parse_options(int argc, const char* const* argv, Options& o, std::ostream& std_out, std::ostream& err) {
  const auto data = engine::Paths::data_dir();
  const auto settings = engine::Paths::settings_file();
  CLI::App cli{"Zonefall: a horizontally scrolling shoot-'em-up in seven zones.", "zonefall"};
  cli.footer("Player files:\n  progress and scores   " + data.path.string() + "  (or --data-dir)\n" +
             "  settings              " + settings.path.string() + "  (or --config-dir)\n");
  cli.set_version_flag("--version", std::string("zonefall ") + ZONEFALL_VERSION);
  // The build writes the manual page, zonefall.6, from this table (a hidden option).
  bool manual = false;
  // The empty group hides the flag from --help, and manual_page skips it by the same mark.
  cli.add_flag("--help-man", manual, "Print the manual page (roff) and stop")->group("");

  cli.add_flag("--headless", o.headless, "No window and no sound, a fixed frame step, as fast as the CPU allows");
  auto* seconds = cli.add_option("--seconds", o.seconds, "Stop after S game seconds (at most 1000000)")
                      ->check(real_in("seconds", 0.0, kMostSeconds, true));
  // transform() and not check(), because whole_in rewrites the value; the other whole-number
  // options do the same.
  auto* frames = cli.add_option("--frames", o.frames, "Stop after N frames (at most 100000000)")
                     ->transform(whole_in("a number of frames", 1, static_cast<uint64_t>(kMostFrames)));
  // CLI11 applies an exclusion in both directions, so one call covers either order on the command
  // line.
  seconds->excludes(frames);
  cli.add_option("--seed", o.seed, "Random seed (same seed, inputs and binary: the same run)")
      ->transform(whole_in("a seed", 0, std::numeric_limits<uint64_t>::max()));
  cli.add_option("--step", o.step, "Headless frame step in seconds (default 1/60)")
      ->check(real_in("seconds", 1e-4, 0.1, false));
  cli.add_option("--log", o.log, "Write the debug log to FILE, or to standard output with -")
      ->check(not_an_option("a file name or -"));
  cli.add_option("--data-dir", o.data_dir, "Where progress and scores are kept")->check(not_an_option("a folder"));
  cli.add_option("--config-dir", o.config_dir, "Where settings.toml is kept")->check(not_an_option("a folder"));
  auto* scene = cli.add_option("--scene", o.scene, "Start in this scene instead of the first one");
  // The option pointers are kept because the rules further down refer to them, so an option has to
  // be declared before the first rule that names it.
  auto* demo = cli.add_flag("--demo", o.demo, "Show the demo scene: models, particles, UI, a GUI dialog and the joystick")
      ->excludes(scene);
  // Kept as text until parsing is over, so the width and height in `o` stay at their defaults when
  // --view is not given.
  std::string view;
  cli.add_option("--view", view,
                 "View size in pixels, WIDTHxHEIGHT (default 1280x720): headless, of the view and its screenshots; "
                 "in the window, its starting size")
      ->check(view_size());
  cli.add_option("--content", o.content_dir, "Content folder (default: $ZONEFALL_CONTENT, else found next to the program)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--trace", o.trace, "Also log: spawns (every template instantiated)")
      ->check(CLI::IsMember({"spawns"}));
  // --zone, --demo and --scene all decide o.scene, so no two of them may be given together.
  CLI::Option* zone = cli.add_option("--zone", o.zone, "Start the game scene at zone N (1 to 7), skipping the menu")
                          ->transform(whole_in("a zone", 1, 7))
                          ->excludes(scene)
                          ->excludes(demo);
  // needs() makes --phase without --zone an error instead of a value that is silently ignored.
  cli.add_option("--phase", o.phase, "Start the zone at phase N (1 to 4); the phases before it are skipped")
      ->transform(whole_in("a phase", 1, 4))
      ->needs(zone);
  cli.add_option("--pilot", o.pilot, "Who flies the ship: idle (nobody) or auto (a simple autopilot)")
      ->check(CLI::IsMember({"idle", "auto"}));
  cli.add_flag("--invincible", o.invincible, "The ship ignores hits (a test aid)");
  // Two local flags, so that o.fullscreen is written only when one of them was given and is
  // otherwise left as it came.
  bool fullscreen_flag = false, windowed_flag = false;
  CLI::Option* full = cli.add_flag("--fullscreen", fullscreen_flag, "Start in fullscreen (kept as the settings' choice)");
  cli.add_flag("--windowed", windowed_flag, "Start in a window (kept as the settings' choice)")->excludes(full);
  cli.add_option("--ads", o.ads, "Advertising provider: house (our own cards), off (none) or fail (every load fails)")
      ->check(CLI::IsMember({"house", "off", "fail"}));
  auto* shot = cli.add_option("--screenshot", o.screenshot,
                              "Save the frame at --at S seconds of the run to this PNG and stop (go on with --seconds or "
                              "--frames): headless the view, in the window what the window shows, at its size")
                   ->check(not_an_option("a file name"));
  auto* at =
      cli.add_option(
             "--at", o.screenshot_at,
             "Run time of the screenshot, counted as --seconds counts (a frame held by a dialog counts its step)")
          ->check(real_in("seconds", 0.0, kMostSeconds, false));
  cli.add_option("--stats", o.stats,
                 "At exit, write a frame report to FILE, or to standard output with -: frames, wall seconds, mean "
                 "and slowest-second frames a second, the slowest frame, working time per frame, the renderer and "
                 "the time to the first frame")
      ->check(not_an_option("a file name or -"));
  cli.add_flag("--check-content", o.check_content,
               "Load all content as a run does, print each zone's phases, the spawners its timeline calls with "
               "their templates, its tiles, boss and what it lacks, and stop: status 0 when every zone with "
               "waves is complete, 1 when one lacks something, 2 when the content does not load")
      ->excludes(scene)
      ->excludes(demo);
  // Each needs the other, so giving either one alone is refused.
  at->needs(shot);
  shot->needs(at);
  auto* record = cli.add_option("--record", o.record,
                                "Also write this run's replay to FILE: its seed, options and content, every input "
                                "frame by frame and the state's hashes every game second (every run also keeps "
                                "the last few in the data folder's replays/)")
                     ->check(not_an_option("a file name"));
  auto* replay = cli.add_option("--replay", o.replay,
                                "Play a replay back, in the window (Space or P pauses, F or Tab held runs four "
                                "times as fast, Escape or Q quits) or with --headless; it brings its own seed, zone "
                                "and options")
                     ->check(not_an_option("a file name"));
  auto* verify = cli.add_option("--verify", o.verify,
                                "Play a replay headless and check the state every game second: status 0 when every "
                                "hash matches, 1 at the first that does not (its game time and the parts that "
                                "differ), 2 for a file that cannot be played")
                     ->check(not_an_option("a file name"));
  // Both options get the same exclusions: "--replay run --zone 3" is refused, and so is --verify
  // with --seed. --headless is in neither list because it may go with --replay.
  for (CLI::Option* from_file : {replay, verify}) {
    // A replay's run is fixed by its file.
    for (CLI::Option* fixed : {seconds, frames, zone, scene, demo, record})
      from_file->excludes(fixed);
    // get_option throws for a name it does not know, so these options have to be declared above
    // this loop and renamed here along with the table.
    for (const char* name :
         {"--seed", "--step", "--phase", "--pilot", "--invincible", "--ads", "--view", "--check-content"})
      from_file->excludes(cli.get_option(name));
  }
  // The loop pairs each of the two with other options only, so their exclusion of one another is
  // stated here.
  replay->excludes(verify);
  // For screenshots and tests of the menu's demo, which otherwise waits 20 s.
  cli.add_option("--attract-after", o.attract_after, "Seconds of no input on the menu before its demo plays (0: never)")
      ->check(real_in("seconds", 0.0, kMostSeconds, false))
      ->group("");

  // CLI11 reports help and version as exceptions derived from ParseError, so their handlers have
  // to come before the general one; otherwise --help would print an error and return 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std_out << cli.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std_out << "zonefall " << ZONEFALL_VERSION << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "zonefall: " << e.what() << "\n" << "Run 'zonefall --help' for the options.\n";
    return 2;
  }
  // Done after parsing, when the flag is known and the table is complete, so the page holds every
  // visible option with its rules.
  if (manual) {
    std_out << manual_page(cli);
    return 0;
  }
  // The validator has already accepted this text, so the parse succeeds and view_given becomes
  // true.
  if (!view.empty()) o.view_given = parse_view_size(view, o.view_width, o.view_height);
  if (fullscreen_flag) o.fullscreen = true;
  if (windowed_flag) o.fullscreen = false;
  // The exclusions above let at most one of --scene, --demo and --zone through, so neither
  // assignment overwrites a scene the player named.
  if (o.demo) o.scene = "Demo";
  // The validator admits only 1 to 7, so a zone that was given is always above zero.
  if (o.zone > 0) o.scene = "snake1";
  // --verify implies --headless, so the player need not give both.
  if (!o.verify.empty()) o.headless = true;
  return -1;
}

}  // namespace app
