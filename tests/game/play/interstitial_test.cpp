// Interstitials during play, through the house provider: one request per trigger, a failure logged
// once and never retried, an ad that loads in time covering the game, and one that loads after its
// scene was replaced never shown.

#include <gtest/gtest.h>

#include "engine/platform/ads.h"
#include "engine/platform/house_ads.h"
#include "tests/game/play/play_scene.h"

namespace {

using game::GameUI;

// The house provider, counting the interstitials asked of it.
struct CountingHouse : engine::HouseAds {
  using HouseAds::HouseAds;
  std::unique_ptr<engine::AdBackend> create(engine::AdFormat format, const std::string& unit) override {
    ++created;
    return HouseAds::create(format, unit);
  }
  int created = 0;
};

class InterstitialTest : public play_testing::PlayScene {
 protected:
  // The provider ticks and holds the game as the platform does: events at the start of a frame,
  // and no frame of the game while a card is up.
  CountingHouse& use_house(engine::HouseAdsConfig config) {
    config.auto_close = true;
    auto h = std::make_unique<CountingHouse>(config);
    CountingHouse& ref = *h;
    ads.set_provider(std::move(h));
    e.set_service(&ads);
    auto poll = e.poll_input;
    e.poll_input = [this, poll](engine::Engine& en) {
      poll(en);
      ads.update(kStep);
    };
    e.hold = [this](engine::Engine&, double dt) {
      if (!ads.covering()) return false;
      ++held_frames;
      ads.cover_frame(dt);
      return true;
    };
    return ref;
  }
  int count(std::string_view message) const {
    int n = 0;
    for (const auto& entry : capture.entries()) n += entry.message == message ? 1 : 0;
    return n;
  }
  // Runs frames for `seconds` of real frame steps, whatever holds the game meanwhile.
  void run_frames_for(double seconds) {
    for (double t = 0; t < seconds; t += kStep) frame();
  }
  void frames_until_menu() {
    for (int i = 0; i < 10 && e.find_object_of_type<GameUI>(); ++i) frame();
  }

  engine::Ads ads;
  int held_frames = 0;
  engine::LogCapture capture{e.log()};
};

TEST_F(InterstitialTest, ALoadFailureIsLoggedOnceAndNeverRetried) {
  engine::HouseAdsConfig config;
  config.fail_every_load = true;
  config.delay = 0.2;
  CountingHouse& house = use_house(config);
  start_scene();
  ui().play_life = 1;
  ui().Player_Dead();
  run_frames_for(8.0);
  EXPECT_EQ(ui().Mode, GameUI::kGameOver);
  EXPECT_EQ(house.created, 1);
  EXPECT_EQ(
      count(std::string("HandleFailedToReceiveAd event received with message: ") + engine::HouseAds::kFailMessage), 1);
  EXPECT_EQ(count("call Show_Ads"), 0);
}

TEST_F(InterstitialTest, AnAdThatLoadsInTimeCoversTheGameOverAndPlayResumesUnderIt) {
  engine::HouseAdsConfig config;
  config.delay = 0.5;
  config.interstitial_seconds = 1.0;
  CountingHouse& house = use_house(config);
  start_scene();
  ui().play_life = 1;
  const double died = e.time().time();
  ui().Player_Dead();
  run_until(died + 2.0);  // requested at 1.5, loaded at 2.0 and shown at once
  ASSERT_TRUE(ads.covering());
  EXPECT_EQ(house.created, 1);
  for (const char* line :
       {"HandleAdLoaded event received", "call Show_Ads", "HandleAdOpening event received", "Ads show"})
    EXPECT_EQ(count(line), 1) << line;

  // A second of cards: the game stands still under it, then goes on to its game over.
  const double held_at = e.time().time();
  run_frames_for(1.0);
  EXPECT_FALSE(ads.covering());
  EXPECT_EQ(held_frames, 60);
  EXPECT_EQ(e.time().time(), held_at);
  EXPECT_EQ(ui().Mode, GameUI::kPlaying);
  run_until(died + 3.0);
  EXPECT_EQ(ui().Mode, GameUI::kGameOver);
  EXPECT_EQ(count("HandleAdClosed event received"), 1);
}

TEST_F(InterstitialTest, AnAdThatLoadsAfterItsSceneWasReplacedIsNeverShown) {
  engine::HouseAdsConfig config;
  config.delay = 3.0;
  CountingHouse& house = use_house(config);

  // A boss: asked for at 0.5 s, the scene reloads at 3 s, the ad would load at 3.5 s.
  start_scene();
  ui().Boss_Dead(1);
  run_frames_for(6.0);
  EXPECT_EQ(count("GameUI destory!!"), 1) << "the game scene was reloaded";
  EXPECT_EQ(house.created, 1);

  // Leaving from the pause: asked for, then the menu replaces the scene at once.
  ui().Pause_But();
  frame();
  tap({960, 720});  // "Main menu", the second button of a 1920 x 1080 dialog
  run_frames_for(6.0);
  EXPECT_EQ(e.find_object_of_type<GameUI>(), nullptr);
  EXPECT_EQ(house.created, 2);
  EXPECT_EQ(held_frames, 0);
  EXPECT_EQ(count("HandleAdLoaded event received"), 0);
  EXPECT_EQ(count("GameUI destory!!"), 2);
}

TEST_F(InterstitialTest, MainMenuAsksForAnAdFromThePauseAndTheContinueOfferButNotAgainAfterAGameOver) {
  struct Case {
    const char* dialog;
    int lives;     // before the death; 0: no death, the pause instead
    int requests;  // interstitials asked for once "Main menu" was pressed
  };
  engine::HouseAdsConfig config;
  config.fail_every_load = true;
  CountingHouse& house = use_house(config);
  for (const Case& c : {Case{"pause", 0, 1}, Case{"continue", 3, 1}, Case{"game over", 1, 1}}) {
    SCOPED_TRACE(c.dialog);
    const int before = house.created;
    start_scene();
    if (c.lives == 0) {
      ui().Pause_But();
    } else {
      ui().play_life = c.lives;
      ui().Player_Dead();
      run_frames_for(3.5);  // the continue offer opens at 2 s, the game over at 3 s (its ad asked at 1.5)
    }
    frame();
    ASSERT_NE(ui().Mode, GameUI::kPlaying);
    tap({960, 720});  // "Main menu", the second button of a 1920 x 1080 dialog
    frames_until_menu();
    EXPECT_EQ(e.find_object_of_type<GameUI>(), nullptr);
    EXPECT_EQ(house.created - before, c.requests);
  }
}

TEST_F(InterstitialTest, ALaterRequestInTheSameSceneDropsTheAdStillOnItsWay) {
  engine::HouseAdsConfig config;
  config.delay = 3.0;
  CountingHouse& house = use_house(config);
  start_scene();
  // The last life goes (its ad asked for at 1.5 s, due at 4.5 s), then the boss dies at 2 s (its ad
  // asked for at 2.5 s, due at 5.5 s, after the reload at 5 s).
  ui().play_life = 1;
  const double died = e.time().time();
  ui().Player_Dead();
  run_until(died + 2.0);
  ui().Boss_Dead(1);
  run_until(died + 4.9);
  EXPECT_EQ(house.created, 2);
  EXPECT_FALSE(ads.covering());
  EXPECT_EQ(count("HandleAdLoaded event received"), 0) << "the first ad was dropped by the second request";
}

}  // namespace
