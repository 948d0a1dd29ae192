/*
 * Boots the real program without a window and reads its picture back as pixels. The options build
 * on each other: the headless base, then the zone settings, then a session booted with them and
 * run for one frame. A test hands that session to draw_frame, which draws it into an offscreen
 * target of its own and copies the surface out.
 */
#include "helpers/game_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/session.h"
#include "engine/platform/window.h"
#include "engine/render/ui_renderer.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"

namespace testing_support {

app::Options headless_options(const std::string& data_dir) {
  app::Options o;
  o.headless = true;
  o.data_dir = data_dir;
  o.config_dir = data_dir;
  o.log = "/dev/null";
  return o;
}

app::Options invincible_zone_options(const std::string& data_dir, int zone, int phase) {
  app::Options o = headless_options(data_dir);
  o.scene = "snake1";
  o.zone = zone;
  o.phase = phase;
  o.invincible = true;
  return o;
}

std::unique_ptr<app::Session> boot_invincible_zone(const std::string& data_dir, int zone, int phase) {
  // Set before the session exists: run_state outlives sessions and may still hold an earlier
  // test's values.
  game::run_state.menu.which_zone = zone;
  game::run_state.ui.scense_stop = false;
  auto session = std::make_unique<app::Session>(invincible_zone_options(data_dir, zone, phase));
  std::ostringstream err;
  const int code = session->boot(err);
  EXPECT_LT(code, 0) << err.str();
  // A negative code means the boot went through; 0 or more ends it here.
  if (code >= 0) return nullptr;
  session->engine().frame(1.0 / 60.0);
  return session;
}

std::vector<uint32_t> draw_frame(app::Session& session, const std::string& png_name, bool whole_window) {
  engine::Presentation& p = session.presentation();
  const engine::Screen& screen = p.screen();
  auto target = whole_window ? engine::OffscreenTarget::create(screen.window_width, screen.window_height)
                             : engine::OffscreenTarget::create(screen.width, screen.height);
  EXPECT_TRUE(target);
  // ASSERT_ macros need a void function, so the failure is recorded above and an empty picture
  // returned.
  if (!target) return {};
  engine::UiRenderer ui_renderer(p.ui_assets(), target->renderer());
  if (whole_window) engine::set_view(target->renderer(), screen);
  p.draw(target->renderer(), ui_renderer);
  // SDL may batch draw calls, so they are flushed before the surface is read.
  SDL_RenderFlush(target->renderer());
  if (const char* dir = std::getenv("ZONEFALL_RENDER_PNG"); dir && *dir) {
    std::string why;
    EXPECT_TRUE(target->save_png((std::filesystem::path(dir) / png_name).string(), why)) << why;
  }
  const SDL_Surface* s = target->surface();
  std::vector<uint32_t> px(static_cast<size_t>(s->w * s->h));
  for (int y = 0; y < s->h; ++y) {
    // Rows lie pitch bytes apart, which can exceed w * 4: with w = 3 and pitch 16, 4 bytes are
    // skipped.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    std::copy(row, row + s->w, px.begin() + y * s->w);
  }
  return px;
}

}  // namespace testing_support
