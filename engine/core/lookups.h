#pragma once
// Counts lookups by name (tags, schedulable methods, templates, objects and parts by name). Names are
// meant to be resolved when content loads or a call is scheduled, never per frame; the frame
// benchmark reads this counter to show that a steady frame does none.

#include <cstdint>

namespace engine {

inline uint64_t name_lookup_count = 0;
inline void count_name_lookup() { ++name_lookup_count; }

}  // namespace engine
