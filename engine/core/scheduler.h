#pragma once
// Scheduled calls by name. Entries are kept in a binary heap ordered by due time, then by the order
// in which they were scheduled. Cancelling marks entries; they are dropped when they reach the top,
// or all at once when they have come to outnumber the live ones.

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/behaviour_type.h"

namespace engine {

class Behaviour;

class Scheduler {
 public:
  // Seconds of slack when comparing due times with the clock, so that a call due at 32 s runs in
  // the frame stamped 32.000 despite the rounding of summed frame steps.
  static constexpr double kEpsilon = 1e-6;

  // Due times sit on a microsecond grid. "In 0.5 s" said at 0.5 s and "in 1 s" said at 0 s are the
  // same moment even though the clock's sum of frame steps is a hair off 0.5: on the grid they
  // compare equal and run in the order they were scheduled.
  static double on_grid(double seconds) { return std::round(seconds * 1e6) / 1e6; }

  void add(Behaviour& b, int method, ScheduledMethod fn, double due, double rate);
  void cancel(Behaviour& b, int method);  // method < 0: every call of b
  bool pending(const Behaviour& b, int method) const;
  size_t size() const { return heap_.size() + incoming_.size(); }  // entries held, cancelled ones too

  // Runs every call due at `now`, scheduled before the pass began. `invoke` runs one call.
  template <class Invoke>
  void run_due(double now, Invoke&& invoke);

 private:
  struct Entry {
    double due;
    uint64_t seq;
    Behaviour* behaviour;
    ScheduledMethod fn;
    double rate;  // < 0: once
    int method;
    bool cancelled;
  };
  static bool later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
  void push(const Entry& e);
  Entry pop();
  void merge_incoming();
  void compact();
  std::vector<Entry> heap_;
  // Calls scheduled while a pass runs, repeats included. They join the heap when the pass ends, so
  // they wait for a later frame without standing in front of older calls that are due now.
  std::vector<Entry> incoming_;
  bool running_ = false;
  size_t cancelled_ = 0;  // cancelled entries still held
  uint64_t next_seq_ = 0;
};

}  // namespace engine

#include "engine/core/behaviour.h"

namespace engine {

template <class Invoke>
void Scheduler::run_due(double now, Invoke&& invoke) {
  struct Pass {  // the late calls join even when a call throws
    Scheduler& s;
    explicit Pass(Scheduler& x) : s(x) { s.running_ = true; }
    ~Pass() {
      s.running_ = false;
      s.merge_incoming();
    }
  } pass(*this);
  while (!heap_.empty() && heap_.front().due <= now + kEpsilon) {
    Entry e = pop();
    if (e.cancelled) {
      --cancelled_;
      continue;
    }
    // A repeating call goes back in before it runs, so the method may cancel itself. It keeps its
    // place in the scheduling order: it was scheduled once, when it was first asked for.
    if (e.rate >= 0) {
      Entry next = e;
      next.due = on_grid(e.due + e.rate);
      incoming_.push_back(next);
    } else {
      --e.behaviour->pending_calls_;
    }
    invoke(e.behaviour, e.fn);
  }
}

}  // namespace engine
