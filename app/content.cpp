#include "app/content.h"

#include <toml++/toml.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

#include "app/frame_stats.h"
#include "app/session.h"
#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/presentation.h"
#include "game/levels/content_check.h"
#include "game/register.h"

namespace app {
namespace fs = std::filesystem;

namespace {
// The standard clock rather than SDL's: the window loads its content on a thread of its own while
// SDL starts on the main one, and SDL's clock starts itself, unguarded, on first use.
double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int kZones = 7;

// An engine with the game's behaviours and a content folder loaded, nothing started.
struct LoadedContent {
  engine::Engine engine;
  std::unique_ptr<engine::Presentation> presentation;
  bool loaded = false;

  bool load(const std::string& dir, std::ostream& err) {
    engine::register_engine_behaviours(engine.registry());
    game::register_behaviours(engine.registry());
    presentation = std::make_unique<engine::Presentation>(engine);
    std::string first_scene;
    loaded = load_content(engine, *presentation, dir, first_scene, err);
    return loaded;
  }
};
}  // namespace

bool load_content(engine::Engine& engine, engine::Presentation& presentation, const std::string& dir,
                  std::string& first_scene, std::ostream& err, FrameStats* stats) {
  try {
    // Models, sprites, skins and sounds first: templates that name one that does not exist fail.
    double mark = wall_seconds();
    presentation.load_assets(dir);
    if (stats) stats->add_start_up("assets", wall_seconds() - mark);
    mark = wall_seconds();
    engine.templates().load_content(dir, engine.registry());
    if (stats) stats->add_start_up("templates", wall_seconds() - mark);
    // boot.toml is read whichever scene is asked for: content without it is incomplete even when
    // --zone or --scene names the first scene.
    const fs::path boot_file = fs::path(dir) / "boot.toml";
    const engine::ContentFile boot_text = engine::read_content_file(boot_file, boot_file.string());
    toml::table boot = toml::parse(boot_text.text, boot_file.string());
    const std::string boot_scene = boot["first_scene"].value_or(std::string());
    if (boot_scene.empty()) {
      err << "zonefall: " << boot_file.string() << ": first_scene is missing\n";
      return false;
    }
    if (first_scene.empty()) first_scene = boot_scene;
  } catch (const engine::ContentError& e) {
    err << "zonefall: " << e.what() << "\n";
    return false;
  } catch (const toml::parse_error& e) {
    err << "zonefall: " << *e.source().path << ":" << e.source().begin.line << ":" << e.source().begin.column
        << ": " << e.description() << "\n";
    return false;
  }
  if (!engine.templates().find_scene(first_scene)) {
    err << "zonefall: no scene \"" << first_scene << "\" in " << dir << "/scenes\n";
    return false;
  }
  return true;
}

int check_content(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string dir = find_content_dir(options.content_dir);
  LoadedContent content;
  // The loaders' own warnings (a sound that could not be made) go to the error stream.
  content.engine.log().add_stream(stderr, engine::LogLevel::warning);
  if (!content.load(dir, err)) {
    err << "zonefall: the content in " << dir << " does not load\n";
    return 2;
  }
  out << "content " << dir << ": loads\n";
  int incomplete = 0, without_waves = 0;
  for (int zone = 1; zone <= kZones; ++zone) {
    const game::ZoneReport report = game::check_zone(content.engine, zone);
    game::print_zone(out, report);
    if (!report.found)
      ++incomplete;
    else if (!report.has_waves)
      ++without_waves;
    else if (!report.complete())
      ++incomplete;
  }
  out << kZones - incomplete - without_waves << " of " << kZones << " zones complete";
  if (without_waves) out << ", " << without_waves << " with no waves yet";
  if (incomplete) out << ", " << incomplete << " with problems";
  out << "\n";
  if (incomplete) {
    err << "zonefall: " << incomplete << (incomplete == 1 ? " zone is" : " zones are")
        << " incomplete: see the report on standard output\n";
    return 1;
  }
  return 0;
}

std::vector<std::string> zone_problems(int zone) {
  static std::string error;
  static const std::unique_ptr<LoadedContent> content = [] {
    auto c = std::make_unique<LoadedContent>();
    std::ostringstream why;
    if (!c->load(find_content_dir(""), why)) error = why.str();
    return c;
  }();
  if (!content->loaded) return {error};
  return game::check_zone(content->engine, zone).problems;
}

}  // namespace app
