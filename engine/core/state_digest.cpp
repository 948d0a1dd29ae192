/*
 * Keeps names and functions in two vectors where equal indices belong together, and runs each
 * function on a fresh hasher, so one part's hash does not depend on another's.
 */
#include "engine/core/state_digest.h"

#include "engine/core/engine.h"

namespace engine {

void StateDigest::add_part(std::string name, Part part) {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) {
      // Replaced in place, so the part keeps its position in the result.
      parts_[i] = std::move(part);
      return;
    }
  }
  names_.push_back(std::move(name));
  parts_.push_back(std::move(part));
}

std::vector<uint64_t> StateDigest::compute(const Engine& engine) const {
  std::vector<uint64_t> out;
  out.reserve(parts_.size());
  for (const Part& p : parts_) {
    StateHasher h;
    p(engine, h);
    out.push_back(h.value());
  }
  return out;
}

}  // namespace engine
