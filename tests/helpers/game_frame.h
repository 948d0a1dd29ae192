#pragma once
// The program as the game-scene tests run it: options for a headless run on a scratch data folder,
// and the frame it shows now, drawn offscreen as the run draws it (world, UI, GUI pass).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"

namespace app {
class Session;
}

namespace testing_support {

// Headless, the key store and settings in `data_dir`, no log file (tests capture the log).
app::Options headless_options(const std::string& data_dir);

// The options of the game scene of `zone` from `phase` (0: from its start) with an invincible ship,
// headless on `data_dir`.
app::Options invincible_zone_options(const std::string& data_dir, int zone, int phase);

// The game scene of `zone` from `phase` (0: from its start) with an invincible ship, booted headless
// and one frame in; null after a failed boot, which has been reported.
std::unique_ptr<app::Session> boot_invincible_zone(const std::string& data_dir, int zone, int phase = 0);

// The frame's pixels, 0xAARRGGBB row by row from the top: the view, or with `whole_window` the whole
// window with the view placed in it as the window run places it (bands included). With
// ZONEFALL_RENDER_PNG set to a folder the picture is kept there as `png_name`.
std::vector<uint32_t> draw_frame(app::Session& session, const std::string& png_name, bool whole_window = false);

}  // namespace testing_support
