// Every input a fuzzer once crashed, hung or leaked on (fuzz/regressions/<target>/), and the seeds
// the fuzzers start from, run through the same targets in the ordinary build: each must return.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/targets.h"
#include "helpers/files.h"

namespace {

namespace fs = std::filesystem;

using testing_support::read_bytes;

TEST(FuzzRegressions, EveryKeptInputAndSeedRunsThroughItsTarget) {
  const fs::path source(ZONEFALL_SOURCE_DIR);
  const struct {
    const char* target;
    const char* seeds;
  } targets[] = {{"templates", "content/templates"},
                 {"scenes", "content/scenes"},
                 {"models", "content/models"},
                 {"sounds", "content/sounds"},
                 {"ui", "content/ui"},
                 {"ads", "content/ads"},
                 {"key_store", "fuzz/seeds/key_store"},
                 {"settings", "fuzz/seeds/settings"},
                 {"replay", "fuzz/seeds/replay"}};
  int inputs = 0;
  for (const auto& t : targets) {
    const zonefall_fuzz::Target run = zonefall_fuzz::target(t.target);
    ASSERT_NE(run, nullptr) << t.target;
    for (const fs::path& dir : {source / t.seeds, source / "fuzz" / "regressions" / t.target}) {
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = read_bytes(entry.path());
        run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
      }
    }
  }
  EXPECT_GT(inputs, 20);
}

}  // namespace
