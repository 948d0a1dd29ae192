#pragma once
// A reference to a scene object that knows whether the object still exists: a slot index and the
// slot's generation. A destroyed object's slot gets a new generation, so a stale handle resolves to
// nothing instead of to whatever took the slot.

#include <cstdint>

namespace engine {

struct ObjectHandle {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  constexpr bool is_null() const { return index == UINT32_MAX; }
  constexpr bool operator==(const ObjectHandle&) const = default;
};

}  // namespace engine
