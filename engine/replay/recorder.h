#pragma once
// Records a run as it plays: each frame's delta, what reached Input during the platform's poll (or
// while the platform held the game) and what a feeder added inside the frame, the window's focus
// changes, and every game second the state's hashes. It hooks the engine's frame and poll, and
// Input, when it is made, and lets them go when it goes.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/replay/replay_file.h"

namespace engine {

class Engine;
class Input;

class Recorder {
 public:
  // Attach after the platform has set its poll and hold hooks: they are wrapped.
  Recorder(Engine& engine, Input& input, size_t cap = kReplayMaxBytes / 2);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The window gained or lost focus (the platform's news, as the engine hears it).
  void focus(bool focused);
  // After each Engine::frame: a state check once a whole game second has passed.
  void end_frame();
  // The file so far; at the end of the run, with a last check of the state as it stands (not in
  // the middle of a frame, where a replay could not check the same state).
  std::string finish(const ReplayHeader& header, bool check_now = true);
  int64_t frames() const { return writer_.frames(); }
  // Real seconds since the platform last fed Input anything (the menu's attract demo waits for it).
  double quiet_seconds() const { return quiet_; }
  // Whether the platform fed Input anything but the screen it has, in the whole run.
  bool heard_input() const { return heard_input_; }
  bool full() const { return writer_.full(); }

 private:
  Engine& engine_;
  Input& input_;
  ReplayWriter writer_;
  std::function<void(Engine&)> poll_;
  std::function<bool(Engine&, double)> hold_;
  bool polling_ = false;
  bool checked_ = false;  // the last frame's state is checked
  double next_check_ = 1.0;
  double quiet_ = 0;
  bool heard_input_ = false;
};

}  // namespace engine
