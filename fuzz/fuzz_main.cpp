// One libFuzzer program per target, chosen when it is built (ZONEFALL_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zonefall_fuzz::ZONEFALL_FUZZ_TARGET(data, size);
  return 0;
}
