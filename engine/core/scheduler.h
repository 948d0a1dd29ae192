#pragma once
// Scheduled calls by name. Entries are kept in a binary heap ordered by due time, then by the order
// in which they were scheduled. Cancelling marks entries; they are dropped when they reach the top.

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

  void add(Behaviour& b, int method, ScheduledMethod fn, double due, double rate);
  void cancel(Behaviour& b, int method);  // method < 0: every call of b
  bool pending(const Behaviour& b, int method) const;
  size_t size() const { return heap_.size(); }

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
  std::vector<Entry> heap_;
  uint64_t next_seq_ = 0;
};

}  // namespace engine

#include "engine/core/behaviour.h"

namespace engine {

template <class Invoke>
void Scheduler::run_due(double now, Invoke&& invoke) {
  const uint64_t limit = next_seq_;
  while (!heap_.empty() && heap_.front().due <= now + kEpsilon && heap_.front().seq < limit) {
    Entry e = pop();
    if (e.cancelled) continue;
    // A repeating call goes back in before it runs, so the method may cancel itself.
    if (e.rate >= 0) {
      Entry next = e;
      next.due = e.due + e.rate;
      next.seq = next_seq_++;
      push(next);
    } else {
      --e.behaviour->pending_calls_;
    }
    invoke(e.behaviour, e.fn);
  }
}

}  // namespace engine
