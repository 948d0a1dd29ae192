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
#include <sstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/content.h"
#include "app/fonts.h"
#include "app/replay_files.h"
#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/paths.h"
#include "engine/platform/safe_file.h"
#include "engine/platform/window.h"
#include "game/register.h"
#include "game/state/run_state.h"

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
  engine_.set_service<engine::RunKeeper>(nullptr);
  player_.reset();
  recorder_.reset();
  engine_.set_service<engine::PlayerOptions>(nullptr);
  // The last saves reach the disk before the program ends, and any fault with them the log.
  writer_.flush();
  writer_.deliver();
  engine_.log().clear_sinks();
  if (log_file_ && log_file_ != stdout) std::fclose(log_file_);
  if (!scratch_.empty()) {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
}

namespace {
std::string exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}
const char* pilot_name(game::Launch::Pilot p) {
  switch (p) {
    case game::Launch::Pilot::idle: return "idle";
    case game::Launch::Pilot::autopilot: return "auto";
    default: return "player";
  }
}
// A player's file as it stood when the run began, for the recording; "" for none.
std::string file_bytes(const fs::path& path) {
  const engine::PlayerFileRead r = engine::read_player_file(path, 1u << 20);
  return r.outcome == engine::PlayerFileRead::read ? r.text : std::string();
}
}  // namespace

// The run a replay fixes: its options over the command line's, and a folder of its own holding the
// key store and settings it began with, so it neither reads nor changes the player's.
int Session::open_replay(std::ostream& err) {
  replay_name_ = options_.verify.empty() ? options_.replay : options_.verify;
  // F12's screenshots of a replay go where the player's own do, not into the replay's folder.
  shots_dir_ = options_.data_dir.empty() ? engine::Paths::data_dir().path : fs::path(options_.data_dir);
  std::string why;
  auto file = load_replay(replay_name_, why);
  if (!file) {
    err << "zonefall: " << why << "\n";
    return 2;
  }
  replay_file_ = std::make_unique<engine::ReplayFile>(std::move(*file));
  const engine::ReplayHeader& h = replay_file_->header;
  const auto bad = [&](const char* field) {
    err << "zonefall: " << replay_name_ << ": damaged: its " << field << " field reads '"
        << engine::excerpt(h.get(field)) << "'\n";
    return 2;
  };
  char* end = nullptr;
  options_.seed = std::strtoull(h.get("seed").c_str(), &end, 10);
  if (h.get("seed").empty() || *end) return bad("seed");
  options_.zone = std::atoi(h.get("zone").c_str());
  if (options_.zone < 0 || options_.zone > 7) return bad("zone");
  options_.phase = std::atoi(h.get("phase").c_str());
  if (options_.phase < 0 || options_.phase > 4) return bad("phase");
  options_.pilot = h.get("pilot");
  if (options_.pilot != "player" && options_.pilot != "idle" && options_.pilot != "auto") return bad("pilot");
  options_.invincible = h.get("invincible") == "1";
  options_.ads = h.get("ads");
  if (!options_.ads.empty() && options_.ads != "house" && options_.ads != "off" && options_.ads != "fail")
    return bad("ads");
  options_.step = std::strtod(h.get("step").c_str(), &end);
  if (h.get("step").empty() || *end || !(options_.step > 0 && options_.step <= 0.1)) return bad("step");
  options_.scene = h.get("scene");
  if (options_.scene.empty()) return bad("scene");
  if (!parse_view_size(h.get("view"), options_.view_width, options_.view_height)) return bad("view");
  options_.view_given = true;

  std::error_code ec;
  std::string dir = (fs::temp_directory_path(ec) / "zonefall-replay-XXXXXX").string();
  if (ec || !::mkdtemp(dir.data())) {
    err << "zonefall: cannot make a folder for the replay's files: " << std::strerror(errno) << "\n";
    return 1;
  }
  scratch_ = dir;
  for (const auto& [field, name] : {std::pair{"keys", "keys.txt"}, std::pair{"settings", "settings.toml"}}) {
    if (h.get(field).empty()) continue;
    if (const std::string failed = engine::write_file_atomically(scratch_ / name, h.get(field)); !failed.empty()) {
      err << "zonefall: " << failed << "\n";
      return 1;
    }
  }
  options_.data_dir = options_.config_dir = scratch_.string();
  return -1;
}

// Whether the replay was made by a run this build and this content can play again.
int Session::check_replay_fits(std::ostream& err, const std::string& content) {
  const engine::ReplayHeader& h = replay_file_->header;
  if (h.get("content") != content) {
    err << "zonefall: " << replay_name_ << ": recorded with other content (its content hash " << h.get("content")
        << ", this content's " << content << "; re-record it with scripts/record-replays)\n";
    return 2;
  }
  const std::vector<std::string>& mine = engine_.digest().names();
  if (replay_file_->parts != mine) {
    std::string theirs, ours;
    for (const std::string& p : replay_file_->parts) theirs += (theirs.empty() ? "" : ", ") + p;
    for (const std::string& p : mine) ours += (ours.empty() ? "" : ", ") + p;
    err << "zonefall: " << replay_name_ << ": made by another build (its state parts are " << theirs
        << "; this build's " << ours << ")\n";
    return 2;
  }
  return -1;
}

void Session::note_run_header(const std::string& content, const std::string& scene) {
  engine::ReplayHeader& h = header_;
  h.set("build", std::string("zonefall ") + ZONEFALL_VERSION);
  h.set("content", content);
  h.set("seed", std::to_string(options_.seed));
  h.set("zone", std::to_string(launch_.zone));
  h.set("phase", std::to_string(launch_.phase));
  h.set("pilot", pilot_name(launch_.pilot));
  h.set("invincible", launch_.invincible ? "1" : "0");
  h.set("ads", options_.ads);
  h.set("step", exact(options_.step));
  h.set("scene", scene);
  h.set("view", std::to_string(options_.view_width) + "x" + std::to_string(options_.view_height));
  h.set("headless", options_.headless ? "1" : "0");
}

int Session::boot(std::ostream& err) {
  if (!options_.replay.empty() || !options_.verify.empty()) {
    if (const int code = open_replay(err); code >= 0) return code;
  }
  engine::Log& log = engine_.log();
  if (options_.log.empty()) {
    // The debug log goes where --log says; unasked, the terminal hears only warnings and errors.
    log.add_stream(stderr, engine::LogLevel::warning);
  } else if (options_.log == "-") {
    log_file_ = stdout;
    log.add_stream(stdout);
    log.add_stream(stderr, engine::LogLevel::warning);
  } else {
    log_file_ = std::fopen(options_.log.c_str(), options_.log_append ? "a" : "w");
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
  game::add_state_parts(engine_);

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
  if (!replay_file_) header_.set("settings", file_bytes(settings_file.path));
  settings_.open(settings_file.path, &log);

  const std::string content = find_content_dir(options_.content_dir);
  std::string first_scene = options_.scene;
  presentation_ = std::make_unique<engine::Presentation>(engine_);
  if (options_.headless) {
    // A headless run is seldom drawn (a screenshot, a test's picture): its models' triangles are
    // made when a first picture is.
    presentation_->models().defer_geometry(true);
    if (!load_content(engine_, *presentation_, content, first_scene, err, &stats_)) return 2;
  } else {
    // The window and its GL context (a software one takes a few tenths of a second) are made here
    // while the content loads on another thread: the two touch nothing in common, and the loading
    // thread is done with the engine before this one goes on.
    std::ostringstream why;
    std::future<bool> loading = std::async(std::launch::async, [this, &content, &first_scene, &why] {
      return load_content(engine_, *presentation_, content, first_scene, why, &stats_);
    });
    // A window handed on from an earlier run in this process (the menu's demo) is used instead.
    if (!adopted_) open_window();
    if (!loading.get()) {
      err << why.str();
      return 2;
    }
  }
  const engine::SceneSpec* scene = engine_.templates().find_scene(first_scene);
  const std::string content_id = hash_text(content_hash(content, options_.zone));
  if (replay_file_) {
    if (const int code = check_replay_fits(err, content_id); code >= 0) return code;
  }

  // The player's keys. A damaged file has already been set aside and logged by the store.
  engine::Paths::Location data{options_.data_dir, {}};
  if (data.path.empty()) data = engine::Paths::data_dir();
  if (!data.note.empty()) log.warning(data.note);
  store_.set_writer(&writer_);
  if (!replay_file_) header_.set("keys", file_bytes(data.path / engine::KeyStore::file_name));
  store_.open(data.path, &log);
  engine_.set_store(&store_);
  data_dir_ = data.path;
  if (shots_dir_.empty()) shots_dir_ = data_dir_;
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
  else if (options_.pilot == "player") launch_.pilot = game::Launch::Pilot::player;  // a replay's
  else if (options_.pilot == "idle" || options_.headless) launch_.pilot = game::Launch::Pilot::idle;
  note_run_header(content_id, first_scene);
  engine_.set_service<game::Launch>(&launch_);
  engine_.set_service<engine::RunKeeper>(this);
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
  // Without a screenshot nothing of the run is ever drawn.
  engine_.set_drawn(!options_.screenshot.empty());
  stats_.set_renderer("none (headless)");
  start_replay();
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
  const bool adopted = adopted_ != nullptr;
  if (adopted) {
    presentation_->start_window(std::move(adopted_), shots_dir_);
  } else {
    if (!window_ && window_error_.empty()) open_window();
    if (!window_) {
      err << "zonefall: no window: " << window_error_ << "\n";
      return 1;
    }
    presentation_->start_window(std::move(window_), window_seconds_, shots_dir_);
  }
  if (player_options_ && !adopted) {
    if (options_.fullscreen) {
      engine::PlayerChoices c = player_options_->choices();
      c.fullscreen = *options_.fullscreen;
      player_options_->choose(c);
    }
    player_options_->apply_window();
  }
  if (const std::string icon = adopted ? std::string() : find_window_icon(); !icon.empty()) {
    if (!presentation_->window()->set_icon(icon, why)) engine_.log().warning(why);
  }
  for (const auto& step : presentation_->start_up_steps()) stats_.add_start_up(step.name, step.seconds);
  stats_.set_renderer(presentation_->window()->renderer_name());
  start_replay();
  const int code = run_loop(err, true);
  // The window comes back at the size and in the mode the player leaves it in.
  if (player_options_ && !options_.attract && !replay_file_) player_options_->remember_window();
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
  const double cpu_start = process_cpu_seconds();
  double last = loop_start;
  while (!stop_reached()) {
    if (player_ && w && !replay_controls()) break;
    // The menu left alone: its demo plays (in the window, and not while a screenshot is waited for).
    if (w && recorder_ && options_.attract_after > 0 && engine_.scene_name() == "Menus" &&
        recorder_->quiet_seconds() >= options_.attract_after) {
      run_seconds_ = t.time() + still_seconds_;
      return kAttract;
    }
    if (player_ && !player_->next()) break;
    const double frame_start = wall_seconds();
    const double real = player_ ? player_->delta() : window ? frame_start - last : options_.step;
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
    if (!end_frame(err)) return 1;
    const double work = wall_seconds() - frame_start;
    if (w) p.render_scale().add_frame(work, frame_interval);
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
  if (report && cpu_start >= 0) stats_.set_cpu_seconds(process_cpu_seconds() - cpu_start);
  if (w) {
    const engine::RenderScale& rs = p.render_scale();
    char shown[96];
    if (rs.automatic())
      std::snprintf(shown, sizeof shown, "auto, %.2f at the end after %d change%s", static_cast<double>(p.drawn_scale()),
                    rs.changes(), rs.changes() == 1 ? "" : "s");
    else
      std::snprintf(shown, sizeof shown, "%.2f, fixed", static_cast<double>(rs.scale()));
    stats_.set_render_scale(shown);
  }
  if (want_shot && !shot_taken) {
    err << "zonefall: the run ended before --at " << *options_.screenshot_at << "\n";
    return 1;
  }
  if (player_ && !options_.verify.empty()) {
    std::cout << replay_name_ << ": every state check matches: " << player_->checks_passed() << " checks over "
              << player_->frame() << " frames, to " << t.time() << " s\n";
  }
  return 0;
}

void Session::start_replay() {
  engine::Input* input = engine_.service<engine::Input>();
  if (!input || recorder_ || player_) return;
  engine::Window* w = presentation_->window();
  if (replay_file_) {
    player_ = std::make_unique<engine::ReplayPlayer>(*replay_file_, engine_, *input);
    presentation_->feed_input = [this](engine::Input& in) { player_->feed_poll(in); };
    // The player's keys and the window's focus are the playback's, not the game's.
    if (w) {
      presentation_->window_events = &controls_;
      w->on_focus_changed = nullptr;
    }
    return;
  }
  header_.set("screen", engine::screen_to_text(input->screen()));
  recorder_ = std::make_unique<engine::Recorder>(engine_, *input);
  if (w) {
    auto heard = w->on_focus_changed;
    w->on_focus_changed = [this, heard](bool focused) {
      if (recorder_) recorder_->focus(focused);
      if (heard) heard(focused);
    };
  }
}

bool Session::end_frame(std::ostream& err) {
  if (recorder_) recorder_->end_frame();
  if (!player_) return true;
  const auto m = player_->check();
  if (!m) return true;
  std::string parts;
  for (const std::string& p : m->parts) parts += (parts.empty() ? "" : ", ") + p;
  char when[160];
  std::snprintf(when, sizeof when, "at %.3f s (frame %lld; the recording was at %.3f s)", m->time,
                static_cast<long long>(m->frame), m->recorded_time);
  const std::string line = replay_name_ + ": the run differs from its recording " + when + ": " + parts;
  if (!options_.verify.empty()) {
    err << "zonefall: " << line << "\n";
    return false;
  }
  if (!replay_warned_) engine_.log().warning(line + " (playing on)");
  replay_warned_ = true;
  return true;
}

// The window replay's own keys: Space or P pauses, F or Tab held runs four frames to one, Escape
// or Q ends it. False to stop.
bool Session::replay_controls() {
  engine::Window* w = presentation_->window();
  const auto pressed = [&](engine::Key a, engine::Key b) { return controls_.key_down(a) || controls_.key_down(b); };
  if (options_.attract) {
    // The menu's demo: any key, button, stick, click or touch ends it.
    presentation_->caption = "DEMO";
    bool touched = controls_.joystick().held;
    for (const engine::Touch& t : controls_.touches()) touched = touched || t.phase == engine::TouchPhase::began;
    return !touched && controls_.pressed_binding_name().empty();
  }
  for (;;) {
    if (pressed(SDL_SCANCODE_ESCAPE, SDL_SCANCODE_Q)) return false;
    // Pausing runs one frame more, so the picture left standing says so.
    const bool pausing = pressed(SDL_SCANCODE_SPACE, SDL_SCANCODE_P) && !replay_paused_;
    if (pressed(SDL_SCANCODE_SPACE, SDL_SCANCODE_P)) replay_paused_ = !replay_paused_;
    const bool fast = controls_.key_held(SDL_SCANCODE_F) || controls_.key_held(SDL_SCANCODE_TAB);
    replay_speed_ = fast && !replay_paused_ ? 4 : 1;
    presentation_->caption = replay_paused_ ? "REPLAY  PAUSED" : fast ? "REPLAY  x4" : "";
    if (!replay_paused_ || pausing) break;
    // Paused: only the keys are heard, and the window keeps its picture.
    controls_.begin_frame();
    if (!w->poll(&controls_)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  // Fast: three frames more before the one the loop runs, each drawn, none paced.
  for (int i = 1; i < replay_speed_; ++i) {
    if (!player_->next()) return false;
    engine_.frame(player_->delta());
    writer_.deliver();
    ++frames_run_;
    if (!end_frame(std::cerr)) return false;
  }
  return true;
}

std::string Session::recording() {
  if (!recorder_) return {};
  return recorder_->finish(header_);
}

bool Session::finish_recording(std::ostream& err, bool for_demo) {
  if (!recorder_) return true;
  const std::string bytes = recording();
  bool ok = true;
  if (!options_.record.empty()) {
    if (const std::string why = engine::write_file_atomically(options_.record, bytes); !why.empty()) {
      err << "zonefall: cannot write the replay: " << why << "\n";
      ok = false;
    }
  }
  // A headless run on the player's own folder is a build or a script (the icon, a benchmark): it
  // leaves the player's last runs alone.
  if (!data_dir_.empty() && (!options_.headless || !options_.data_dir.empty()) &&
      !(for_demo && !recorder_->heard_input())) {
    std::string written;
    if (const std::string why = keep_last_run(data_dir_, bytes, written); !why.empty())
      engine_.log().warning("the last run's replay was not kept: " + why);
  }
  recorder_.reset();
  return ok;
}

std::string Session::keep_run() {
  // A replay being played keeps nothing: it is a kept run already.
  if (!recorder_ || data_dir_.empty()) return {};
  std::string why;
  const fs::path kept = app::keep_run(data_dir_, recorder_->finish(header_, false), why);
  if (kept.empty()) {
    engine_.log().warning("the run's replay was not kept: " + why);
    return {};
  }
  // Not in the debug log: the log is the game's, and the replay of this run keeps nothing.
  return kept.string();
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
  // The window passes from the menu to its demo and back, so the player sees one window.
  std::unique_ptr<engine::Window> window;
  for (int demos = 0;; ++demos) {
    int code = 0;
    {
      Session session(options);
      if (demos == 0) session.note_start_up("to main", at_main);
      // Before boot, which otherwise opens a window of its own while the content loads.
      if (window) session.adopt_window(std::move(window));
      if (const int status = session.boot(std::cerr); status >= 0) return status;
      code = session.options().headless ? session.run_headless(std::cerr) : session.run_window(std::cerr);
      if (!session.finish_recording(std::cerr, code == Session::kAttract) && code == 0) code = 1;
      if (code != Session::kAttract) {
        if (!session.write_stats(std::cerr) && code == 0) return 1;
        return code;
      }
      window = session.presentation().take_window();
      // A screenshot still to come is the demo's to take.
      if (options.screenshot_at) options.screenshot_at = std::max(0.0, *options.screenshot_at - session.run_seconds());
    }
    // The demo: the shipped replays in turn, each a run of its own, and the run state the menu had
    // back afterwards.
    const game::RunState menu_state = game::run_state;
    Options demo;
    demo.attract = true;
    demo.content_dir = options.content_dir;
    demo.screenshot = options.screenshot;
    demo.screenshot_at = options.screenshot_at;
    demo.replay = (fs::path(find_content_dir(options.content_dir)) / "replays" /
                   ("zone" + std::to_string(demos % 7 + 1) + ".replay"))
                      .string();
    {
      Session session(demo);
      std::ostringstream why;
      session.adopt_window(std::move(window));
      if (session.boot(why) >= 0) {
        // No demo to show (its replay is missing or another content's): the menu stays, in its window.
        std::cerr << "zonefall: the menu's demo: " << why.str();
        options.attract_after = 0;
        window = session.give_back_window();
      } else {
        const int shot = session.run_window(std::cerr);
        const bool open = session.presentation().window_open();
        window = session.presentation().take_window();
        if (!open) return 0;  // closed during the demo
        if (!demo.screenshot.empty()) return shot;
      }
    }
    game::run_state = menu_state;
    options.scene = "Menus";
    options.zone = 0;
    options.log_append = true;
    options.screenshot.clear();  // a shot waited for was the demo's, or the menu's before it
  }
}

}  // namespace app
