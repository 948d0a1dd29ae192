// The world's render scale: the setting's values, and the automatic choice flown against machines
// whose frames cost a fixed part plus a part that grows with the pixels drawn. It must settle where
// frames fit, ride out a single slow moment, come back up when the load goes, and never keep
// changing: a coarser picture that does not help is taken back.

#include "engine/render/render_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr double kBudget = 1.0 / 60.0;

// Seconds of frames on a machine where a frame costs `fixed_ms` plus `pixel_ms` at full scale.
struct Machine {
  double fixed_ms = 2.0;
  double pixel_ms = 10.0;
  double busy(float scale) const { return (fixed_ms + pixel_ms * static_cast<double>(scale * scale)) / 1000.0; }
};

// Flies `seconds` of frames and returns how many times the scale changed meanwhile.
int fly(RenderScale& rs, const Machine& m, double seconds) {
  const int before = rs.changes();
  for (double t = 0; t < seconds;) {
    const double busy = m.busy(rs.scale());
    rs.add_frame(busy, kBudget);
    t += std::max(busy, kBudget);
  }
  return rs.changes() - before;
}

TEST(RenderScaleTest, TheSettingTakesAutoOrAScaleFromHalfToWhole) {
  struct Case {
    const char* text;
    bool ok;
    bool automatic;
    float fixed;
  };
  const Case cases[] = {{"auto", true, true, 1.0f}, {"0.5", true, false, 0.5f}, {"1", true, false, 1.0f},
                        {"0.75", true, false, 0.75f}, {"0.49", false, true, 1.0f}, {"1.5", false, true, 1.0f},
                        {"fast", false, true, 1.0f}, {"", false, true, 1.0f}, {"nan", false, true, 1.0f},
                        {"0.8x", false, true, 1.0f}, {"Auto", false, true, 1.0f}};
  for (const Case& c : cases) {
    bool automatic = true;
    float fixed = 1.0f;
    std::string why;
    EXPECT_EQ(RenderScale::parse(c.text, automatic, fixed, why), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_NE(why.find("\"auto\" or a number from 0.5 to 1.0"), std::string::npos) << c.text;
      continue;
    }
    EXPECT_EQ(automatic, c.automatic) << c.text;
    if (!c.automatic) {
      EXPECT_FLOAT_EQ(fixed, c.fixed) << c.text;
    }
  }
}

TEST(RenderScaleTest, AFixedScaleStaysWhateverTheFramesCost) {
  RenderScale rs;
  rs.set_fixed(0.7f);
  EXPECT_EQ(fly(rs, {2.0, 60.0}, 30.0), 0);
  EXPECT_FLOAT_EQ(rs.scale(), 0.7f);
  rs.set_fixed(3.0f);
  EXPECT_FLOAT_EQ(rs.scale(), 1.0f) << "clamped";
  rs.set_automatic();
  EXPECT_TRUE(rs.automatic());
  EXPECT_FLOAT_EQ(rs.scale(), 1.0f) << "automatic starts from the full picture";
}

TEST(RenderScaleTest, SettlesAtTheFinestScaleThatFitsAndStaysThere) {
  struct Case {
    Machine machine;
    float settled;
  };
  // Fits at 1.0; at 0.85 (2 + 20 * 0.72 = 16.5 ms); only at 0.5 (2 + 40 * 0.42 = 18.9 ms at 0.65).
  const Case cases[] = {{{2.0, 12.0}, 1.0f}, {{2.0, 20.0}, 0.85f}, {{2.0, 40.0}, 0.5f}};
  for (const Case& c : cases) {
    RenderScale rs;
    fly(rs, c.machine, 20.0);
    EXPECT_FLOAT_EQ(rs.scale(), c.settled) << c.machine.pixel_ms;
    // Ten more minutes of the same: not a single change more.
    EXPECT_EQ(fly(rs, c.machine, 600.0), 0) << c.machine.pixel_ms;
    EXPECT_FLOAT_EQ(rs.scale(), c.settled) << c.machine.pixel_ms;
  }
}

TEST(RenderScaleTest, ASlowMomentChangesNothingAndAHeavyStretchComesBackUpAfterIt) {
  RenderScale rs;
  fly(rs, {2.0, 10.0}, 3.0);
  // A few slow frames (a scene loading) make one long window at most, never the two a step needs.
  for (int i = 0; i < 8; ++i) rs.add_frame(0.05, kBudget);
  fly(rs, {2.0, 10.0}, 3.0);
  EXPECT_FLOAT_EQ(rs.scale(), 1.0f);
  EXPECT_EQ(rs.changes(), 0);

  fly(rs, {2.0, 40.0}, 20.0);  // the boss and its fire
  EXPECT_LT(rs.scale(), 0.6f);
  fly(rs, {2.0, 8.0}, 60.0);  // calm again
  EXPECT_FLOAT_EQ(rs.scale(), 1.0f);
}

TEST(RenderScaleTest, ACoarserPictureThatDoesNotHelpIsTakenBackAndTriedEverLessOften) {
  RenderScale rs;
  const Machine slow_elsewhere{25.0, 2.0};  // long frames, but not for the pixels
  fly(rs, slow_elsewhere, 10.0);
  EXPECT_FLOAT_EQ(rs.scale(), 1.0f);
  const int changes = fly(rs, slow_elsewhere, 600.0);
  // Each try is a step down and back; the waits between them double up to a minute.
  EXPECT_LE(changes, 2 * (600 / 64 + 5));
  EXPECT_FLOAT_EQ(rs.scale(), 1.0f);
}

// Where a smaller picture costs more than it saves (GL on the CPU), the automatic choice keeps the
// full scale however long frames run, and goes back to it when told so late; the player's fixed
// scale still holds.
TEST(RenderScaleTest, NoStepDownWhereScalingDoesNotPay) {
  const Machine slow{4.0, 30.0};
  RenderScale rs;
  rs.set_scaling_pays(false);
  EXPECT_EQ(fly(rs, slow, 30.0), 0);
  EXPECT_FLOAT_EQ(rs.scale(), 1.0f);

  RenderScale late;
  fly(late, slow, 10.0);
  ASSERT_LT(late.scale(), 1.0f);
  late.set_scaling_pays(false);
  EXPECT_FLOAT_EQ(late.scale(), 1.0f);
  EXPECT_EQ(fly(late, slow, 30.0), 0);

  late.set_fixed(0.5f);
  EXPECT_FLOAT_EQ(late.scale(), 0.5f);
  late.set_automatic();
  EXPECT_FALSE(late.scaling_pays()) << "kept across a change of setting";
  EXPECT_FLOAT_EQ(late.scale(), 1.0f);
}

}  // namespace
}  // namespace engine
