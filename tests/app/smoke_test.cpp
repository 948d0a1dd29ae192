// Every scene in content boots headless, runs for a while and closes without a warning.

#include <gtest/gtest.h>

#include "helpers/smoke.h"

namespace {

class SceneSmoke : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneSmoke, BootsAndRunsWithoutWarnings) {
  const auto r = testing_support::boot_scene(GetParam(), 20.0);
  ASSERT_TRUE(r.booted) << r.boot_error;
  EXPECT_TRUE(r.boot_error.empty()) << r.boot_error;
  EXPECT_EQ(r.warnings, 0) << r.first_problem;
}

INSTANTIATE_TEST_SUITE_P(Content, SceneSmoke, ::testing::ValuesIn(testing_support::content_scene_names()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
