#pragma once
// Game time. Game seconds advance by the frame's delta (real frame time capped at 0.1 s, times the
// time scale); at time scale 0 physics, frame motion and scheduled calls all stand still.

#include <cstdint>

namespace engine {

class Time {
 public:
  double time() const { return time_; }                // game seconds since the program started
  float delta() const { return in_fixed_step_ ? fixed_delta_ : delta_; }  // physics step inside step hooks
  float frame_delta() const { return delta_; }
  float unscaled_delta() const { return unscaled_delta_; }
  float fixed_delta() const { return fixed_delta_; }
  void set_fixed_delta(float seconds) { fixed_delta_ = seconds > 0 ? seconds : fixed_delta_; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }
  uint64_t frame_count() const { return frame_count_; }
  double real_time() const { return real_time_; }       // unscaled seconds; never for game logic
  bool in_fixed_step() const { return in_fixed_step_; }

  static constexpr double kMaxFrameDelta = 0.1;

 private:
  friend class Engine;
  double time_ = 0.0;
  double real_time_ = 0.0;
  float delta_ = 0.0f;
  float unscaled_delta_ = 0.0f;
  float fixed_delta_ = 1.0f / 60.0f;
  float time_scale_ = 1.0f;
  double accumulator_ = 0.0;
  uint64_t frame_count_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
