#pragma once
// Plays a recording back into a run: frame by frame it gives the delta to run, feeds the poll's
// events into Input (and the focus changes to the engine), hands each feeder what it recorded for
// this frame when its turn comes, and after the frame compares the state's hashes with those
// kept, naming the parts that differ.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/replay/replay_file.h"

namespace engine {

class Engine;
class Input;

struct ReplayMismatch {
  int64_t frame = 0;
  double recorded_time = 0;  // game time the recording had after that frame
  double time = 0;           // and the replay
  std::vector<std::string> parts;  // the parts whose hashes differ
};

class ReplayPlayer {
 public:
  // `file` must outlive the player. Sets Input's replay feed and the screen the recording began on.
  ReplayPlayer(const ReplayFile& file, Engine& engine, Input& input);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // Moves to the next frame; false after the last. Then run engine.frame(delta()).
  bool next();
  double delta() const { return frame_.delta; }
  int64_t frame() const { return cursor_.frame(); }
  int64_t frames() const { return file_.frames; }
  // The poll's part of the frame: call from the platform's input feed.
  void feed_poll(Input& input);
  // After the frame: its check, if it has one. Nullopt when the state matches or nothing was kept.
  std::optional<ReplayMismatch> check();
  int64_t checks_passed() const { return checks_passed_; }
  const std::string& error() const { return cursor_.error(); }

 private:
  void apply(Input& input, const ReplayEvent& e);
  const ReplayFile& file_;
  Engine& engine_;
  Input& input_;
  ReplayCursor cursor_;
  ReplayFrame frame_;
  Screen screen_;
  std::vector<bool> fed_;  // per feeder: this frame's events are applied
  int64_t checks_passed_ = 0;
};

// The screen a header's "screen" field describes ("" gives the default view).
Screen screen_from_text(const std::string& text);
std::string screen_to_text(const Screen& s);

}  // namespace engine
