#include "app/session.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/content.h"
#include "app/fonts.h"
#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/paths.h"
#include "engine/platform/window.h"
#include "game/register.h"

namespace app {
namespace fs = std::filesystem;

std::string find_content_dir(const std::string& given) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv("ZONEFALL_CONTENT"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path& candidate : {exe.parent_path() / "content", exe.parent_path() / "../share/zonefall/content"}) {
      if (fs::is_directory(candidate / "templates", ec)) return candidate.lexically_normal().string();
    }
  }
  return ZONEFALL_CONTENT_DIR;
}

std::string find_window_icon() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path icon = "icons/hicolor/128x128/apps/zonefall.png";
  for (const fs::path& candidate : {exe.parent_path() / icon, exe.parent_path() / "../share" / icon}) {
    if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
  }
  return {};
}

namespace {
double wall_seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
  engine_.set_service<engine::PlayerOptions>(nullptr);
  // The last saves reach the disk before the program ends, and any fault with them the log.
  writer_.flush();
  writer_.deliver();
  engine_.log().clear_sinks();
  if (log_file_ && log_file_ != stdout) std::fclose(log_file_);
}

int Session::boot(std::ostream& err) {
  engine::Log& log = engine_.log();
  if (options_.log.empty()) {
    // The debug log goes where --log says; unasked, the terminal hears only warnings and errors.
    log.add_stream(stderr, engine::LogLevel::warning);
  } else if (options_.log == "-") {
    log_file_ = stdout;
    log.add_stream(stdout);
    log.add_stream(stderr, engine::LogLevel::warning);
  } else {
    log_file_ = std::fopen(options_.log.c_str(), "w");
    if (!log_file_) {
      err << "zonefall: cannot write the log file " << options_.log << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    log.add_stream(log_file_);
    log.add_stream(stderr, engine::LogLevel::warning);
  }

  engine_.random().reseed(options_.seed);
  engine_.visual_random().reseed(options_.seed ^ 0x9e3779b97f4a7c15ull);
  engine::register_engine_behaviours(engine_.registry());
  game::register_behaviours(engine_.registry());

  // The UI's fonts, wherever text is drawn (headless, only in the frame a screenshot keeps). Asking
  // fontconfig takes a hundredth of a second or two, spent while the content loads.
  std::future<FontFiles> fonts;
  if (!options_.headless || !options_.screenshot.empty())
    fonts = std::async(std::launch::async, [] { return find_fonts(); });

  // A broken settings file has been set aside and logged; defaults stand in for it. Read first: the
  // window's size is in it.
  engine::Paths::Location settings_file = engine::Paths::settings_file();
  if (!options_.config_dir.empty()) settings_file = {fs::path(options_.config_dir) / "settings.toml", {}};
  if (!settings_file.note.empty()) log.warning(settings_file.note);
  // Saves leave the frame: the disk's fsyncs happen on the writer's thread.
  settings_.set_writer(&writer_);
  settings_.open(settings_file.path, &log);

  const std::string content = find_content_dir(options_.content_dir);
  std::string first_scene = options_.scene;
  presentation_ = std::make_unique<engine::Presentation>(engine_);
  if (options_.headless) {
    if (!load_content(engine_, *presentation_, content, first_scene, err, &stats_)) return 2;
  } else {
    // The window and its GL context (a software one takes a few tenths of a second) are made here
    // while the content loads on another thread: the two touch nothing in common, and the loading
    // thread is done with the engine before this one goes on.
    std::ostringstream why;
    std::future<bool> loading = std::async(std::launch::async, [this, &content, &first_scene, &why] {
      return load_content(engine_, *presentation_, content, first_scene, why, &stats_);
    });
    open_window();
    if (!loading.get()) {
      err << why.str();
      return 2;
    }
  }
  const engine::SceneSpec* scene = engine_.templates().find_scene(first_scene);

  // The player's keys. A damaged file has already been set aside and logged by the store.
  engine::Paths::Location data{options_.data_dir, {}};
  if (data.path.empty()) data = engine::Paths::data_dir();
  if (!data.note.empty()) log.warning(data.note);
  store_.set_writer(&writer_);
  store_.open(data.path, &log);
  engine_.set_store(&store_);
  data_dir_ = data.path;
  // Headless, nothing is heard: no sound is synthesised, each plays by its length alone.
  presentation_->attach(&settings_, !options_.headless);
  // The player's own choices (volumes, window, touch buttons, bindings), on the engine for the
  // options screen.
  player_options_ = std::make_unique<engine::PlayerOptions>(settings_, *presentation_, log);
  engine_.set_service<engine::PlayerOptions>(player_options_.get());
  // The advertising provider: the command line's choice, else the settings'.
  presentation_->set_up_ads(&settings_, options_.ads);
  if (fonts.valid()) {
    const FontFiles found = fonts.get();
    if (!found.missing.empty()) log.warning(found.missing);
    presentation_->set_fonts(found.regular, found.bold);
  }

  launch_.zone = options_.zone;
  launch_.phase = options_.phase;
  launch_.invincible = options_.invincible;
  if (options_.pilot == "auto") launch_.pilot = game::Launch::Pilot::autopilot;
  else if (options_.pilot == "idle" || options_.headless) launch_.pilot = game::Launch::Pilot::idle;
  engine_.set_service<game::Launch>(&launch_);
  // Straight into a zone: the store is left as the menu would leave it when that zone starts.
  if (launch_.zone > 0) game::begin_play_at_zone(store_, launch_.zone);

  for (const std::string& what : options_.trace) {
    if (what == "spawns") {
      engine_.on_spawn = [this](const engine::GameObject& o, const engine::Template& t) {
        const engine::vec3 p = o.position();
        const std::string& tag = o.tag().name();
        char line[512];
        std::snprintf(line, sizeof line, "spawn %s %.3f %.3f %.3f %s", t.name.c_str(), static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z), tag.empty() ? "-" : tag.c_str());
        engine_.log().info(line);
      };
    }
  }
  const double mark = wall_seconds();
  engine_.build_scene(*scene);
  stats_.add_start_up("scene", wall_seconds() - mark);
  return -1;
}

bool Session::stop_reached() const {
  if (engine_.quit_requested()) return true;
  if (options_.frames && frames_run_ >= *options_.frames) return true;
  if (options_.seconds &&
      engine_.time().time() + still_seconds_ + engine::Scheduler::kEpsilon >= *options_.seconds)
    return true;
  return false;
}

int Session::run_headless(std::ostream& err) {
  presentation_->start_headless(engine::Screen::fit(options_.view_width, options_.view_height));
  stats_.set_renderer("none (headless)");
  return run_loop(err, false);
}

void Session::open_window() {
  // The size the player left the window at, unless --view says otherwise.
  int width = options_.view_width, height = options_.view_height;
  if (!options_.view_given) {
    width = static_cast<int>(std::clamp<int64_t>(settings_.get_int("window.width", width), 320, 16384));
    height = static_cast<int>(std::clamp<int64_t>(settings_.get_int("window.height", height), 180, 16384));
  }
  const double mark = wall_seconds();
  window_ = engine::Window::open("Zonefall", width, height, window_error_);
  window_seconds_ = wall_seconds() - mark;
}

int Session::run_window(std::ostream& err) {
  std::string why;
  if (!window_ && window_error_.empty()) open_window();
  if (!window_) {
    err << "zonefall: no window: " << window_error_ << "\n";
    return 1;
  }
  presentation_->start_window(std::move(window_), window_seconds_, data_dir_);
  if (player_options_) {
    if (options_.fullscreen) {
      engine::PlayerChoices c = player_options_->choices();
      c.fullscreen = *options_.fullscreen;
      player_options_->choose(c);
    }
    player_options_->apply_window();
  }
  if (const std::string icon = find_window_icon(); !icon.empty()) {
    if (!presentation_->window()->set_icon(icon, why)) engine_.log().warning(why);
  }
  for (const auto& step : presentation_->start_up_steps()) stats_.add_start_up(step.name, step.seconds);
  stats_.set_renderer(presentation_->window()->renderer_name());
  const int code = run_loop(err, true);
  // The window comes back at the size and in the mode the player leaves it in.
  if (player_options_) player_options_->remember_window();
  return code;
}

int Session::run_loop(std::ostream& err, bool window) {
  engine::Presentation& p = *presentation_;
  const engine::Time& t = engine_.time();
  const bool want_shot = !options_.screenshot.empty();
  bool shot_taken = false;
  // Frames are kept for the report only when one is asked for: a game left running for a night
  // would otherwise hold every frame it ever drew.
  const bool report = !options_.stats.empty();

  // The window asks for vsync; where the display does not pace the loop (no vsync, or one that is
  // not kept, as under a virtual X server) the loop keeps to the display's rate itself, so a desktop
  // does not burn a core drawing frames nobody sees.
  engine::Window* w = window ? p.window() : nullptr;
  const int refresh = w && w->refresh_rate() > 0 ? w->refresh_rate() : 60;
  const double frame_interval = 1.0 / static_cast<double>(refresh);
  bool pacing = w && !w->vsync();
  int fast_frames = 0;   // frames of the current run of 15 that came quicker than vsync would allow
  double next_due = 0;   // when the next paced frame may begin
  stats_.set_pacing(!w ? "none (headless)" : pacing ? std::to_string(refresh) + " fps cap (no vsync)" : "vsync");

  const double loop_start = wall_seconds();
  double last = loop_start;
  while (!stop_reached()) {
    const double frame_start = wall_seconds();
    const double real = window ? frame_start - last : options_.step;
    last = frame_start;
    // The run time the coming frame will have (the first frame is at 0): game time, plus the steps
    // of frames in which the game stood still under a dialog, as --seconds counts them. So --at
    // photographs a dialog nobody answers as well as the play before it.
    const double capped = std::clamp(real, 0.0, engine::Time::kMaxFrameDelta);
    const double scale = t.time_scale() > 0 ? static_cast<double>(t.time_scale()) : 1.0;
    const double next = t.frame_count() == 0 ? 0.0 : t.time() + still_seconds_ + capped * scale;
    const bool take = want_shot && !shot_taken && next + engine::Scheduler::kEpsilon >= *options_.screenshot_at;
    if (take) p.capture_next_frame(options_.screenshot);
    const double before = t.time();
    engine_.frame(real);
    writer_.deliver();
    ++frames_run_;
    const double work = wall_seconds() - frame_start;
    if (frames_run_ == 1) {
      stats_.add_start_up("first frame", work);
      if (w) stats_.add_start_up("its present", w->last_present_seconds());
      stats_.set_first_frame(seconds_since_process_start());
    }

    // Frames in which the game stands still count their time toward --seconds, so the run ends.
    if (t.time() == before && frames_run_ > 1) still_seconds_ += capped;
    if (take) {
      shot_taken = true;
      std::string why;
      if (!p.capture_result(why)) {
        err << "zonefall: " << why << "\n";
        return 1;
      }
      engine_.log().info("screenshot " + options_.screenshot);
      if (!options_.seconds && !options_.frames) {
        if (report) {
          stats_.add(frame_start - loop_start, work, work);
          if (w) stats_.set_last_present(w->last_present_seconds());
        }
        break;
      }
    }

    if (w && !pacing && frames_run_ > 1) {
      // Where vsync is kept, presenting waits for the display, so a frame's work (present included)
      // fills most of its interval once the driver's few queued frames are used up. Judged in runs
      // of 15 frames, all along: the first frames are slow with loading, whatever the display.
      if (work < frame_interval * 0.75) ++fast_frames;
      if ((frames_run_ - 1) % 15 == 0) {
        if (fast_frames >= 12) {
          pacing = true;
          stats_.set_pacing(std::to_string(refresh) + " fps cap (vsync asked for, not kept)");
        }
        fast_frames = 0;
      }
    }
    if (pacing) {
      // Frames are due on a steady beat: a frame that ran late is followed by a shorter wait, so
      // the rate holds on average; one that fell more than a frame behind starts the beat afresh.
      // (A sleep finer than SDL_Delay's whole milliseconds, which would drift the pace.)
      const double now = wall_seconds();
      next_due = next_due == 0 ? frame_start + frame_interval : next_due + frame_interval;
      if (now > next_due + frame_interval) next_due = now;
      if (next_due > now) std::this_thread::sleep_for(std::chrono::duration<double>(next_due - now));
    }
    if (report) {
      stats_.add(frame_start - loop_start, work, window ? wall_seconds() - frame_start : work);
      if (w) stats_.set_last_present(w->last_present_seconds());
    }
  }
  if (want_shot && !shot_taken) {
    err << "zonefall: the run ended before --at " << *options_.screenshot_at << "\n";
    return 1;
  }
  return 0;
}

bool Session::write_stats(std::ostream& err) const {
  if (options_.stats.empty()) return true;
  if (options_.stats == "-") {
    stats_.write(std::cout);
    std::cout.flush();
    return true;
  }
  std::ofstream out(options_.stats);
  if (out) stats_.write(out);
  if (!out) {
    err << "zonefall: cannot write the frame report " << options_.stats << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

int run_program(int argc, const char* const* argv) {
  const double at_main = seconds_since_process_start();
  Options options;
  if (const int code = parse_options(argc, argv, options, std::cout, std::cerr); code >= 0) return code;
  if (options.check_content) return check_content(options, std::cout, std::cerr);
  Session session(std::move(options));
  session.note_start_up("to main", at_main);
  if (const int code = session.boot(std::cerr); code >= 0) return code;
  const int code = session.options().headless ? session.run_headless(std::cerr) : session.run_window(std::cerr);
  if (!session.write_stats(std::cerr) && code == 0) return 1;
  return code;
}

}  // namespace app
