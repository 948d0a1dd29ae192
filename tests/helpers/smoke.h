#pragma once
// Boots a scene the way the program does (game behaviours, real content, a throwaway key store),
// runs it headless for some game seconds and hands back everything it logged.

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "helpers/temp_dir.h"

namespace testing_support {

struct SmokeResult {
  bool booted = false;
  std::string boot_error;
  std::vector<engine::LogEntry> entries;
  int warnings = 0;  // warnings and errors
  std::string first_problem;
};

SmokeResult boot_scene(const std::string& scene, double seconds, unsigned seed = 1);
std::vector<std::string> content_scene_names();

}  // namespace testing_support
