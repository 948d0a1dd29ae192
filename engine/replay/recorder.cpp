/*
 * Turns a running engine's hooks into calls on the writer. frame_begun opens a frame, the wrapped
 * poll and hold raise polling_ while they run, and on_event reads that flag to tell the platform's
 * input from a feeder's. end_frame() then adds a state check when one is due.
 */
#include "engine/replay/recorder.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {

Recorder::Recorder(Engine& engine, Input& input, size_t cap)
    : engine_(engine), input_(input), writer_(cap), poll_(engine.poll_input), hold_(engine.hold) {
  engine_.frame_begun = [this](Engine&, double real_delta) {
    writer_.begin_frame(real_delta);
    checked_ = false;
    quiet_ += real_delta;
  };
  // The poll and the hold are where the platform feeds Input; what reaches it at other times
  // comes from the game itself, unless a feeder says it is one.
  engine_.poll_input = [this](Engine& e) {
    polling_ = true;
    if (poll_) poll_(e);
    polling_ = false;
  };
  if (hold_) {
    engine_.hold = [this](Engine& e, double real_delta) {
      polling_ = true;
      const bool held = hold_(e, real_delta);
      polling_ = false;
      return held;
    };
  }
  input_.on_event = [this](const InputEvent& event, std::string_view feed) {
    // Input during the poll is written with an empty feed, whatever feed it names.
    if (polling_ || !feed.empty()) writer_.event(event, polling_ ? std::string_view() : feed);
    if (polling_) quiet_ = 0;
    if (polling_ && event.kind != InputEvent::Kind::screen) heard_input_ = true;
  };
}

Recorder::~Recorder() {
  engine_.frame_begun = nullptr;
  engine_.poll_input = poll_;
  engine_.hold = hold_;
  input_.on_event = nullptr;
}

void Recorder::focus(bool focused) { writer_.focus(focused); }

void Recorder::end_frame() {
  const double t = engine_.time().time();
  // The 1e-9 lets summed steps that land just short of a whole second count as having reached it.
  if (t + 1e-9 < next_check_) return;
  writer_.check(t, engine_.digest().compute(engine_));
  checked_ = true;
  // From t = 3.4 the next check is due at 4.0, so a long frame that passes several seconds gets
  // one check.
  next_check_ = std::floor(t + 1e-9) + 1.0;
}

std::string Recorder::finish(const ReplayHeader& header, bool check_now) {
  if (check_now && !checked_ && writer_.frames() > 0) {
    writer_.check(engine_.time().time(), engine_.digest().compute(engine_));
    checked_ = true;
  }
  return writer_.finish(header, engine_.digest().names());
}

}  // namespace engine
