#include "helpers/game_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/session.h"
#include "engine/platform/window.h"
#include "engine/render/ui_renderer.h"

namespace testing_support {

app::Options headless_options(const std::string& data_dir) {
  app::Options o;
  o.headless = true;
  o.data_dir = data_dir;
  o.config_dir = data_dir;
  o.log = "/dev/null";
  return o;
}

std::vector<uint32_t> draw_frame(app::Session& session, const std::string& png_name) {
  engine::Presentation& p = session.presentation();
  auto target = engine::OffscreenTarget::create(p.screen().width, p.screen().height);
  EXPECT_TRUE(target);
  if (!target) return {};
  engine::UiRenderer ui_renderer(p.ui_assets(), target->renderer());
  p.draw(target->renderer(), ui_renderer);
  SDL_RenderFlush(target->renderer());
  if (const char* dir = std::getenv("ZONEFALL_RENDER_PNG"); dir && *dir) {
    std::string why;
    EXPECT_TRUE(target->save_png((std::filesystem::path(dir) / png_name).string(), why)) << why;
  }
  const SDL_Surface* s = target->surface();
  std::vector<uint32_t> px(static_cast<size_t>(s->w * s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    std::copy(row, row + s->w, px.begin() + y * s->w);
  }
  return px;
}

}  // namespace testing_support
