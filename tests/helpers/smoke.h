#pragma once
// Boots a scene the way the program does (game behaviours, real content, a throwaway key store),
// runs it headless for some game seconds and hands back everything it logged.

#include <string>
#include <vector>

#include "engine/core/log.h"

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

// A fresh, empty folder under the system's temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing_support
