#pragma once
// What each fuzzer feeds its bytes to: every reader of content (templates, scenes, models, sounds,
// UI, house ads) and of the player's files (the key store, the settings). The same functions run the
// inputs kept under fuzz/regressions/ in the test suite, so a crash once found stays fixed.
//
// Each returns normally for any input: a fault in the input is a ContentError or a warning, never a
// crash, an endless loop or an unbounded allocation.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zonefall_fuzz {

using Target = void (*)(const uint8_t* data, size_t size);

void templates(const uint8_t* data, size_t size);
void scenes(const uint8_t* data, size_t size);
void models(const uint8_t* data, size_t size);
void sounds(const uint8_t* data, size_t size);
void ui(const uint8_t* data, size_t size);
void ads(const uint8_t* data, size_t size);
void key_store(const uint8_t* data, size_t size);
void settings(const uint8_t* data, size_t size);
void replay(const uint8_t* data, size_t size);

// By the name of its fuzzer without "fuzz_" ("templates"); null for none.
Target target(std::string_view name);

}  // namespace zonefall_fuzz
