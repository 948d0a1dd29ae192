// The menu scene as shipped: it is the first scene of a plain start, its START button loads zone 1,
// and it draws the menu, the video offer and a house ad over it (checked by regions and colours).
// With ZONEFALL_RENDER_PNG set to a folder the pictures are kept there.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/session.h"
#include "engine/platform/house_ads.h"
#include "engine/platform/window.h"
#include "engine/render/ui_renderer.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/play/scene_ref.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;

class MenuSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const app::Options o = testing_support::headless_options(data.path());
    session = std::make_unique<app::Session>(o);
    capture = std::make_unique<engine::LogCapture>(session->engine().log());
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen{});
    session->presentation().feed_input = [this](engine::Input& input) {
      if (next_input) next_input(input);
      next_input = nullptr;
    };
    frame();
  }

  engine::Engine& engine() { return session->engine(); }
  void frame() { engine().frame(1.0 / 60.0); }
  game::MenuStart& menu() { return *engine().find_object_of_type<game::MenuStart>(); }
  const engine::Screen& screen() { return session->presentation().screen(); }

  std::vector<uint32_t> draw(const std::string& png) { return testing_support::draw_frame(*session, png); }
  uint32_t at(const std::vector<uint32_t>& px, float x, float y) {
    return px[static_cast<size_t>(y) * static_cast<size_t>(screen().width) + static_cast<size_t>(x)] & 0xffffffu;
  }
  static int red(uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }
  static int green(uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }
  static int blue(uint32_t c) { return static_cast<int>(c & 0xff); }
  size_t colours_in(const std::vector<uint32_t>& px, float x0, float y0, float w, float h) {
    std::set<uint32_t> seen;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + h); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + w); ++x)
        seen.insert(at(px, static_cast<float>(x), static_cast<float>(y)));
    return seen.size();
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::unique_ptr<engine::LogCapture> capture;
  std::function<void(engine::Input&)> next_input;
};

TEST_F(MenuSceneTest, APlainStartOpensTheMenuAndItsStartButtonLoadsZoneOne) {
  EXPECT_EQ(engine().scene_name(), "Menus");
  EXPECT_EQ(capture->count_at_least(engine::LogLevel::warning), 0) << capture->lines().front();
  // The START button, as a finger presses it.
  const engine::vec2 start{290, 626};
  next_input = [start](engine::Input& in) { in.touch_begin(1, start); };
  frame();
  next_input = [start](engine::Input& in) { in.touch_end(1, start); };
  frame();
  for (int i = 0; i < 600 && engine().scene_name() != "snake1"; ++i) frame();
  ASSERT_EQ(engine().scene_name(), "snake1");
  frame();
  ASSERT_NE(engine().find_object_of_type<game::GameUI>(), nullptr);
  EXPECT_EQ(engine().store().get_int("which_zone", -1), 1);
  EXPECT_TRUE(capture->contains("MenuStart destory!!"));
}

TEST_F(MenuSceneTest, AnOpenDialogKeepsTheMenuUnderItFromAnswering) {
  const auto tap = [this](engine::vec2 at) {
    next_input = [at](engine::Input& in) { in.touch_begin(1, at); };
    frame();
    next_input = [at](engine::Input& in) { in.touch_end(1, at); };
    frame();
  };
  next_input = [](engine::Input& in) { in.press_key(SDL_SCANCODE_ESCAPE); };
  frame();
  engine::GameObject* exit = game::find_in_scene(engine(), "DialogExit");
  ASSERT_TRUE(exit->active_self());
  tap({290, 626});  // START, under the dialog's backdrop
  tap({440, 518});  // the right arrow
  EXPECT_FALSE(menu().loading());
  EXPECT_EQ(game::run_state.menu.which_zone, 1);
  tap({760, 420});  // "Stay"
  EXPECT_FALSE(exit->active_self());
  tap({440, 518});
  EXPECT_EQ(game::run_state.menu.which_zone, 2);
}

TEST_F(MenuSceneTest, ScreenshotOfTheMenu) {
  const auto px = draw("menu.png");
  // The title in amber over dark space, the chosen variant tiles green, the START button amber.
  EXPECT_GT(colours_in(px, 80, 40, 420, 90), 20u);
  const uint32_t tile = at(px, 620, 120), start = at(px, 160, 600), space = at(px, 540, 700);
  EXPECT_GT(green(tile), 150);
  EXPECT_LT(red(tile), 60);
  EXPECT_GT(red(start), 200);
  EXPECT_LT(blue(start), 120);
  EXPECT_LT(red(space) + green(space) + blue(space), 120);
  // A locked tile is veiled: darker than the chosen one.
  const uint32_t locked = at(px, 760, 110);
  EXPECT_LT(green(locked), green(tile) / 2);

  // Zone 2 is not open yet: the lock covers the START button.
  menu().Arrow_Right();
  frame();
  const auto closed = draw("menu_zone_locked.png");
  EXPECT_LT(red(at(closed, 160, 600)), red(start) * 3 / 4);
}

TEST_F(MenuSceneTest, ScreenshotOfTheVideoOffer) {
  const auto before = draw("menu_before_offer.png");
  menu().Double2_Selected();
  frame();
  const auto px = draw("menu_video_offer.png");
  // The backdrop darkens the menu; the offer's panel and its two buttons stand out of it.
  EXPECT_LT(red(at(px, 160, 600)), red(at(before, 160, 600)));
  EXPECT_NE(at(px, 640, 200), at(px, 640, 100));
  EXPECT_GT(colours_in(px, 400, 420, 210, 60), 10u) << "the Watch button and its label";
  EXPECT_GT(colours_in(px, 670, 420, 210, 60), 10u) << "the Not now button and its caption";
}

TEST_F(MenuSceneTest, ScreenshotOfAHouseAdOnScreen) {
  // The rewarded video loads while the menu runs; confirming the offer shows it.
  for (int i = 0; i < 120 && !menu().rewarded_ad()->is_loaded(); ++i) frame();
  ASSERT_TRUE(menu().rewarded_ad()->is_loaded());
  menu().Reward_DialogOK();
  engine::HouseAds* house = session->presentation().house_ads();
  ASSERT_NE(house, nullptr);
  ASSERT_TRUE(house->covering());
  const double game_time = engine().time().time();
  frame();
  frame();
  EXPECT_EQ(engine().time().time(), game_time) << "the menu is held under the card";
  const auto px = draw("house_ad.png");
  const engine::Color bg = house->card_shown().background;
  const uint32_t corner = at(px, 4, 4);
  EXPECT_NEAR(red(corner), bg.r8(), 2);
  EXPECT_NEAR(green(corner), bg.g8(), 2);
  EXPECT_NEAR(blue(corner), bg.b8(), 2);
  EXPECT_GT(colours_in(px, 160, 180, 960, 150), 20u) << "the card's title";
  EXPECT_GT(colours_in(px, 130, 580, 560, 80), 5u) << "the countdown";
}

}  // namespace

namespace {

// --ads picks the provider the menu's rewarded video is asked of.
TEST(MenuAdsChoice, TheCommandLineChoosesTheProvider) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"house", "HandleRewardedAdLoaded event received"},
      {"fail",
       std::string("HandleRewardedAdFailedToLoad event received with message: ") + engine::HouseAds::kFailMessage},
      {"off", "HandleRewardedAdFailedToLoad event received with message: no ad provider"}};
  for (const auto& [choice, line] : cases) {
    testing_support::TempDir data;
    app::Options o = testing_support::headless_options(data.path());
    o.ads = choice;
    o.seconds = 2.0;
    app::Session session(o);
    engine::LogCapture capture(session.engine().log());
    std::ostringstream err;
    ASSERT_LT(session.boot(err), 0) << err.str();
    ASSERT_EQ(session.run_headless(err), 0) << err.str();
    EXPECT_TRUE(capture.contains(line)) << "--ads " << choice;
  }
}

}  // namespace
