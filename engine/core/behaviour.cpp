/*
 * Switches a behaviour on and off and books its methods to run later by name. A name becomes an
 * index in the type's method list, and the scheduler gets that index, the method pointer and a due
 * time counted from the current game time. An unknown name throws before anything is booked or
 * cancelled.
 */
#include "engine/core/behaviour.h"

#include <stdexcept>

#include "engine/core/engine.h"

namespace engine {

void Behaviour::set_enabled(bool enabled) {
  // Setting the same state again must not raise starts_due_ or refresh the live state.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) engine_->starts_due_ = true;
  engine_->refresh_live(*this);
}

bool Behaviour::is_active_and_enabled() const { return enabled_ && !destroyed_ && object_->active_in_hierarchy(); }

namespace {
int resolve_method(const Behaviour& b, std::string_view method) {
  const int index = b.type().method_index(method);
  if (index < 0) {
    throw std::logic_error(b.type().name() + " has no schedulable method \"" + std::string(method) + "\"");
  }
  return index;
}
}  // namespace

void Behaviour::schedule(std::string_view method, double delay) {
  const int index = resolve_method(*this, method);
  // The name is resolved first, so a misspelt one throws even on a destroyed behaviour.
  if (destroyed_) return;
  engine_->scheduler().add(*this, index, type_->methods()[static_cast<size_t>(index)].method,
                           engine_->time().time() + (delay > 0 ? delay : 0.0), -1.0);
}

void Behaviour::schedule_repeating(std::string_view method, double delay, double rate) {
  const int index = resolve_method(*this, method);
  if (destroyed_) return;
  // A rate of zero or less becomes 0.0, which keeps it apart from the -1.0 that schedule() passes.
  engine_->scheduler().add(*this, index, type_->methods()[static_cast<size_t>(index)].method,
                           engine_->time().time() + (delay > 0 ? delay : 0.0), rate > 0 ? rate : 0.0);
}

void Behaviour::cancel(std::string_view method) { engine_->scheduler().cancel(*this, resolve_method(*this, method)); }
// Here -1 takes the place of a method index; resolve_method() never returns it.
void Behaviour::cancel_all() { engine_->scheduler().cancel(*this, -1); }
bool Behaviour::is_scheduled(std::string_view method) const {
  return engine_->scheduler().pending(*this, resolve_method(*this, method));
}
bool Behaviour::is_scheduled() const { return pending_calls_ > 0; }

const Time& Behaviour::time() const { return engine_->time(); }
Log& Behaviour::log() const { return engine_->log(); }
Random& Behaviour::random() const { return engine_->random(); }

}  // namespace engine
