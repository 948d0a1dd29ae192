// The main menu: zone browsing and the lock, the unlock ladder, the switches, the exit dialog, the
// loader and the keys it writes, and the rewarded-video flow through the house provider.

#include "game/menu/menu_start.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/house_ads.h"
#include "engine/platform/key_store.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "game/play/game_manager.h"
#include "game/player/player_controller1.h"
#include "game/register.h"
#include "game/state/persisted_keys.h"

namespace {

using game::MenuStart;
using Ship = game::PlayerController1;

// The values on T_Menu that name objects must match the names built in menu_scene_text(). Others
// are looked for by the tests: "click" and "theme" are counted in the played sounds, "on" and
// "off" are compared as sprite names. The label text "placeholder" equals no expected text, so a
// label that passes a check was written by the menu.
constexpr const char* kTemplates = R"(
[T_Menu.MenuStart]
sound_btn = "click"
Loading_Bar = "Loading_Bar"
LoadingObj = "LoadingObj"
double1backimg = "double1backimg"
double2backimg = "double2backimg"
double3backimg = "double3backimg"
double4backimg = "double4backimg"
laser1backimg = "laser1backimg"
laser2backimg = "laser2backimg"
laser3backimg = "laser3backimg"
laser4backimg = "laser4backimg"
StartBut = "StartBut"
DialogVideo = "DialogVideo"
reward_oktxt = "reward_oktxt"
DialogExit = "DialogExit"
lock_img = "lock_img"
ZoneText = "ZoneText"
MusicBut = "MusicBut"
AutoShootBut = "AutoShootBut"
switchon = "on"
switchof = "off"
MenuMusic = "Music"
Double_Lock1 = "Double_Lock1"
Double_Lock2 = "Double_Lock2"
Double_Lock3 = "Double_Lock3"
Double_Text1 = "Double_Text1"
Double_Text2 = "Double_Text2"
Double_Text3 = "Double_Text3"
Laser_Lock1 = "Laser_Lock1"
Laser_Lock2 = "Laser_Lock2"
Laser_Lock3 = "Laser_Lock3"
Laser_Text1 = "Laser_Text1"
Laser_Text2 = "Laser_Text2"
Laser_Text3 = "Laser_Text3"
[T_Menu.AudioSource]

[T_Music.AudioSource]
clip = "theme"
loop = true

[T_Label.UiLabel]
text = "placeholder"
[T_Image.UiImage]
)";

// Builds the scene as text, one [[object]] table after another. LoadingObj and DialogVideo are not
// marked inactive, so a test that finds them hidden after start_menu() knows the menu hid them.
std::string menu_scene_text() {
  std::string s = "[[object]]\ntemplate = \"T_Menu\"\nname = \"MenuStart\"\n";
  // A null template gives an object with a name and no components. That is enough where a test
  // only asks whether the object is active.
  const auto add = [&s](const std::string& name, const char* templ) {
    s += "[[object]]\nname = \"" + name + "\"\n";
    if (templ) s += std::string("template = \"") + templ + "\"\n";
  };
  add("ZoneText", "T_Label");
  add("Music", "T_Music");
  add("lock_img", "T_Image");
  add("StartBut", "T_Image");
  add("MusicBut", "T_Image");
  add("AutoShootBut", "T_Image");
  add("DialogExit", nullptr);
  // A key belongs to the table opened last, so this line must directly follow the add() of
  // DialogExit.
  s += "active = false\n";
  for (int n = 1; n <= 4; ++n) {
    add("double" + std::to_string(n) + "backimg", "T_Image");
    add("laser" + std::to_string(n) + "backimg", "T_Image");
  }
  for (int n = 1; n <= 3; ++n) {
    for (const char* kind : {"Double_Lock", "Double_Text", "Laser_Lock", "Laser_Text"})
      add(kind + std::to_string(n), nullptr);
  }
  // The bar and the confirm label sit inside their panels, as in the real scene.
  s += "[[object]]\nname = \"LoadingObj\"\n[[object.children]]\nname = \"Loading_Bar\"\ntemplate = \"T_Image\"\n";
  // The child table attaches to the [[object]] opened just before it. An add() in between would
  // move the label to another parent.
  s += "[[object]]\nname = \"DialogVideo\"\n[[object.children]]\nname = \"reward_oktxt\"\ntemplate = \"T_Label\"\n";
  return s;
}

class MenuStartTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  // The menu's choices live in the global run state, so they go back to known values before each
  // test. Templates load before the scene that refers to them, and resolve() comes after all texts
  // are in. snake1 is an empty scene that only gives the loader somewhere to go.
  void SetUp() override {
    game::run_state.menu.is_music_on = game::run_state.menu.which_zone = game::run_state.menu.play_zone = 1;
    game::run_state.ship.is_auto_shoot = 0;
    game::run_state.ship.double_type = game::run_state.ship.laser_type = game::run_state.ship.missile_type = 1;
    engine::register_engine_behaviours(e.registry());
    game::register_behaviours(e.registry());
    e.templates().load_templates_text(kTemplates, "menu_test.toml", e.registry());
    e.templates().load_scene_text(menu_scene_text(), "scenes/Menus.toml", e.registry());
    e.templates().load_scene_text("", "scenes/snake1.toml", e.registry());
    e.templates().resolve();
    // plays() and clicks() count from audio.played, which needs recording switched on.
    audio.record = true;
    e.set_store(&store);
    e.set_service(&gui);
    e.set_service(&input);
    e.set_service(&audio);
    // The order matters: begin_frame() opens the input frame, then the queued press lands in it,
    // then the ads advance by one step. next_input is cleared after use, so a key is pressed in
    // one frame only. Advertising events can reach the menu only through frames run here, not
    // while watch_card() is looping.
    e.poll_input = [this](engine::Engine&) {
      input.begin_frame();
      if (next_input) next_input();
      next_input = nullptr;
      ads.update(kStep);
    };
    e.draw = [this](engine::Engine& en) {
      gui.begin_pass(screen, &input);
      en.run_gui_pass();
      gui.end_pass();
    };
  }

  // The house provider with `config`, on the engine as the advertising service.
  engine::HouseAds& use_house_ads(engine::HouseAdsConfig config = {}) {
    // The reference is taken before the provider moves into ads, which owns it from then on. Call
    // this before start_menu(), because the menu takes up the advertising service in start().
    auto h = std::make_unique<engine::HouseAds>(config);
    engine::HouseAds& ref = *h;
    ads.set_provider(std::move(h));
    e.set_service(&ads);
    return ref;
  }

  // The one frame after building lets the menu start and draw itself, so tests can check its state
  // right away.
  void start_menu() {
    e.build_scene(*e.templates().find_scene("Menus"));
    frame();
  }
  void frame() { e.frame(kStep); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames while a card covers the screen: the platform holds the game, only the card runs.
  void watch_card(engine::HouseAds& house, double seconds) {
    // Stops at the given time or as soon as the card closes itself, whichever comes first. It
    // never calls frame(), so a reward earned here stays pending until the test runs the next
    // frame.
    for (double t = 0; t < seconds && house.covering(); t += kStep) house.cover_frame(kStep);
  }

  MenuStart& menu() const { return *e.find_object_of_type<MenuStart>(); }
  engine::GameObject& object(const std::string& name) const {
    // Objects waiting to be destroyed are skipped, so a name is not matched to one on its way out.
    // A missing name throws, which fails the test with that name instead of dereferencing null.
    for (engine::GameObject* o : e.objects()) {
      if (o->name() == name && !o->destroy_pending()) return *o;
    }
    throw std::runtime_error("no object " + name);
  }
  bool shown(const std::string& name) const { return object(name).active_self(); }
  std::string text_of(const std::string& name) const { return object(name).get_component<engine::UiLabel>()->text; }
  engine::UiImage& image(const std::string& name) const { return *object(name).get_component<engine::UiImage>(); }
  // The locks and hints now shown, in the order Double_Lock1..3, Laser_Lock1..3, then the hint.
  std::string ladder() const {
    // With one reward the result is ".##### Double_Text2": the first lock is open, five are
    // closed, and the hint sits at the second. The space is added even when no hint shows, so the
    // fully open ladder is "...... " with a trailing space.
    std::string s;
    for (const char* kind : {"Double_Lock", "Laser_Lock"}) {
      for (int n = 1; n <= 3; ++n) s += shown(kind + std::to_string(n)) ? '#' : '.';
    }
    s += ' ';
    for (const char* kind : {"Double_Text", "Laser_Text"}) {
      for (int n = 1; n <= 3; ++n) {
        if (shown(kind + std::to_string(n))) s += std::string(kind) + std::to_string(n);
      }
    }
    return s;
  }
  // The list is not emptied between calls, so this is the total since the test began, not since
  // the last check.
  int plays(const char* clip) const {
    int n = 0;
    for (const auto& s : audio.played) n += s.name() == clip ? 1 : 0;
    return n;
  }
  int clicks() const { return plays("click"); }

  engine::Engine e;
  engine::KeyStore store;
  engine::Screen screen;
  engine::Gui gui;
  engine::Input input;
  engine::Audio audio;
  engine::Ads ads;
  std::function<void()> next_input;
  // Members are built in the order they are declared, so the capture must stay below e, whose log
  // it takes.
  engine::LogCapture capture{e.log()};
};

// No key is stored, so what shows comes from the menu's own defaults and the values set in
// SetUp().
TEST_F(MenuStartTest, AFreshStoreStartsAtZoneOneWithMusicOnAndVariantOne) {
  start_menu();
  EXPECT_EQ(text_of("ZoneText"), "Zone 1");
  EXPECT_FALSE(shown("lock_img"));
  EXPECT_TRUE(shown("StartBut"));
  EXPECT_FALSE(shown("LoadingObj"));
  EXPECT_FALSE(shown("DialogVideo"));
  EXPECT_FALSE(shown("DialogExit"));
  EXPECT_EQ(image("MusicBut").sprite.name(), "on");
  EXPECT_EQ(image("AutoShootBut").sprite.name(), "off");
  EXPECT_EQ(image("double1backimg").color, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(image("double2backimg").color, engine::Color::white());
  EXPECT_EQ(image("laser1backimg").color, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(ladder(), "###### Double_Text1");
}

// With play_zone at 3, zones 1 to 3 are open. The arrows still browse all seven, so left from 1
// gives 7 and right from there gives 1 again, with one click sound per press.
TEST_F(MenuStartTest, ZoneArrowsWrapBothWaysAndOnlyOpenZonesStart) {
  store.set_int("play_zone", 3);
  start_menu();
  menu().Arrow_Left();
  EXPECT_EQ(game::run_state.menu.which_zone, 7);
  EXPECT_EQ(text_of("ZoneText"), "Zone 7");
  menu().Arrow_Right();
  EXPECT_EQ(text_of("ZoneText"), "Zone 1");
  EXPECT_EQ(clicks(), 2);

  // Zones 4 to 7 show the lock and do not start; 1 to 3 start.
  for (int zone = 1; zone <= 7; ++zone) {
    // Setting the zone directly skips the arrows, and with them the redraw, so Redraw_Zone() has
    // to be called by hand.
    game::run_state.menu.which_zone = zone;
    menu().Redraw_Zone();
    EXPECT_EQ(shown("lock_img"), zone > 3) << "zone " << zone;
  }
  for (int zone = 4; zone <= 7; ++zone) {
    game::run_state.menu.which_zone = zone;
    // The lock is hidden first, so seeing it afterwards proves that Start_Game() itself put it up
    // when it refused.
    object("lock_img").set_active(false);
    menu().Start_Game();
    EXPECT_TRUE(shown("lock_img")) << "zone " << zone;
    EXPECT_TRUE(shown("StartBut"));
    EXPECT_FALSE(menu().loading());
    EXPECT_EQ(e.scene_load(), nullptr);
    EXPECT_EQ(store.get_int("which_zone", -1), -1) << "a closed zone writes nothing";
  }
  game::run_state.menu.which_zone = 3;
  menu().Start_Game();
  EXPECT_TRUE(menu().loading());
  EXPECT_EQ(store.get_int("which_zone", -1), 3);
}

// Rewards open the variants in a fixed order: double 2, 3, 4, then laser 2, 3, 4. Lock n therefore
// stands for variant n + 1, and the hint marks the next one to earn. Three rewards clear the
// double locks and move the hint to Laser_Text1; five leave only laser 4 closed.
TEST_F(MenuStartTest, TheUnlockLadderFollowsTheRewardsEarned) {
  struct Case {
    int rewards;
    std::string ladder;
    std::vector<bool> selectable;  // double 1..4, laser 1..4
  };
  // Seven rewards look the same as six, since nothing is left to open. The -1 row shows that
  // drawing and choosing are decided apart: no lock or hint is drawn, yet only variant 1 of each
  // weapon can be picked.
  const std::vector<Case> cases{
      {0, "###### Double_Text1", {true, false, false, false, true, false, false, false}},
      {1, ".##### Double_Text2", {true, true, false, false, true, false, false, false}},
      {3, "...### Laser_Text1", {true, true, true, true, true, false, false, false}},
      {5, ".....# Laser_Text3", {true, true, true, true, true, true, true, false}},
      {6, "...... ", {true, true, true, true, true, true, true, true}},
      {7, "...... ", {true, true, true, true, true, true, true, true}},
      {-1, "...... ", {true, false, false, false, true, false, false, false}},
  };
  start_menu();
  for (const Case& c : cases) {
    store.set_int("double_bounces", c.rewards);
    menu().start();  // a fresh menu start reads the count again
    EXPECT_EQ(ladder(), c.ladder) << c.rewards << " rewards";
    using Op = void (MenuStart::*)();
    // The order must match the columns of selectable, doubles first and then lasers, because the
    // loop below uses one index for both.
    const Op ops[] = {&MenuStart::Double1_Selected, &MenuStart::Double2_Selected, &MenuStart::Double3_Selected,
                      &MenuStart::Double41_Selected, &MenuStart::Laser1_Selected,  &MenuStart::Laser2_Selected,
                      &MenuStart::Laser3_Selected,   &MenuStart::Laser4_Selected};
    for (int i = 0; i < 8; ++i) {
      // Start from a variant no button picks, so variant 1 being chosen shows too.
      game::run_state.ship.double_type = game::run_state.ship.laser_type = 9;
      // The dialog stays open once raised, so it is hidden before each press to tie its state to
      // that press alone.
      object("DialogVideo").set_active(false);
      (menu().*ops[i])();
      // For i = 5 this gives variant 2 and, since i is not below 4, the laser: Laser2_Selected.
      // With three rewards that press must leave the type at 9 and open the video offer; with five
      // it must set 2 and leave the offer closed.
      const int variant = i % 4 + 1;
      const int chosen = i < 4 ? game::run_state.ship.double_type : game::run_state.ship.laser_type;
      EXPECT_EQ(chosen == variant, c.selectable[static_cast<size_t>(i)]) << c.rewards << " rewards, op " << i;
      EXPECT_EQ(shown("DialogVideo"), !c.selectable[static_cast<size_t>(i)]) << c.rewards << " rewards, op " << i;
    }
  }
}

TEST_F(MenuStartTest, TheChosenVariantIsDrawnGreenAndOutOfRangeTypesDrawAsFour) {
  start_menu();
  const engine::Color green{0, 1, 0, 1};
  // Each pair is the stored type and the button that should light up. 0 and 9 match no button of
  // their own and fall to the fourth, so exactly one button per row is green whatever the type.
  for (const auto& [type, lit] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 4}, {9, 4}}) {
    game::run_state.ship.double_type = game::run_state.ship.laser_type = type;
    menu().Redraw_Double();
    menu().Redraw_Laser();
    for (int n = 1; n <= 4; ++n) {
      EXPECT_EQ(image("double" + std::to_string(n) + "backimg").color == green, n == lit) << "type " << type;
      EXPECT_EQ(image("laser" + std::to_string(n) + "backimg").color == green, n == lit) << "type " << type;
    }
  }
}

// The stored 5 is not 1, so the button shows off and the tune stays silent. The press then has to
// give 1, not some value derived from 5.
TEST_F(MenuStartTest, AStoredMusicValueOfFiveShowsOffAndOnePressTurnsItOn) {
  store.set_int("is_music_on", 5);
  store.set_int("is_auto_shoot", 1);
  start_menu();
  EXPECT_EQ(image("MusicBut").sprite.name(), "off");
  EXPECT_EQ(image("AutoShootBut").sprite.name(), "on");
  EXPECT_EQ(plays("theme"), 0) << "the menu's tune follows the switch";
  menu().MusicOnOff_Select();
  EXPECT_EQ(game::run_state.menu.is_music_on, 1);
  EXPECT_EQ(image("MusicBut").sprite.name(), "on");
  EXPECT_EQ(plays("theme"), 1);
  menu().AutoShootOnOff_Select();
  EXPECT_EQ(game::run_state.ship.is_auto_shoot, 0);
  EXPECT_EQ(image("AutoShootBut").sprite.name(), "off");
  EXPECT_EQ(store.get_int("is_music_on", -1), 5) << "choices reach the store only when play starts";
}

TEST_F(MenuStartTest, EscapeOpensTheExitDialogWhoseButtonsCloseItOrQuit) {
  start_menu();
  // The press is queued, not made here, so that it falls inside the input frame that the next
  // frame() opens.
  next_input = [this] { input.press_key(SDL_SCANCODE_ESCAPE); };
  frame();
  EXPECT_TRUE(shown("DialogExit"));
  menu().Exit_Cancel_But();
  EXPECT_FALSE(shown("DialogExit"));
  EXPECT_FALSE(e.quit_requested());
  // The handler is called while the dialog is closed, so quitting does not depend on it being
  // shown. It only raises a request on the engine, which the test can read.
  menu().Exit_OK_But();
  EXPECT_TRUE(e.quit_requested());
}

TEST_F(MenuStartTest, StartingPlayWritesTheChoicesAndAFreshRunThenLoadsTheGameSceneWhileTheBarFills) {
  // Four pieces of preparation: the bar moves a quarter a frame.
  e.add_scene_preparer([](const engine::SceneSpec&, std::vector<std::function<void()>>& jobs) {
    for (int i = 0; i < 4; ++i) jobs.push_back([] {});
  });
  // Zone 2 is the last open one here, which makes zone 3 the locked neighbour that the arrows try
  // to reach further down.
  store.set_int("play_zone", 2);
  // SetUp() leaves missile_type at 1 in the run state, so the 2 expected later shows that starting
  // play does not overwrite the stored value with that 1.
  store.set_int("missile_type", 2);
  for (const char* k : {"isdouble", "islaser", "ismissile", "speed_cnt", "bounce_cnt", "magicb_cnt", "score"})
    store.set_int(k, 9);
  game::run_state.score.Score = 1234;
  start_menu();
  menu().Arrow_Right();
  menu().MusicOnOff_Select();
  menu().AutoShootOnOff_Select();
  store.set_int("double_bounces", 1);
  // This second start() reads the reward count just stored, and one reward is what makes
  // Double2_Selected() a valid choice. The zone, music and auto-shoot fields are set after it, so
  // the values checked below do not depend on what start() loaded into them.
  menu().start();
  game::run_state.menu.which_zone = 2;
  game::run_state.menu.is_music_on = 0;
  game::run_state.ship.is_auto_shoot = 1;
  menu().Double2_Selected();
  menu().Laser1_Selected();

  menu().Start_Game();
  EXPECT_FALSE(shown("StartBut"));
  EXPECT_TRUE(shown("LoadingObj"));
  // The first six keys are the player's choices. The rest belong to a run in progress: they were
  // filled with 9 above and must all return to 0, or a new game would begin with the previous
  // run's pickups and score.
  const std::vector<std::pair<const char*, int>> written{
      {"is_auto_shoot", 1}, {"laser_type", 1}, {"missile_type", 2}, {"double_type", 2}, {"is_music_on", 0},
      {"which_zone", 2},    {"isdouble", 0},   {"islaser", 0},      {"ismissile", 0},   {"speed_cnt", 0},
      {"bounce_cnt", 0},    {"magicb_cnt", 0}, {"score", 0}};
  for (const auto& [key, value] : written) EXPECT_EQ(store.get_int(key, -1), value) << key;
  EXPECT_EQ(game::run_state.score.Score, 0);
  // The choices are the class-level fields play reads.
  EXPECT_EQ(game::run_state.menu.is_music_on, 0);
  EXPECT_EQ(game::run_state.ship.is_auto_shoot, 1);
  EXPECT_EQ(game::run_state.menu.which_zone, 2);
  // The zone is settled once loading begins: the arrows cannot slip a locked zone 3 into play.
  menu().Arrow_Right();
  menu().Arrow_Left();
  menu().Arrow_Left();
  EXPECT_EQ(game::run_state.menu.which_zone, 2);
  EXPECT_FALSE(shown("lock_img"));

  ASSERT_NE(e.scene_load(), nullptr);
  std::vector<float> fills;
  // The count of 10 ends the loop if the load never finishes. The bar is read only while the menu
  // scene is still up, because object() throws once Loading_Bar has gone with it.
  while (e.scene_name() != "snake1" && fills.size() < 10) {
    frame();
    if (e.scene_name() != "snake1") fills.push_back(image("Loading_Bar").fill_amount);
  }
  EXPECT_EQ(e.scene_name(), "snake1");
  ASSERT_GE(fills.size(), 2u);
  for (size_t i = 1; i < fills.size(); ++i) EXPECT_GT(fills[i], fills[i - 1]);
  // Log lines are matched letter for letter, spelling included, so changing a message in the menu
  // breaks these checks.
  EXPECT_TRUE(capture.contains("MenuStart destory!!"));
  EXPECT_TRUE(capture.contains("rewardedAd destroyed"));
}

// --- rewarded videos -------------------------------------------------------------------------

TEST_F(MenuStartTest, ConfirmingWithNoVideoLoadedStartsALoadAndTheLabelFollowsTheEventsFrameByFrame) {
  // The load answers after ten steps. start_menu() runs one frame and twelve more follow, which
  // leaves room for the failure to arrive and for the label to be redrawn.
  engine::HouseAdsConfig config;
  config.delay = 10 * kStep;
  config.fill_rate = 0.0;  // the first load does not fill
  use_house_ads(config);
  start_menu();
  frames(12);
  EXPECT_TRUE(capture.contains("HandleRewardedAdFailedToLoad event received with message: house ads: no fill"));
  EXPECT_EQ(text_of("reward_oktxt"), "Failed");
  EXPECT_EQ(menu().status(), MenuStart::ADS_IDLE);

  // Nothing retries by itself.
  frames(30);
  EXPECT_EQ(text_of("reward_oktxt"), "Failed");

  // The player confirms again: the offer closes at once; the label changes in the next frame.
  menu().Open_DialoVideo();
  // No video is loaded, so OK asks for one instead of opening a card. The status changes inside
  // the call, while the label waits for the menu's next frame.
  menu().Reward_DialogOK();
  EXPECT_FALSE(shown("DialogVideo"));
  EXPECT_EQ(menu().status(), MenuStart::ADS_LOADING);
  EXPECT_EQ(text_of("reward_oktxt"), "Failed");
  frame();
  EXPECT_EQ(text_of("reward_oktxt"), "Loading");
}

// Two rewards leave double 4 as the next closed variant. Picking it opens the offer, and a full
// watch must raise the count to 3, store it and make the same button work.
TEST_F(MenuStartTest, AWatchedVideoUnlocksTheNextVariantAndIsWrittenAtOnce) {
  engine::HouseAdsConfig config;
  config.delay = 5 * kStep;
  config.rewarded_seconds = 1.0;
  engine::HouseAds& house = use_house_ads(config);
  store.set_int("double_bounces", 2);
  start_menu();
  frames(6);
  EXPECT_TRUE(capture.contains("HandleRewardedAdLoaded event received"));
  EXPECT_EQ(text_of("reward_oktxt"), "Watch");

  menu().Double41_Selected();
  EXPECT_TRUE(shown("DialogVideo"));
  menu().Reward_DialogOK();
  ASSERT_TRUE(house.covering());
  EXPECT_TRUE(capture.contains("HandleRewardedAdOpening event received"));
  // The watch lasts as long as rewarded_seconds, so the reward is earned, but the card stays up
  // until close() because auto_close is not set.
  watch_card(house, 1.0);
  house.close();
  EXPECT_FALSE(house.covering());
  EXPECT_EQ(menu().double_bounces_count(), 2) << "nothing is granted while the card is up";

  // This single frame delivers what the card left pending: the reward is counted and stored, the
  // ladder redrawn, and the close starts the next load, which the five-step delay keeps at
  // "Loading".
  frame();
  EXPECT_TRUE(capture.contains("HandleRewardedAdRewarded event received for 1 Reward"));
  EXPECT_TRUE(capture.contains("reward+1"));
  EXPECT_TRUE(capture.contains("HandleRewardedAdClosed event received"));
  EXPECT_EQ(menu().double_bounces_count(), 3);
  EXPECT_EQ(store.get_int("double_bounces", -1), 3);
  EXPECT_EQ(ladder(), "...### Laser_Text1");
  EXPECT_EQ(text_of("reward_oktxt"), "Loading") << "a closed video asks for the next one";
  menu().Double41_Selected();
  EXPECT_EQ(game::run_state.ship.double_type, 4);
}

// Only one of the two seconds needed is watched before the card is closed. The two frames
// afterwards give a late reward time to show up, and reading -1 from the store means the key was
// never written.
TEST_F(MenuStartTest, AVideoClosedBeforeItsRewardGrantsNothing) {
  engine::HouseAdsConfig config;
  config.delay = 0;
  config.rewarded_seconds = 2.0;
  engine::HouseAds& house = use_house_ads(config);
  start_menu();
  frame();
  menu().Reward_DialogOK();
  ASSERT_TRUE(house.covering());
  watch_card(house, 1.0);
  house.close();
  frames(2);
  EXPECT_TRUE(capture.contains("HandleRewardedAdClosed event received"));
  EXPECT_FALSE(capture.contains("reward+1"));
  EXPECT_EQ(menu().double_bounces_count(), 0);
  EXPECT_EQ(store.get_int("double_bounces", -1), -1);
}

// Round 0 takes the count from 6 to 7, and round 1 leaves it at 7.
TEST_F(MenuStartTest, RewardsStopAtSevenButTheEighthIsStillLoggedAndWritten) {
  engine::HouseAdsConfig config;
  config.delay = 0;
  config.rewarded_seconds = 0.5;
  config.auto_close = true;
  engine::HouseAds& house = use_house_ads(config);
  store.set_int("double_bounces", 6);
  start_menu();
  for (int round = 0; round < 2; ++round) {
    // Each round needs a loaded video before OK can open a card. With no delay, two frames are
    // enough for the first load and for the one requested when the previous card closed.
    frames(2);
    menu().Reward_DialogOK();
    ASSERT_TRUE(house.covering()) << "round " << round;
    watch_card(house, 1.0);
    frame();
    EXPECT_EQ(menu().double_bounces_count(), 7) << "round " << round;
  }
  int granted = 0;
  // contains() could not tell one grant from two, so the entries are counted. Both rounds must
  // log, even though only the first changes the count.
  for (const auto& entry : capture.entries()) granted += entry.message == "reward+1" ? 1 : 0;
  EXPECT_EQ(granted, 2);
  EXPECT_EQ(store.get_int("double_bounces", -1), 7);
}

TEST_F(MenuStartTest, WithoutAProviderTheOfferReadsFailedAndAThrowingServiceLeavesTheMenuWorking) {
  start_menu();  // no advertising service at all
  EXPECT_TRUE(capture.contains("HandleRewardedAdFailedToLoad event received with message: no ad provider"));
  frame();
  EXPECT_EQ(text_of("reward_oktxt"), "Failed");

  // initialize() throws in place of reporting back, which the menu has to catch inside start().
  // The text of the exception must end up in its log line.
  struct Broken : engine::AdProvider {
    std::string name() const override { return "broken"; }
    void initialize(std::function<void()>) override { throw std::runtime_error("no network"); }
    std::unique_ptr<engine::AdBackend> create(engine::AdFormat, const std::string&) override { return nullptr; }
  };
  ads.set_provider(std::make_unique<Broken>());
  e.set_service(&ads);
  // start() has to run again to pick up the service set just above. It ends with no rewarded ad,
  // so the OK press below must take the null path and log instead of using it.
  menu().start();
  EXPECT_TRUE(capture.contains("ads ini failed=no network"));
  EXPECT_EQ(menu().rewarded_ad(), nullptr);
  menu().Reward_DialogOK();
  EXPECT_TRUE(capture.contains("ADS is null"));
  // An ordinary press still moves from zone 1 to 2, which shows that the failed start did not stop
  // the rest of the menu.
  menu().Arrow_Right();
  EXPECT_EQ(text_of("ZoneText"), "Zone 2");
}

}  // namespace
