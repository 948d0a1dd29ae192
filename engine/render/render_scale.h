#pragma once
// How finely the world is drawn: at scale 1 into the view itself, below it into an offscreen
// picture of that fraction of the view's width and height, which is then stretched over the view;
// text and HUD are drawn over it at the view's own resolution. A machine that fills pixels slowly
// (no GPU, a software rasteriser) keeps its frame rate on a large window this way.
//
// The scale is fixed (a player's choice in settings.toml) or chosen from how long frames take:
//   - it steps down one step when frames run long for two judged windows in a row (about a second),
//     so a single slow frame (a scene loading, the sound device opening) changes nothing;
//   - it steps back up only after holding for a while with room to spare (the frame would still fit
//     its budget at the finer scale, allowing for the extra pixels), and a step up that soon runs
//     long is taken back and not tried again for twice as long as before;
//   - a step down that does not make frames shorter (what is slow is not the world's pixels) is
//     taken back too, and no step down is tried for twice as long as before, so the picture is not
//     coarsened for nothing.
// So it settles, and never flickers between two scales.

#include <array>
#include <string>
#include <string_view>

namespace engine {

class RenderScale {
 public:
  static constexpr float kMin = 0.5f;
  static constexpr float kMax = 1.0f;
  // The scales the automatic choice moves between, finest first.
  static constexpr std::array<float, 5> kSteps{1.0f, 0.85f, 0.75f, 0.65f, 0.5f};
  static constexpr int kWindowFrames = 30;     // frames judged together
  static constexpr int kSettleFrames = 60;     // the first frames (start-up) are not judged
  static constexpr double kLong = 1.08;        // a window runs long above this share of the budget
  static constexpr double kRoom = 0.8;         // a step up needs its projected cost under this share
  static constexpr double kDownGain = 0.92;    // a step down must take this much off the busy time
  static constexpr double kFirstHold = 4.0;    // seconds at a scale before a step up is tried
  static constexpr double kLongestHold = 64.0;  // the longest the wait for a step up grows

  // The setting's value: "auto", or a number from kMin to kMax. False (and `why` says what was
  // expected) for anything else.
  static bool parse(std::string_view text, bool& automatic, float& fixed, std::string& why);
  // Whether a number may be the setting's value.
  static bool accepts(double scale) {
    return scale >= static_cast<double>(kMin) && scale <= static_cast<double>(kMax);
  }

  // Automatic from 1.0.
  RenderScale() = default;
  void set_fixed(float scale);  // clamped into kMin..kMax
  void set_automatic();
  bool automatic() const { return automatic_; }
  // Whether drawing fewer pixels can make this renderer's frames shorter. A GL rasteriser on the
  // CPU pays more for switching to the offscreen picture and stretching it over the view than it
  // saves on the world's pixels, so there the automatic choice keeps the full scale (a fixed
  // choice is the player's and holds). True until told otherwise; kept across set_automatic().
  void set_scaling_pays(bool pays);
  bool scaling_pays() const { return scaling_pays_; }

  // One frame's busy time (its work, present included, without any wait to keep the pace) and the
  // time a frame may take (the display's interval), in seconds.
  void add_frame(double busy_seconds, double budget_seconds);
  // The scale to draw the next frame at.
  float scale() const { return automatic_ ? kSteps[step_] : fixed_; }
  // How many times the automatic choice has changed the scale.
  int changes() const { return changes_; }

 private:
  void judge(double mean_busy, double budget);
  bool automatic_ = true;
  bool scaling_pays_ = true;
  float fixed_ = 1.0f;
  size_t step_ = 0;
  int settle_ = kSettleFrames;
  int frames_ = 0;
  double busy_sum_ = 0;
  double budget_sum_ = 0;
  int long_windows_ = 0;
  double held_ = 0;  // seconds at this step without running long
  double hold_ = kFirstHold;
  bool trial_ = false;      // the last change was a step up, not yet proven
  double before_down_ = 0;  // after a step down, the mean busy time that led to it (0: none to check)
  double no_down_ = 0;      // seconds left during which no step down is tried
  double down_hold_ = kFirstHold;
  double trial_held_ = 0;   // seconds the trial has lasted
  int changes_ = 0;
};

}  // namespace engine
