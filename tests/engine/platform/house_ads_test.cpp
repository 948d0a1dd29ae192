// House ads: loads and their outcome after the delay, the card's countdown, reward and close, ads
// destroyed mid-way, the card files and settings, and the platform holding the game under a card.

#include "engine/platform/house_ads.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/platform/presentation.h"
#include "engine/platform/settings.h"
#include "helpers/temp_dir.h"

namespace {

using engine::Ad;
using engine::AdFormat;
using engine::HouseAds;
using engine::HouseAdsConfig;

// Drives ads in fixed steps of a sixtieth of a second, so that an outcome can be pinned to an
// exact frame. The first fixture steps a HouseAds by hand: update ends loads and delivers what
// happened on a card, while cover_frame runs the card's countdown. The second runs a whole engine
// through e.frame and counts the game's own updates, to show when the game is held and when it
// resumes. An ad is created from the house, loaded, given its delay and only then shown.
constexpr double kStep = 1.0 / 60.0;

class HouseAdsTest : public ::testing::Test {
 protected:
  // Every event of `ad`, in order, as short words.
  void listen(Ad& ad) {
    // The handlers write to the fixture's one list, so two ads listened to in one test share it:
    // order across ads is kept, but not which ad spoke.
    ad.handlers.loaded = [this] { events.push_back("loaded"); };
    ad.handlers.failed_to_load = [this](const std::string& m) { events.push_back("failed:" + m); };
    ad.handlers.opening = [this] { events.push_back("opening"); };
    ad.handlers.closed = [this] { events.push_back("closed"); };
    ad.handlers.failed_to_show = [this](const std::string& m) { events.push_back("show failed:" + m); };
    ad.handlers.user_earned_reward = [this](const engine::AdReward& r) {
      // The cast drops the fraction, so an amount of 1 reads "reward:Reward:1" and not "1.000000".
      events.push_back("reward:" + r.type + ":" + std::to_string(static_cast<int>(r.amount)));
    };
  }
  static void steps(HouseAds& h, int n) {
    for (int i = 0; i < n; ++i) h.update(kStep);
  }
  // Runs the card alone and never calls update, so a test can look at the moment when a card has
  // ended but the game has not yet heard of it.
  static void card_steps(HouseAds& h, int n) {
    for (int i = 0; i < n; ++i) h.cover_frame(kStep);
  }
  static HouseAdsConfig quick() {
    HouseAdsConfig c;
    // Lengths are multiples of kStep so that tests can count frames: a load takes 10, a card 30.
    // Adding kStep ten times need not equal 10 * kStep to the bit, yet tests expect the load to
    // end on exactly the tenth step.
    c.delay = 10 * kStep;
    c.interstitial_seconds = 30 * kStep;
    c.rewarded_seconds = 30 * kStep;
    return c;
  }
  std::vector<std::string> events;
};

TEST_F(HouseAdsTest, ALoadEndsAfterItsDelayInFrameSteps) {
  struct Case {
    const char* what;
    bool fail_every_load;
    double fill_rate;
    std::string outcome;
  };
  // The failing case keeps a fill rate of 1, which shows that fail_every_load wins over it.
  const std::vector<Case> cases{{"filled", false, 1.0, "loaded"},
                                {"unfilled", false, 0.0, std::string("failed:") + HouseAds::kNoFillMessage},
                                {"failing", true, 1.0, std::string("failed:") + HouseAds::kFailMessage}};
  for (const Case& c : cases) {
    HouseAdsConfig config = quick();
    config.fail_every_load = c.fail_every_load;
    config.fill_rate = c.fill_rate;
    HouseAds house(config);
    Ad ad(AdFormat::interstitial, "unit", house.create(AdFormat::interstitial, "unit"));
    events.clear();
    listen(ad);
    ad.load();
    // Nine of the ten steps must give no event; the tenth gives exactly one.
    steps(house, 9);
    EXPECT_TRUE(events.empty()) << c.what;
    steps(house, 1);
    EXPECT_EQ(events, std::vector<std::string>{c.outcome}) << c.what;
    EXPECT_EQ(ad.is_loaded(), c.outcome == "loaded") << c.what;
  }
}

TEST_F(HouseAdsTest, WhichLoadsFillFollowsTheSeedAlone) {
  // Each call builds a new house, so the draws start again from the seed, and all 24 loads of a
  // call draw from that one house.
  const auto outcomes = [](uint64_t seed) {
    HouseAdsConfig config = quick();
    config.fill_rate = 0.5;
    config.seed = seed;
    HouseAds house(config);
    std::string s;
    for (int i = 0; i < 24; ++i) {
      Ad ad(AdFormat::rewarded, "unit", house.create(AdFormat::rewarded, "unit"));
      ad.load();
      steps(house, 10);
      s += ad.is_loaded() ? 'y' : 'n';
    }
    return s;
  };
  EXPECT_EQ(outcomes(7), outcomes(7));
  // Without both letters in the string, the equality above would also hold for a house that
  // ignores its fill rate.
  EXPECT_NE(outcomes(7).find('y'), std::string::npos);
  EXPECT_NE(outcomes(7).find('n'), std::string::npos);
}

TEST_F(HouseAdsTest, TheCardCountsDownAndReportsWhatWasWatchedOnlyInTheNextFrame) {
  struct Case {
    const char* what;
    AdFormat format;
    int card_frames;  // before the player presses close
    std::vector<std::string> after_close;
  };
  // A card lasts 30 frames, so 29 is the last count that earns no reward. The interstitial needs
  // all 30, because close does nothing before its countdown ends.
  const std::vector<Case> cases{
      {"rewarded, watched", AdFormat::rewarded, 30, {"reward:Reward:1", "closed"}},
      {"rewarded, closed early", AdFormat::rewarded, 29, {"closed"}},
      {"interstitial", AdFormat::interstitial, 30, {"closed"}},
  };
  for (const Case& c : cases) {
    HouseAds house(quick());
    Ad ad(c.format, "unit", house.create(c.format, "unit"));
    listen(ad);
    ad.load();
    steps(house, 10);
    // Drops "loaded", so that the list holds only what the show brings.
    events.clear();
    ad.show();
    EXPECT_EQ(events, std::vector<std::string>{"opening"}) << c.what << ": opening comes with the show";
    EXPECT_TRUE(house.covering());
    EXPECT_FALSE(ad.is_loaded()) << c.what << ": a shown ad is used up";
    card_steps(house, c.card_frames);
    house.close();
    EXPECT_FALSE(house.covering()) << c.what;
    EXPECT_EQ(events, std::vector<std::string>{"opening"}) << c.what << ": nothing reaches the game under the card";
    house.update(kStep);
    // Takes off "opening", checked above, so that the rest compares with after_close.
    events.erase(events.begin());
    EXPECT_EQ(events, c.after_close) << c.what;
    events.clear();
  }
}

TEST_F(HouseAdsTest, AnInterstitialClosesOnlyOnceItsCountdownEndsAndHeadlessItClosesItself) {
  HouseAdsConfig config = quick();
  HouseAds house(config);
  Ad ad(AdFormat::interstitial, "unit", house.create(AdFormat::interstitial, "unit"));
  ad.load();
  steps(house, 10);
  ad.show();
  card_steps(house, 29);
  EXPECT_FALSE(house.can_close());
  // An early close is ignored without an error: the card stays and the countdown goes on.
  house.close();
  EXPECT_TRUE(house.covering());
  card_steps(house, 1);
  EXPECT_TRUE(house.can_close());
  EXPECT_TRUE(house.covering()) << "in a window the player closes it";

  config.auto_close = true;
  HouseAds headless(config);
  Ad ad2(AdFormat::rewarded, "unit", headless.create(AdFormat::rewarded, "unit"));
  listen(ad2);
  ad2.load();
  steps(headless, 10);
  ad2.show();
  card_steps(headless, 29);
  EXPECT_TRUE(headless.covering());
  // The thirtieth step closes the card with no call to close, and it still counts as watched to
  // the end, so the reward comes before "closed".
  card_steps(headless, 1);
  EXPECT_FALSE(headless.covering());
  headless.update(kStep);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward:Reward:1", "closed"}));
}

TEST_F(HouseAdsTest, AnAdDestroyedMidwayRaisesNothingMoreAndTakesItsCardWithIt) {
  HouseAds house(quick());
  // Held by pointer so that the test can destroy it while its load is still under way.
  auto loading = std::make_unique<Ad>(AdFormat::interstitial, "unit", house.create(AdFormat::interstitial, "unit"));
  auto shown = std::make_unique<Ad>(AdFormat::rewarded, "unit", house.create(AdFormat::rewarded, "unit"));
  listen(*loading);
  listen(*shown);
  shown->load();
  steps(house, 10);
  // Started only after the other ad has its ten steps, so this load is still pending when the ad
  // is destroyed.
  loading->load();
  shown->show();
  events.clear();
  loading.reset();
  card_steps(house, 30);  // earned, but gone before the game hears of it
  shown->destroy();
  EXPECT_FALSE(house.covering());
  // Twice the load delay: long enough for the dropped load to end and for the card's reward to be
  // delivered, if either were still held.
  steps(house, 20);
  EXPECT_TRUE(events.empty());
  // Showing what is not loaded fails at once.
  Ad idle(AdFormat::interstitial, "unit", house.create(AdFormat::interstitial, "unit"));
  listen(idle);
  // The failure arrives inside show itself, with no update in between.
  idle.show();
  EXPECT_EQ(events, std::vector<std::string>{"show failed:house ads: the ad is not loaded"});
  EXPECT_FALSE(house.covering());
}

TEST_F(HouseAdsTest, CardFilesAreCheckedWithFileLineAndColumn) {
  const auto cards = engine::parse_house_ad_cards(
      "[[card]]\ntitle = \"A\"\nline = \"b\"\naccent = \"#ff0000\"\n[[card]]\ntitle = \"C\"\n", "ads/house.toml");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].title, "A");
  // A colour written without alpha comes out opaque.
  EXPECT_EQ(cards[0].accent, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(cards[1].line, "");

  // Each message is the expected start of the error, as file:line:column. The column is that of
  // the value, not the key: in accent = "red" the opening quote is the tenth character.
  const std::vector<std::pair<std::string, std::string>> bad{
      {"[[card]]\nline = \"no title\"\n", "ads/house.toml:1:1: a house ad card needs a title"},
      {"[[card]]\ntitle = \"A\"\naccent = \"red\"\n", "ads/house.toml:3:10: accent should be a colour"},
      {"[[card]]\ntitle = \"A\"\nsize = 3\n", "ads/house.toml:3:8: unknown card field \"size\""},
      {"[banner]\ntitle = \"A\"\n", "ads/house.toml:1:1: unknown table \"banner\""},
      {"[[card]]\ntitle = \n", "ads/house.toml:2:"},
  };
  for (const auto& [text, message] : bad) {
    try {
      engine::parse_house_ad_cards(text, "ads/house.toml");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const engine::ContentError& e) {
      // rfind from position 0 gives 0 only when the text starts with the message. The last case
      // relies on this: it fixes the line and leaves the rest open.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

TEST_F(HouseAdsTest, SettingsOutOfRangeAreReportedWhereTheyStandAndTheDefaultKept) {
  testing_support::TempDir dir;
  const std::string file = dir.path() + "/settings.toml";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // open reads it.
  std::ofstream(file) << "[ads]\nfill_rate = 1.5\ndelay = 0.25\n";
  engine::Log log;
  engine::LogCapture capture(log);
  engine::Settings settings;
  ASSERT_TRUE(settings.open(file, &log));
  const HouseAdsConfig c = HouseAdsConfig::from_settings(settings, &log);
  EXPECT_EQ(c.fill_rate, 1.0);
  EXPECT_EQ(c.delay, 0.25);
  // An assert, because the next check reads entry 0.
  ASSERT_EQ(capture.count_at_least(engine::LogLevel::warning), 1);
  EXPECT_NE(capture.entries()[0].message.find("settings.toml:2:13: ads.fill_rate should be from 0 to 1; using 1"),
            std::string::npos)
      << capture.entries()[0].message;
}

// --- the platform ------------------------------------------------------------------------------

// Counts the frames of the game it sees.
struct FrameCounter : engine::Behaviour {
  int frames = 0;
  void update() override { ++frames; }
};

class HouseAdsPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.path() + "/settings.toml")
        << "[ads]\ndelay = 0.5\nrewarded_seconds = 1.0\nrewarded_unit = \"my-rewarded\"\n";
    // Settings are opened before the presentation is attached to them. Setting up the ads is left
    // to each test, since each picks its own provider.
    ASSERT_TRUE(settings.open(dir.path() + "/settings.toml", &e.log()));
    presentation.attach(&settings);
    presentation.start_headless(engine::Screen{});
    counter = &e.create_object("counter").add_component<FrameCounter>();
  }
  engine::Ads& ads() { return *e.service<engine::Ads>(); }

  testing_support::TempDir dir;
  engine::Engine e;
  engine::Settings settings;
  // Declared after the engine it refers to, so it is destroyed first.
  engine::Presentation presentation{e};
  FrameCounter* counter = nullptr;
};

TEST_F(HouseAdsPlatformTest, TheGameIsHeldUnderACardAndResumesAsItLeftOff) {
  // An empty choice leaves the provider to the settings. These name none, and house ads are what
  // comes up.
  presentation.set_up_ads(&settings, "");
  ASSERT_NE(presentation.house_ads(), nullptr);
  EXPECT_EQ(ads().rewarded_unit_id, "my-rewarded");
  auto ad = ads().create_rewarded(ads().rewarded_unit_id);
  std::vector<std::string> seen;
  ad->handlers.user_earned_reward = [&](const engine::AdReward&) {
    seen.push_back("reward at " + std::to_string(counter->frames));
  };
  ad->handlers.closed = [&] { seen.push_back("closed at " + std::to_string(counter->frames)); };
  e.frame(kStep);
  ad->load();
  // A paused game does not stop a load.
  e.time().set_time_scale(0.0f);
  // The delay of 0.5 seconds is 30 frames of real time, reached here while game time stands still.
  for (int i = 0; i < 30; ++i) e.frame(kStep);
  ASSERT_TRUE(ad->is_loaded());
  e.time().set_time_scale(1.0f);

  e.frame(kStep);
  const double game_time = e.time().time();
  const int frames = counter->frames;
  ad->show();
  ASSERT_TRUE(ads().covering());
  // The rewarded card lasts 1 second, or 60 frames, so 59 leave it one short of its end.
  for (int i = 0; i < 59; ++i) e.frame(kStep);
  EXPECT_TRUE(ads().covering());
  EXPECT_EQ(counter->frames, frames) << "no frame of the game runs under the card";
  EXPECT_EQ(e.time().time(), game_time);
  EXPECT_TRUE(presentation.audio().paused());
  e.frame(kStep);  // the countdown ends and the card closes itself
  EXPECT_FALSE(ads().covering());
  EXPECT_TRUE(seen.empty());
  e.frame(kStep);
  EXPECT_FALSE(presentation.audio().paused());
  EXPECT_EQ(counter->frames, frames + 1);
  // Both handlers see the old count although the counter ends at frames + 1: the reports arrive in
  // the resumed frame before the counter's own update.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"reward at " + std::to_string(frames), "closed at " + std::to_string(frames)}));
}

TEST_F(HouseAdsPlatformTest, ThePlayerClosesACardWithItsButtonOrEscape) {
  presentation.set_up_ads(&settings, "house");
  HouseAds& house = *presentation.house_ads();
  house.set_input(&presentation.input());  // as in the window
  std::function<void(engine::Input&)> next;
  presentation.feed_input = [&](engine::Input& in) {
    if (next) next(in);
    // Each input is fed once; otherwise a press would repeat in every later frame.
    next = nullptr;
  };
  const auto tap = [&](engine::vec2 at) {
    // Press and release go in separate frames under the same finger id. The point is copied, as
    // the lambda runs later, inside e.frame.
    next = [at](engine::Input& in) { in.touch_begin(1, at); };
    e.frame(kStep);
    next = [at](engine::Input& in) { in.touch_end(1, at); };
    e.frame(kStep);
  };
  const auto shown = [&](engine::AdFormat format, std::vector<std::string>& seen) {
    auto ad = format == AdFormat::rewarded ? ads().create_rewarded("r") : ads().create_interstitial("i");
    ad->handlers.user_earned_reward = [&seen](const engine::AdReward&) { seen.push_back("reward"); };
    ad->handlers.closed = [&seen] { seen.push_back("closed"); };
    ad->load();
    // Up to 40 frames for a load that needs about 30, so a load that never ends cannot hang the
    // test.
    for (int i = 0; i < 40 && !ad->is_loaded(); ++i) e.frame(kStep);
    ad->show();
    e.frame(kStep);
    // The caller must keep the ad, since destroying it would take its card away. The handlers
    // refer to the caller's list, which has to outlive it.
    return ad;
  };

  // The rewarded video's button, half-way through: closed, and no reward.
  std::vector<std::string> seen;
  auto rewarded = shown(AdFormat::rewarded, seen);
  ASSERT_TRUE(ads().covering());
  // The point is given as shares of a 1280 by 720 screen: 960 across and about 619 down. Only a
  // few of the card's 60 frames have passed, so no reward is due.
  tap({1280 * 0.75f, 720 * 0.86f});
  EXPECT_FALSE(ads().covering());
  e.frame(kStep);
  EXPECT_EQ(seen, std::vector<std::string>{"closed"});

  // An interstitial ignores Escape until its countdown ends.
  seen.clear();
  auto interstitial = shown(AdFormat::interstitial, seen);
  const auto escape = [&] {
    next = [](engine::Input& in) { in.press_key(SDL_SCANCODE_ESCAPE); };
    e.frame(kStep);
    next = [](engine::Input& in) { in.release_key(SDL_SCANCODE_ESCAPE); };
    e.frame(kStep);
  };
  escape();
  EXPECT_TRUE(ads().covering());
  // Started headless, the card would close itself when the countdown ends, and Escape would have
  // nothing left to close.
  house.set_auto_close(false);
  for (int i = 0; i < 5 * 60; ++i) e.frame(kStep);
  EXPECT_TRUE(ads().covering()) << "in a window the card waits for the player";
  escape();
  EXPECT_FALSE(ads().covering());
  e.frame(kStep);
  EXPECT_EQ(seen, std::vector<std::string>{"closed"});
}

TEST_F(HouseAdsPlatformTest, TheCommandLineChoiceOverridesTheSettings) {
  // Replaces the file written in SetUp, so it has to be opened again. With a delay of 0, one frame
  // is enough for each load to end.
  std::ofstream(dir.path() + "/settings.toml") << "[ads]\nprovider = \"fail\"\ndelay = 0\n";
  ASSERT_TRUE(settings.open(dir.path() + "/settings.toml", &e.log()));
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", HouseAds::kFailMessage}, {"off", engine::Ads::kNoProvider}, {"house", ""}};
  // Only the empty choice reaches the provider in the settings, "fail"; "off" and "house" override
  // it.
  for (const auto& [choice, failure] : cases) {
    presentation.set_up_ads(&settings, choice);
    auto ad = ads().create_interstitial(ads().interstitial_unit_id);
    // Starts as "none" so that a load with no outcome cannot pass for success, which is the empty
    // string.
    std::string got = "none";
    ad->handlers.failed_to_load = [&](const std::string& m) { got = m; };
    ad->handlers.loaded = [&] { got = ""; };
    ad->load();
    e.frame(kStep);
    EXPECT_EQ(got, failure) << "choice \"" << choice << "\"";
  }
}

}  // namespace
