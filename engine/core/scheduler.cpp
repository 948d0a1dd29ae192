/*
 * Holds scheduled calls in the heap, or in incoming_ while run_due() is at work, and merges the
 * two when the pass ends. A Behaviour's pending_calls_ counts its entries that are neither
 * cancelled nor finished, so every change to the lists must keep it in step: cancel() and
 * pending() return early when it is 0.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

namespace engine {

void Scheduler::push(const Entry& e) {
  heap_.push_back(e);
  // A standard heap keeps its greatest element in front; ordering by `later` makes that the
  // earliest call.
  std::push_heap(heap_.begin(), heap_.end(), later);
}

Scheduler::Entry Scheduler::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), later);
  Entry e = heap_.back();
  heap_.pop_back();
  return e;
}

void Scheduler::add(Behaviour& b, int method, ScheduledMethod fn, double due, double rate) {
  const Entry e{on_grid(due), next_seq_++, &b, fn, rate, method, false};
  if (running_) {
    incoming_.push_back(e);
  } else {
    push(e);
  }
  ++b.pending_calls_;
}

void Scheduler::merge_incoming() {
  // Entries keep the seq they got when scheduled, so joining late does not change their order
  // among equal due times.
  for (const Entry& e : incoming_) push(e);
  incoming_.clear();
}

void Scheduler::cancel(Behaviour& b, int method) {
  if (b.pending_calls_ == 0) return;
  for (std::vector<Entry>* list : {&heap_, &incoming_}) {
    for (Entry& e : *list) {
      if (e.cancelled || e.behaviour != &b || (method >= 0 && e.method != method)) continue;
      e.cancelled = true;
      ++cancelled_;
      --b.pending_calls_;
    }
  }
  // A timeout pushed back every frame cancels one call per frame that would sit in the heap until
  // it fell due, maybe minutes later: drop them once they are the majority.
  if (cancelled_ >= 32 && cancelled_ * 2 >= size()) compact();
}

void Scheduler::compact() {
  const auto dead = [](const Entry& e) { return e.cancelled; };
  std::erase_if(heap_, dead);
  std::erase_if(incoming_, dead);
  // Erasing from the middle breaks the heap order, so it is built anew.
  std::make_heap(heap_.begin(), heap_.end(), later);
  cancelled_ = 0;
}

bool Scheduler::pending(const Behaviour& b, int method) const {
  if (b.pending_calls_ == 0) return false;
  if (method < 0) return true;
  const auto live = [&](const Entry& e) { return !e.cancelled && e.behaviour == &b && e.method == method; };
  return std::any_of(heap_.begin(), heap_.end(), live) || std::any_of(incoming_.begin(), incoming_.end(), live);
}

}  // namespace engine
