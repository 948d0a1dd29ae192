/*
 * Lists the content's scenes and runs one headless for a given time, turning its log into a
 * result. The capture starts before the boot, so boot messages count too. A failed boot returns
 * early with its error text and no entries.
 */
#include "helpers/smoke.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/session.h"

namespace testing_support {
namespace fs = std::filesystem;

std::vector<std::string> content_scene_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(app::find_content_dir("")) / "scenes")) {
    if (entry.path().extension() == ".toml") names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified, so sorting keeps the list the same between runs.
  std::sort(names.begin(), names.end());
  return names;
}

SmokeResult boot_scene(const std::string& scene, double seconds, unsigned seed) {
  // Declared first so that the folder outlives the session using it.
  TempDir data;
  app::Options o;
  o.headless = true;
  o.scene = scene;
  o.seed = seed;
  o.data_dir = data.path();
  o.config_dir = data.path();
  o.seconds = seconds;
  o.log = "/dev/null";
  app::Session session(o);
  engine::LogCapture capture(session.engine().log());
  std::ostringstream err;
  SmokeResult r;
  if (session.boot(err) >= 0) {
    r.boot_error = err.str();
    return r;
  }
  r.booted = true;
  std::ostringstream run_err;
  // booted stays true here, so a failed run shows only in boot_error.
  if (session.run_headless(run_err) != 0) r.boot_error = run_err.str();
  r.entries = capture.entries();
  for (const auto& e : r.entries) {
    if (e.level == engine::LogLevel::info) continue;
    if (r.warnings++ == 0) r.first_problem = engine::Log::format(e);
  }
  return r;
}

}  // namespace testing_support
