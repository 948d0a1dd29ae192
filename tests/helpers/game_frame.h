#pragma once
// The program as the game-scene tests run it: options for a headless run on a scratch data folder,
// and the frame it shows now, drawn offscreen as the run draws it (world, UI, GUI pass).

#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"

namespace app {
class Session;
}

namespace testing_support {

// Headless, the key store and settings in `data_dir`, no log file (tests capture the log).
app::Options headless_options(const std::string& data_dir);

// The frame's pixels, 0xAARRGGBB row by row from the top. With ZONEFALL_RENDER_PNG set to a folder
// the picture is kept there as `png_name`.
std::vector<uint32_t> draw_frame(app::Session& session, const std::string& png_name);

}  // namespace testing_support
