// The game scene as shipped: it boots from the real content with every HUD reference found, starts
// the chosen zone, and draws its HUD and its pause dialog (checked by regions and colours).

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/session.h"
#include "engine/input/input.h"
#include "engine/core/screen.h"
#include "engine/platform/window.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "engine/render/ui_assets.h"
#include "engine/render/ui_renderer.h"
#include "game/levels/level_scripts.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;

class Snake1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    game::run_state.menu.which_zone = 1;
    app::Options o = testing_support::headless_options(data.path());
    o.scene = "snake1";
    session = std::make_unique<app::Session>(o);
    capture = std::make_unique<engine::LogCapture>(session->engine().log());
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    engine::Engine& e = session->engine();
    e.frame(1.0 / 60.0);
  }

  engine::Engine& engine() { return session->engine(); }
  game::GameUI& ui() { return *engine().find_object_of_type<game::GameUI>(); }

  engine::Presentation& presentation() { return session->presentation(); }
  const engine::Screen& screen() { return presentation().screen(); }

  // Draws the frame as the run shows it (world, UI, GUI) offscreen and returns its pixels. With
  // ZONEFALL_RENDER_PNG set to a folder the picture is kept there as `png`.
  std::vector<uint32_t> draw(const std::string& png) { return testing_support::draw_frame(*session, png); }
  // Distinct colours inside a rectangle of the view.
  size_t colours_in(const std::vector<uint32_t>& px, const engine::Rect& r) {
    const int screen_width = screen().width;
    std::set<uint32_t> seen;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        seen.insert(px[static_cast<size_t>(y * screen_width + x)] & 0xffffffu);
    return seen.size();
  }
  engine::GameObject* named(const std::string& name) {
    for (engine::GameObject* o : engine().objects())
      if (o->name() == name) return o;
    return nullptr;
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
};

TEST_F(Snake1Test, BootsZoneOneWithTheWholeHud) {
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0);
  engine::GameObject& controller = ui().game_object();
  EXPECT_EQ(controller.name(), "GameUI") << "the pause button finds the controller by this name";
  EXPECT_TRUE(controller.get_component<game::Level1>()->enabled());
  for (engine::Behaviour* script :
       std::vector<engine::Behaviour*>{controller.get_component<game::Level2>(), controller.get_component<game::Level3>(),
                                       controller.get_component<game::Level4>(), controller.get_component<game::Level5>(),
                                       controller.get_component<game::Level6>(), controller.get_component<game::Level7>()})
    EXPECT_FALSE(script->enabled());
  const auto text_of = [this](const char* name) { return named(name)->get_component<engine::UiLabel>()->text; };
  EXPECT_EQ(text_of("ZoneText"), "Zone 1");
  EXPECT_EQ(text_of("UI_HiScore"), "42810");
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(named("PlayLift" + std::to_string(n))->active_self(), n <= 4);
  const auto* pause = named("PauseButton")->get_component<engine::UiButton>();
  EXPECT_EQ(pause->target, "GameUI");
  EXPECT_EQ(pause->press, "Pause_But");
}

TEST_F(Snake1Test, RemovalZonesStayClearOfEverySpawnPoint) {
  // Where waves and tiles appear: the right-hand waves, the left-hand ones, the lowest column of
  // fire, and floor and ceiling tiles laid far to the right.
  const std::vector<engine::vec2> spawns{{25, 0}, {25, 9}, {25, -7}, {-21.5f, 3}, {22, -12}, {40, -8}, {240, 10.5f}};
  int zones = 0;
  for (engine::GameObject* o : engine().objects()) {
    if (o->tag().name() != "DeadZone") continue;
    ++zones;
    ASSERT_NE(o->collider(), nullptr);
    EXPECT_TRUE(o->collider()->is_trigger());
    const engine::vec3 c = o->position(), half = o->lossy_scale() * 0.5f;
    for (const engine::vec2& p : spawns) {
      // Three units of margin for the size of whatever spawns there.
      const bool near = std::abs(p.x - c.x) < half.x + 3 && std::abs(p.y - c.y) < half.y + 3;
      EXPECT_FALSE(near) << o->name() << " reaches (" << p.x << ", " << p.y << ")";
    }
  }
  EXPECT_EQ(zones, 4);
}

TEST_F(Snake1Test, ScreenshotOfTheHudInPlay) {
  const auto px = draw("snake1_hud.png");
  const engine::Screen& screen = this->screen();
  const float k = screen.ui_scale();
  // Reserve lives top left, the power-up bar bottom centre, the pause button top right.
  EXPECT_GT(colours_in(px, {20 * k, 14 * k, 160 * k, 34 * k}), 1u);
  EXPECT_GT(colours_in(px, {screen.width / 2.0f - 400 * k, screen.height - 56 * k, 800 * k, 44 * k}), 1u);
  EXPECT_GT(colours_in(px, {screen.width - 82 * k, 18 * k, 64 * k, 64 * k}), 1u);
}

TEST_F(Snake1Test, ScreenshotOfThePauseDialog) {
  ui().Pause_But();
  engine().frame(1.0 / 60.0);
  ASSERT_EQ(ui().Mode, game::GameUI::kPaused);
  const auto px = draw("snake1_pause.png");
  const engine::Screen& screen = this->screen();
  const engine::Rect box = ui().dialog_box();
  // The dialog box stands out of the backdrop, and each button carries its caption.
  const auto at = [&](float x, float y) { return px[static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)] & 0xffffffu; };
  EXPECT_NE(at(box.x + box.width / 2, box.y + 4), at(8, 8));
  EXPECT_GT(colours_in(px, {box.x + box.width * 0.3f, box.y + box.height * 0.3f, box.width * 0.4f, box.height * 0.25f}), 2u);
}

}  // namespace
