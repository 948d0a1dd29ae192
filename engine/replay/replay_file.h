#pragma once
// A replay file: what fixes a run (its header) and every input that reached the game, frame by
// frame, with the state's hashes every game second. docs/replay-format.md describes the bytes.
//
// Writing goes frame by frame into memory (runs of frames with nothing new take a few bytes);
// reading checks the whole file first (its mark, version, length and checksum, then every record),
// so a replay that starts never meets a broken record half way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input.h"

namespace engine {

inline constexpr std::string_view kReplayMagic = "ZFREPLAY";
inline constexpr uint32_t kReplayVersion = 1;
// A replay larger than this is not one the game wrote: at a few bytes a frame it would be days.
inline constexpr size_t kReplayMaxBytes = 64u << 20;

// Named text fields, in the order they were set.
struct ReplayHeader {
  std::vector<std::pair<std::string, std::string>> fields;
  void set(std::string key, std::string value);
  // "" when absent.
  const std::string& get(std::string_view key) const;
  bool has(std::string_view key) const;
};

// One thing that happened in a frame: an input event (from the platform's poll, or from a feeder
// inside the frame), or the window gaining or losing focus.
struct ReplayEvent {
  InputEvent input;
  bool is_focus = false;
  bool focused = false;
  int feed = 0;  // 0: the poll; else 1 + the feeder's place in ReplayFile::feeds
};

struct ReplayCheck {
  double time = 0;              // game seconds after the frame
  std::vector<uint64_t> parts;  // one hash per ReplayFile::parts
};

struct ReplayFrame {
  double delta = 0;  // what Engine::frame was given
  std::vector<ReplayEvent> events;
  std::optional<ReplayCheck> check;
};

class ReplayWriter {
 public:
  // Past `cap` bytes the writer stops taking frames (full() says so); the file written then ends
  // where the recording stopped.
  explicit ReplayWriter(size_t cap = kReplayMaxBytes / 2) : cap_(cap) {}
  void begin_frame(double delta);
  // To the frame begun last; `feed` names the feeder, "" for the poll.
  void event(const InputEvent& e, std::string_view feed);
  void focus(bool focused);
  // The state after the frame begun last.
  void check(double time, const std::vector<uint64_t>& parts);
  bool full() const { return full_; }
  int64_t frames() const { return frames_; }
  int64_t checks() const { return checks_; }
  // The whole file. `parts` names the hashes of every check, in order.
  std::string finish(const ReplayHeader& header, const std::vector<std::string>& parts);

 private:
  void flush_frame();
  void flush_idle();
  void put_event(const ReplayEvent& e);
  size_t cap_;
  std::string stream_;
  std::string frame_events_;  // the open frame's events, encoded
  int frame_event_count_ = 0;
  bool frame_open_ = false;
  double delta_ = 0, last_delta_ = -1;
  int64_t idle_ = 0;
  int64_t frames_ = 0, checks_ = 0;
  bool full_ = false;
  std::vector<std::string> feeds_, actions_;
};

struct ReplayFile {
  ReplayHeader header;
  std::vector<std::string> parts, feeds, actions;
  std::string stream;  // the frame records, checked
  int64_t frames = 0;
  int64_t checks = 0;
};

// CRC-32 (the zlib polynomial), as a file's last four bytes hold it of every byte before them.
uint32_t replay_checksum(std::string_view bytes);

// Checks and reads a whole replay file's bytes. Nullopt with `error` saying what is wrong, in a
// few words a player can act on ("truncated: 812 of its 1900 bytes").
std::optional<ReplayFile> read_replay(std::string_view bytes, std::string& error);

// Goes through a file's frames in order. Frames must come from a ReplayFile that read_replay gave.
class ReplayCursor {
 public:
  explicit ReplayCursor(const ReplayFile& file);
  // The next frame into `out`; false after the last. A record that does not decode ends the frames
  // with `error` set (read_replay has already found any).
  bool next(ReplayFrame& out);
  const std::string& error() const { return error_; }
  int64_t frame() const { return frame_; }  // frames given so far

 private:
  bool fail(std::string why);
  bool read_check(ReplayFrame& out);
  const ReplayFile& file_;
  size_t at_ = 0;
  double delta_ = 0;
  int64_t idle_left_ = 0;
  int64_t frame_ = 0;
  bool done_ = false;
  std::string error_;
  std::vector<Tag> actions_;
};

}  // namespace engine
