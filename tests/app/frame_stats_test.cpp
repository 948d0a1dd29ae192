// The frame report's figures, from frames of known lengths.

#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/session.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

// Three seconds: 60 frames of 1/60 s, then a second of 20 slow frames (one of them 150 ms with the
// rest sharing what is left), then 60 again.
app::FrameStats three_seconds() {
  app::FrameStats s;
  double t = 0;
  const auto add = [&](int n, double whole, double work) {
    for (int i = 0; i < n; ++i) {
      s.add(t, work, whole);
      t += whole;
    }
  };
  add(60, 1.0 / 60.0, 0.004);
  add(1, 0.150, 0.150);
  add(19, 0.850 / 19.0, 0.030);
  add(60, 1.0 / 60.0, 0.004);
  return s;
}

TEST(FrameStats, FiguresOfARunWithABusySecond) {
  const app::FrameStats s = three_seconds();
  EXPECT_EQ(s.frames(), 140);
  EXPECT_NEAR(s.wall_seconds(), 3.0, 1e-9);
  EXPECT_NEAR(s.mean_fps(), 140.0 / 3.0, 1e-9);
  // The busy second's frames end in it: 20, give or take the one across its edge.
  EXPECT_NEAR(s.slowest_second_fps(), 20.0, 1.0);
  EXPECT_NEAR(s.slowest_second_fps(1), 20.0, 1.0);

  // A slow start-up second, then play at 60: the report can leave the start apart.
  app::FrameStats start;
  double t = 0;
  for (int i = 0; i < 10; ++i, t += 0.1) start.add(t, 0.1, 0.1);
  for (int i = 0; i < 150; ++i, t += 1.0 / 60.0) start.add(t, 0.004, 1.0 / 60.0);
  EXPECT_NEAR(start.slowest_second_fps(), 10.0, 1.0);
  EXPECT_NEAR(start.slowest_second_fps(1), 60.0, 1.0);
  // Of the start-up hitches, the first frame (the loading) is left out; a frame beginning after
  // 5 s is play, not start-up.
  EXPECT_NEAR(start.slowest_early_frame_ms(), 100.0, 1e-6);
  EXPECT_NEAR(s.slowest_early_frame_ms(), 150.0, 1e-6);
  EXPECT_NEAR(s.slowest_early_frame_ms(0.5), 1000.0 / 60.0, 1e-6);
  app::FrameStats one_slow_first;
  one_slow_first.add(0, 0.3, 0.3);
  for (int i = 0; i < 10; ++i) one_slow_first.add(0.3 + i / 60.0, 0.004, 1.0 / 60.0);
  EXPECT_NEAR(one_slow_first.slowest_early_frame_ms(), 1000.0 / 60.0, 1e-6);
  EXPECT_NEAR(s.slowest_frame_ms(), 150.0, 1e-6);
  EXPECT_NEAR(s.work_percentile_ms(1.0), 150.0, 1e-6);
  EXPECT_NEAR(s.work_percentile_ms(0.5), 4.0, 1e-6);
  EXPECT_NEAR(s.mean_work_ms(), (120 * 4.0 + 150.0 + 19 * 30.0) / 140.0, 1e-6);
}

TEST(FrameStats, ShortOrEmptyRunsStillReport) {
  app::FrameStats none;
  EXPECT_EQ(none.mean_fps(), 0.0);
  EXPECT_EQ(none.slowest_frame_ms(), 0.0);
  std::ostringstream empty;
  none.write(empty);
  EXPECT_NE(empty.str().find("frames 0\n"), std::string::npos) << empty.str();
  EXPECT_NE(empty.str().find("first frame ms unknown"), std::string::npos);

  // Under a second: its rate is the mean.
  app::FrameStats brief;
  for (int i = 0; i < 30; ++i) brief.add(i / 60.0, 0.002, 1.0 / 60.0);
  EXPECT_NEAR(brief.slowest_second_fps(), 60.0, 1e-6);
  brief.set_renderer("opengl");
  brief.set_first_frame(0.2124);
  std::ostringstream out;
  brief.write(out);
  EXPECT_NE(out.str().find("renderer opengl\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("first frame ms 212 after process start\n"), std::string::npos) << out.str();
}

TEST(FrameStats, ProcessStartIsReadable) {
  const double since = app::seconds_since_process_start();
  EXPECT_GE(since, 0.0);
  EXPECT_LT(since, 3600.0);
}

// A run keeps its frames for the report only when one was asked for: a game left on for hours
// must not grow with every frame it draws.
TEST(FrameStats, ARunKeepsFramesOnlyForAReportAskedFor) {
  for (const char* stats : {"", "-"}) {
    SCOPED_TRACE(stats);
    testing_support::TempDir data;
    app::Options o = testing_support::headless_options(data.path());
    o.frames = 30;
    o.stats = stats;
    app::Session session(o);
    std::ostringstream err;
    ASSERT_LT(session.boot(err), 0) << err.str();
    ASSERT_EQ(session.run_headless(err), 0) << err.str();
    EXPECT_EQ(session.stats().frames(), *stats ? 30 : 0);
  }
}

}  // namespace
