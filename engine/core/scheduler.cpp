#include "engine/core/scheduler.h"

#include <algorithm>

namespace engine {

void Scheduler::push(const Entry& e) {
  heap_.push_back(e);
  std::push_heap(heap_.begin(), heap_.end(), later);
}

Scheduler::Entry Scheduler::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), later);
  Entry e = heap_.back();
  heap_.pop_back();
  return e;
}

void Scheduler::add(Behaviour& b, int method, ScheduledMethod fn, double due, double rate) {
  push({due, next_seq_++, &b, fn, rate, method, false});
  ++b.pending_calls_;
}

void Scheduler::cancel(Behaviour& b, int method) {
  if (b.pending_calls_ == 0) return;
  for (Entry& e : heap_) {
    if (e.cancelled || e.behaviour != &b || (method >= 0 && e.method != method)) continue;
    e.cancelled = true;
    --b.pending_calls_;
  }
}

bool Scheduler::pending(const Behaviour& b, int method) const {
  if (b.pending_calls_ == 0) return false;
  if (method < 0) return true;
  return std::any_of(heap_.begin(), heap_.end(), [&](const Entry& e) {
    return !e.cancelled && e.behaviour == &b && e.method == method;
  });
}

}  // namespace engine
