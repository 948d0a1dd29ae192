#include "engine/render/render_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
constexpr double kTrialSeconds = 8.0;  // a step up that lasts this long without running long is kept
}

bool RenderScale::parse(std::string_view text, bool& automatic, float& fixed, std::string& why) {
  if (text == "auto") {
    automatic = true;
    return true;
  }
  const std::string s(text);
  char* end = nullptr;
  const double v = s.empty() ? -1.0 : std::strtod(s.c_str(), &end);
  if (!s.empty() && end == s.c_str() + s.size() && std::isfinite(v) && accepts(v)) {
    automatic = false;
    fixed = static_cast<float>(v);
    return true;
  }
  why = "should be \"auto\" or a number from 0.5 to 1.0";
  return false;
}

void RenderScale::set_fixed(float scale) {
  automatic_ = false;
  fixed_ = std::isfinite(scale) ? std::clamp(scale, kMin, kMax) : kMax;
}

void RenderScale::set_automatic() {
  if (automatic_) return;
  const bool pays = scaling_pays_;
  *this = RenderScale();
  scaling_pays_ = pays;
}

void RenderScale::set_scaling_pays(bool pays) {
  scaling_pays_ = pays;
  if (pays || step_ == 0) return;
  step_ = 0;  // back to the full picture at once
  ++changes_;
  trial_ = false;
  before_down_ = 0;
}

void RenderScale::add_frame(double busy_seconds, double budget_seconds) {
  if (!automatic_ || !scaling_pays_ || !(budget_seconds > 0) || !std::isfinite(busy_seconds)) return;
  if (settle_ > 0) {
    --settle_;
    return;
  }
  busy_sum_ += busy_seconds;
  budget_sum_ += budget_seconds;
  if (++frames_ < kWindowFrames) return;
  judge(busy_sum_ / frames_, budget_sum_ / frames_);
  frames_ = 0;
  busy_sum_ = budget_sum_ = 0;
}

void RenderScale::judge(double mean_busy, double budget) {
  const double elapsed = kWindowFrames * std::max(mean_busy, budget);
  no_down_ = std::max(0.0, no_down_ - elapsed);
  if (before_down_ > 0) {
    const double before = before_down_;
    before_down_ = 0;
    if (mean_busy > before * kDownGain) {
      // Fewer pixels did not help: back to the finer picture, and no step down for a while.
      --step_;
      ++changes_;
      no_down_ = down_hold_;
      down_hold_ = std::min(down_hold_ * 2.0, kLongestHold);
      long_windows_ = 0;
      held_ = 0;
      return;
    }
  }
  if (mean_busy > budget * kLong) {
    held_ = 0;
    if (trial_) {
      // The finer scale did not fit after all: back at once, and wait longer before the next try.
      trial_ = false;
      ++step_;
      ++changes_;
      hold_ = std::min(hold_ * 2.0, kLongestHold);
      long_windows_ = 0;
      return;
    }
    if (++long_windows_ >= 2 && step_ + 1 < kSteps.size() && no_down_ <= 0) {
      ++step_;
      ++changes_;
      long_windows_ = 0;
      before_down_ = mean_busy;
    }
    return;
  }
  long_windows_ = 0;
  held_ += elapsed;
  if (trial_ && (trial_held_ += elapsed) >= kTrialSeconds) {
    trial_ = false;
    hold_ = kFirstHold;
  }
  if (step_ == 0 || trial_ || held_ < hold_) return;
  // The pixels grow with the square of the scale; the rest of the frame does not, so this errs on
  // the side of staying.
  const double up = kSteps[step_ - 1] / kSteps[step_];
  if (mean_busy * up * up >= budget * kRoom) return;
  --step_;
  ++changes_;
  trial_ = true;
  trial_held_ = 0;
  held_ = 0;
}

}  // namespace engine
