#pragma once
// A zone as the shipped binary plays it for a seed: headless, with the spawn trace, on a scratch data
// folder, and its log read back as timed lines. The zones' seed tests share it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace testing_support {

struct ZoneRun {
  int status = -1;
  std::string log;  // the log file's bytes
};

// `--zone zone --pilot pilot --seed seed --seconds seconds --trace spawns`; a failed run is a test
// failure naming the command and what it printed.
inline ZoneRun play_zone(int zone, int seed, double seconds, const std::string& pilot = "auto") {
  TempDir dir;
  const std::string log = dir.path() + "/zone.log";
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) +
                          " --headless --zone " + std::to_string(zone) + " --pilot " + pilot +
                          " --trace spawns --seed " + std::to_string(seed) + " --seconds " + std::to_string(seconds) +
                          " --log " + log + " --data-dir " + dir.path() + " --config-dir " + dir.path() + " 2>" +
                          dir.path() + "/stderr.txt";
  ZoneRun run;
  run.status = std::system(cmd.c_str());
  run.log = read_bytes(log);
  if (run.status != 0) ADD_FAILURE() << cmd << "\n" << read_bytes(dir.path() + "/stderr.txt");
  return run;
}

// One "32.000 message" line of the log.
struct LogLine {
  double time;
  std::string message;
};

inline std::vector<LogLine> log_lines(const std::string& log) {
  std::vector<LogLine> out;
  std::istringstream in(log);
  std::string text;
  while (std::getline(in, text)) {
    const size_t space = text.find(' ');
    if (space == std::string::npos) continue;
    out.push_back({std::stod(text.substr(0, space)), text.substr(space + 1)});
  }
  return out;
}

}  // namespace testing_support
