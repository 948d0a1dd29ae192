/*
 * Drives a live engine from a recorded run. Each frame goes next(), then feed_poll() for the
 * events of the platform's poll, then Input's replay_feed for each named feeder, then check() once
 * the frame has run. They share fed_, where slot 0 is the poll and slot i + 1 the file's feeder i,
 * so each source's events go in once a frame.
 */
#include "engine/replay/player.h"

#include <cstdio>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {

Screen screen_from_text(const std::string& text) {
  Screen s;
  std::istringstream in(text);
  Screen r;
  if (in >> r.width >> r.height >> r.offset_x >> r.offset_y >> r.pixel_ratio >> r.window_width >> r.window_height >>
      r.safe_left >> r.safe_top >> r.safe_right >> r.safe_bottom) {
    // Numbers out of range, such as a width of 0 or 70000, give the default view just as
    // unreadable text does.
    if (r.width > 0 && r.height > 0 && r.width <= 65536 && r.height <= 65536 && r.pixel_ratio > 0) s = r;
  }
  return s;
}

std::string screen_to_text(const Screen& s) {
  char buf[160];
  // Nine significant digits bring a float back to the same value.
  std::snprintf(buf, sizeof buf, "%d %d %d %d %.9g %d %d %d %d %d %d", s.width, s.height, s.offset_x, s.offset_y,
                static_cast<double>(s.pixel_ratio), s.window_width, s.window_height, s.safe_left, s.safe_top,
                s.safe_right, s.safe_bottom);
  return buf;
}

ReplayPlayer::ReplayPlayer(const ReplayFile& file, Engine& engine, Input& input)
    : file_(file), engine_(engine), input_(input), cursor_(file), fed_(file.feeds.size() + 1, false) {
  screen_ = screen_from_text(file.header.get("screen"));
  input_.set_screen(screen_);
  input_.replay_feed = [this](Input& in, std::string_view feed) {
    for (size_t i = 0; i < file_.feeds.size(); ++i) {
      if (file_.feeds[i] != feed || fed_[i + 1]) continue;
      fed_[i + 1] = true;
      for (const ReplayEvent& e : frame_.events)
        if (e.feed == static_cast<int>(i) + 1) apply(in, e);
    }
  };
}

// The callback holds `this`, so it must not outlive the player.
ReplayPlayer::~ReplayPlayer() { input_.replay_feed = nullptr; }

bool ReplayPlayer::next() {
  std::fill(fed_.begin(), fed_.end(), false);
  return cursor_.next(frame_);
}

void ReplayPlayer::apply(Input& input, const ReplayEvent& e) {
  if (e.is_focus) {
    engine_.application_focus(e.focused);
    return;
  }
  // Kept so that feed_poll() sets this screen again on later frames.
  if (e.input.kind == InputEvent::Kind::screen) screen_ = e.input.screen;
  input.apply(e.input);
}

void ReplayPlayer::feed_poll(Input& input) {
  // The platform set the screen it has; the game sees the one the recording had.
  input.set_screen(screen_);
  // A second poll within the frame sets the screen again but must not repeat the events.
  if (fed_[0]) return;
  fed_[0] = true;
  for (const ReplayEvent& e : frame_.events)
    if (e.feed == 0) apply(input, e);
}

std::optional<ReplayMismatch> ReplayPlayer::check() {
  if (!frame_.check) return std::nullopt;
  const std::vector<uint64_t> now = engine_.digest().compute(engine_);
  const std::vector<std::string>& names = engine_.digest().names();
  ReplayMismatch m;
  for (size_t i = 0; i < file_.parts.size(); ++i) {
    // A part this build does not have cannot be checked; the caller refused such files already.
    size_t j = 0;
    while (j < names.size() && names[j] != file_.parts[i]) ++j;
    // Hashes are paired by part name, so the file and this build may list their parts in different
    // orders.
    if (j == names.size() || now[j] != frame_.check->parts[i]) m.parts.push_back(file_.parts[i]);
  }
  if (m.parts.empty()) {
    ++checks_passed_;
    return std::nullopt;
  }
  m.frame = cursor_.frame();
  m.recorded_time = frame_.check->time;
  m.time = engine_.time().time();
  return m;
}

}  // namespace engine
