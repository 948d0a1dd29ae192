#include "engine/core/background.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine {

void give_way_to_frames() {
#if defined(__linux__)
  // Linux keeps a nice value per thread: this one only, the frame loop keeps its own.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

}  // namespace engine
