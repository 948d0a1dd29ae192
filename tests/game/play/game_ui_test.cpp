// The in-game controller: which level script runs, lives and the death sequences, boss defeats and
// the zone they open, pause, the clock, the HUD updates and the dialogs with their geometry.

#include "game/play/game_ui.h"

#include <gtest/gtest.h>

#include "engine/platform/ads.h"
#include "game/levels/level_scripts.h"
#include "game/state/persisted_keys.h"
#include "tests/game/play/play_scene.h"

namespace {

using engine::GuiCommand;
using game::GameUI;
using game::MenuStart;
using Ship = game::PlayerController1;

// Drives the in-game controller through a whole play scene and observes it from outside: active
// objects, label texts, recorded GUI commands, the log, the store and game::run_state. A test
// usually sets the run state, calls start_scene(), triggers an event on the controller and
// advances game time to just before and then onto the moment an effect is due. The menu's zone
// must be set before start_scene(), because the controller chooses its level script at start.
// Dialogs are drawn by a GUI pass, so a frame has to run before their commands can be inspected or
// their effect on time and sound is seen.
class GameUITest : public play_testing::PlayScene {
 protected:
  // Index 0 stands for Level1, so zone n is expected at index n - 1. Comparing the whole vector
  // also catches a second script left running.
  std::vector<bool> level_scripts_enabled() const {
    const engine::GameObject& o = ui().game_object();
    return {o.get_component<game::Level1>()->enabled(), o.get_component<game::Level2>()->enabled(),
            o.get_component<game::Level3>()->enabled(), o.get_component<game::Level4>()->enabled(),
            o.get_component<game::Level5>()->enabled(), o.get_component<game::Level6>()->enabled(),
            o.get_component<game::Level7>()->enabled()};
  }
  // Gives a count and not which icons are on; the life icon test checks them one by one as well.
  int life_icons_shown() const {
    int n = 0;
    for (int i = 1; i <= 5; ++i) n += object("PlayLift" + std::to_string(i)).active_self() ? 1 : 0;
    return n;
  }
  // Finds the first command of that kind, with empty text matching whatever the command says, and
  // gives nullptr if there is none. The pointer leads into the GUI's own list, so use it before
  // another frame draws.
  const GuiCommand* command(GuiCommand::Kind kind, const std::string& text = {}) const {
    for (const GuiCommand& c : gui.commands()) {
      if (c.kind == kind && (text.empty() || c.text == text)) return &c;
    }
    return nullptr;
  }
  // Turns a button's rectangle into a tap position: {672, 450, 576, 180} gives (960, 540).
  static engine::vec2 centre(const engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
  // Every key a death or a boss defeat may write, with a value no code writes.
  void fill_store_with_sentinels() {
    // A key still at 99 afterwards was not written, which separates an untouched key from one that
    // was saved as 0. Call this after start_scene(), or the scene would start from the sentinels.
    for (std::string_view k : {game::keys::isdouble, game::keys::islaser, game::keys::ismissile, game::keys::speed_cnt,
                               game::keys::bounce_cnt, game::keys::magicb_cnt, game::keys::score,
                               game::keys::play_zone, game::keys::which_zone, game::keys::Game_HiScore})
      store.set_int(k, 99);
  }
  // Compares the whole message, so a longer line that merely contains the text is not counted.
  int times_logged(std::string_view message) const {
    int n = 0;
    for (const auto& entry : capture.entries()) n += entry.message == message ? 1 : 0;
    return n;
  }
  // Gives the time of the first match, so clear the capture beforehand if an earlier event could
  // have logged the same text. The -1 for no match lies far from the times the tests expect and
  // makes their comparison fail.
  double logged_at(std::string_view message) const {
    for (const auto& entry : capture.entries()) {
      if (entry.message == message) return entry.time;
    }
    return -1;
  }
  // Built with the fixture, before a test body calls start_scene(), so messages logged during
  // start-up are captured too.
  engine::LogCapture capture{e.log()};
};

TEST_F(GameUITest, StartRunsOnlyTheChosenZoneScriptAndLabelsIt) {
  game::run_state.menu.which_zone = 4;
  start_scene();
  EXPECT_EQ(level_scripts_enabled(), (std::vector<bool>{false, false, false, true, false, false, false}));
  EXPECT_EQ(label("ZoneText").text, "Zone 4");
  EXPECT_EQ(ui().Mode, GameUI::kPlaying);
  EXPECT_EQ(ui().play_life, 5);
  // Five lives give four icons, since the life in play is not shown among those in reserve.
  EXPECT_EQ(life_icons_shown(), 4);
  EXPECT_FALSE(object("PlayLift5").active_self());
  EXPECT_FALSE(object("Scenery6").active_self());
  EXPECT_FALSE(object("Scenery7").active_self());
  EXPECT_TRUE(capture.contains("Before Ads initial"));
  EXPECT_EQ(capture.count_at_least(engine::LogLevel::warning), 0);
}

TEST_F(GameUITest, AZoneOutsideOneToSevenRunsNoScriptAndLeavesTheLabel) {
  // 8 is the first number past the last zone.
  game::run_state.menu.which_zone = 8;
  start_scene();
  EXPECT_EQ(level_scripts_enabled(), std::vector<bool>(7, false));
  EXPECT_EQ(label("ZoneText").text, "placeholder");
}

TEST_F(GameUITest, StartUndoesAPauseLeftBehind) {
  // Both are set before the scene exists, as if an earlier scene had ended while paused; the new
  // controller has to clear them itself.
  audio.set_paused(true);
  e.time().set_time_scale(0.0f);
  start_scene();
  EXPECT_FALSE(audio.paused());
  EXPECT_EQ(e.time().time_scale(), 1.0f);
}

TEST_F(GameUITest, LifeIconsShowTheLivesInReserve) {
  start_scene();
  // Lives left -> icons, for every value the controller may be handed.
  const std::vector<std::pair<int, int>> cases{{5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 0}, {0, 0}, {-1, 0}, {6, 0}};
  for (const auto& [life, icons] : cases) {
    // An icon count is life - 1 for lives 1 to 5. Outside that range no icon shows, so 6 gives
    // none and is not clamped to five.
    ui().Show_PlayerLife(life);
    EXPECT_EQ(life_icons_shown(), icons) << "life " << life;
    // Icons fill from PlayLift1 upwards: with life 3, icons 1 and 2 are on and 3 to 5 are off.
    // Each call must also switch off what the call before it left on.
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(object("PlayLift" + std::to_string(i)).active_self(), i <= icons) << "life " << life << " icon " << i;
  }
}

TEST_F(GameUITest, DeathWithLivesLeftSavesTheKeptPowerUpsAndOffersAContinueTwoSecondsLater) {
  start_scene();
  ui().Enable_MagicBall(1);
  fill_store_with_sentinels();
  // All three weapons are on in the run state, so the zeros read back below come from the death's
  // own rule and are no copy of these values.
  game::run_state.ship.isdouble = game::run_state.ship.islaser = game::run_state.ship.ismissile = true;
  game::run_state.ship.speed_cnt = 3;
  game::run_state.ship.bounce_cnt = 4;
  game::run_state.ship.magicb_cnt = 2;
  // Taken before the call, because the delays that follow are measured in game time from the
  // moment of death.
  const double died = e.time().time();
  ui().Player_Dead();

  EXPECT_TRUE(capture.contains("player life=4"));
  EXPECT_EQ(life_icons_shown(), 3);
  EXPECT_FALSE(object("MagicBall1").active_self());
  EXPECT_TRUE(game::run_state.ui.no_exit);
  // Written at once, before any dialog: weapons and speed-ups lost, the bar and options kept.
  EXPECT_EQ(store.get_int("isdouble", -1), 0);
  EXPECT_EQ(store.get_int("islaser", -1), 0);
  EXPECT_EQ(store.get_int("ismissile", -1), 0);
  EXPECT_EQ(store.get_int("speed_cnt", -1), 0);
  EXPECT_EQ(store.get_int("bounce_cnt", -1), 4);
  EXPECT_EQ(store.get_int("magicb_cnt", -1), 2);
  for (const char* untouched : {"score", "play_zone", "which_zone", "Game_HiScore"})
    EXPECT_EQ(store.get_int(untouched, -1), 99) << untouched;

  // The pause button and Escape are refused until the dialog opens.
  ui().Pause_But();
  EXPECT_TRUE(capture.contains("Pause_But"));
  press_escape();
  EXPECT_EQ(ui().Mode, GameUI::kPlaying);
  EXPECT_EQ(e.time().time_scale(), 1.0f);

  // Checking 0.05 s early and then on time pins the delay: at 1.95 s play still runs, at 2.0 s the
  // offer is open.
  run_until(died + 2.0 - 0.05);
  EXPECT_EQ(ui().Mode, GameUI::kPlaying);
  run_until(died + 2.0);
  EXPECT_EQ(ui().Mode, GameUI::kContinue);
  EXPECT_FALSE(game::run_state.ui.no_exit);
  frame();  // the dialog's GUI pass holds the game
  EXPECT_EQ(e.time().time_scale(), 0.0f);
  EXPECT_TRUE(audio.paused());
  // Neither Escape nor the pause button can replace the offer with a pause.
  press_escape();
  ui().Pause_But();
  EXPECT_EQ(ui().Mode, GameUI::kContinue);
}

TEST_F(GameUITest, TheFifthDeathRequestsAnAdAtOneAndAHalfSecondsAndEndsTheGameAtThree) {
  start_scene();
  run_for(0.5);
  // Four deaths take the lives from 5 to 1. Each 2.1 s run passes the 2 s delay of the continue
  // offer, and the tap accepts it, which returns the controller to play before the next death.
  for (int i = 0; i < 4; ++i) {
    ui().Player_Dead();
    run_for(2.1);
    tap(centre({672, 450, 576, 180}));  // "OK"
    ASSERT_EQ(ui().Mode, GameUI::kPlaying);
  }
  ASSERT_EQ(ui().play_life, 1);
  EXPECT_EQ(life_icons_shown(), 0);
  // The earlier deaths have already written to the store, so the sentinels go in here to isolate
  // what the last one does. Clearing the log likewise leaves just this death's messages.
  fill_store_with_sentinels();
  capture.clear();
  const double died = e.time().time();
  ui().Player_Dead();
  EXPECT_TRUE(capture.contains("player life=0"));

  // 2.95 s is well past the 2 s at which a continue offer would have opened, so still being in
  // play shows that none was scheduled.
  run_until(died + 3.0 - 0.05);
  EXPECT_EQ(ui().Mode, GameUI::kPlaying) << "no continue offer after the last life";
  run_until(died + 3.0);
  EXPECT_EQ(ui().Mode, GameUI::kGameOver);
  EXPECT_FALSE(game::run_state.ui.no_exit);
  // no_exit is already false here, so it is the game over mode itself that makes the button do
  // nothing.
  ui().Pause_But();
  EXPECT_EQ(ui().Mode, GameUI::kGameOver);
  // With no advertising provider the request fails, is logged once, and play goes on.
  EXPECT_NEAR(logged_at("HandleFailedToReceiveAd event received with message: no ad provider"), died + 1.5, 1e-6);
  for (const char* key : {"isdouble", "bounce_cnt", "score", "play_zone", "which_zone", "Game_HiScore"})
    EXPECT_EQ(store.get_int(key, -1), 99) << "the last death writes nothing: " << key;
}

TEST_F(GameUITest, BossDefeatSavesTheRunAndReloadsTheGameSceneForTheNextZone) {
  game::run_state.menu.which_zone = 2;
  // Zone 5 is already open while the boss of zone 2 falls. The next zone, 3, is lower than 5, so
  // play_zone must stay as it is and its stored sentinel must survive.
  game::run_state.menu.play_zone = 5;
  start_scene();
  game::run_state.ship.isdouble = true;
  game::run_state.ship.speed_cnt = 2;
  game::run_state.ship.bounce_cnt = 3;
  game::run_state.score.Score = 1200;
  fill_store_with_sentinels();
  const double killed = e.time().time();
  // Saving happens inside this call; the advertisement request and the scene reload follow at 0.5
  // s and 3 s of game time.
  ui().Boss_Dead(2);

  EXPECT_EQ(store.get_int("isdouble", -1), 1);
  EXPECT_EQ(store.get_int("islaser", -1), 0);
  EXPECT_EQ(store.get_int("speed_cnt", -1), 2);
  EXPECT_EQ(store.get_int("bounce_cnt", -1), 3);
  EXPECT_EQ(store.get_int("score", -1), 1200);
  EXPECT_EQ(store.get_int("play_zone", -1), 99) << "an earlier zone's boss never lowers play_zone";
  EXPECT_EQ(game::run_state.menu.play_zone, 5);
  EXPECT_EQ(game::run_state.menu.which_zone, 3);
  EXPECT_EQ(store.get_int("which_zone", -1), 3);
  EXPECT_EQ(store.get_int("Game_HiScore", -1), 99);

  run_until(killed + 0.5);
  EXPECT_NEAR(logged_at("HandleFailedToReceiveAd event received with message: no ad provider"), killed + 0.5, 1e-6);
  run_until(killed + 3.0);
  // One more frame after the reload falls due lets the new scene take over before its scripts and
  // labels are read.
  frame();
  EXPECT_TRUE(capture.contains("GameUI destory!!"));
  EXPECT_EQ(level_scripts_enabled(), (std::vector<bool>{false, false, true, false, false, false, false}));
  EXPECT_EQ(label("ZoneText").text, "Zone 3");
  // The new scene's score agrees with the 1200 that the boss defeat put under the "score" key.
  EXPECT_EQ(game::run_state.score.Score, 1200);
}

TEST_F(GameUITest, TheSeventhBossSendsPlayBackToZoneOneWithEveryZoneOpen) {
  game::run_state.menu.which_zone = 7;
  game::run_state.menu.play_zone = 7;
  start_scene();
  game::run_state.score.Score = 90000;
  ui().Boss_Dead(7);
  // play_zone goes one past the last zone, 7 + 1 = 8, while which_zone wraps to 1 because there is
  // no eighth script to run.
  EXPECT_EQ(game::run_state.menu.play_zone, 8);
  EXPECT_EQ(store.get_int("play_zone", -1), 8);
  EXPECT_EQ(game::run_state.menu.which_zone, 1);
  EXPECT_EQ(store.get_int("which_zone", -1), 1);
  run_for(3.0);
  frame();
  EXPECT_EQ(level_scripts_enabled(), (std::vector<bool>{true, false, false, false, false, false, false}));
  EXPECT_EQ(game::run_state.score.Score, 90000);
}

TEST_F(GameUITest, ABossNumberOutsideOneToSevenSavesTheRunButChangesNoZone) {
  game::run_state.menu.which_zone = 3;
  start_scene();
  fill_store_with_sentinels();
  ui().Boss_Dead(0);
  // The 0 replaces the sentinel 99, which proves that the power-ups were saved even though the
  // boss number matches no zone.
  EXPECT_EQ(store.get_int("bounce_cnt", -1), 0);
  EXPECT_EQ(store.get_int("which_zone", -1), 99);
  // Four seconds run past the 3 s at which a valid boss defeat reloads the scene, so the missing
  // destroy message means no reload was scheduled.
  run_for(4.0);
  EXPECT_FALSE(capture.contains("GameUI destory!!"));
  EXPECT_EQ(game::run_state.menu.which_zone, 3);
}

TEST_F(GameUITest, ABossDeathCancelsThePendingDialogAndTheNextZoneStartsFromTheClassState) {
  game::run_state.menu.which_zone = 1;
  start_scene();
  game::run_state.ship.isdouble = game::run_state.ship.islaser = true;
  game::run_state.ship.speed_cnt = 2;
  ui().Player_Dead();  // writes isdouble 0 ... and schedules the continue offer
  // The boss falls 1 s after the death, halfway to the 2 s at which the continue offer is due.
  run_for(1.0);
  ui().Boss_Dead(1);
  // Player_Dead() stored 0 but left game::run_state.ship as it was, so the later save brings the
  // weapons back.
  EXPECT_EQ(store.get_int("isdouble", -1), 1) << "Save_Weapons writes the class-level power-ups over the death's";
  EXPECT_EQ(store.get_int("islaser", -1), 1);
  EXPECT_EQ(store.get_int("speed_cnt", -1), 2);
  // This reaches 3.9 s after the death but 2.9 s after the boss fell: the offer's time has passed
  // and the reload is still 0.1 s away. The next 0.2 s crosses it.
  run_for(2.9);
  EXPECT_EQ(ui().Mode, GameUI::kPlaying) << "no continue offer after the boss fell";
  EXPECT_TRUE(game::run_state.ui.no_exit) << "the death's refusal of pause lasts until the reload";
  run_for(0.2);
  EXPECT_EQ(level_scripts_enabled(), (std::vector<bool>{false, true, false, false, false, false, false}));
  EXPECT_FALSE(game::run_state.ui.no_exit);
  // The life lost before the boss fell is not carried over; the reloaded scene's controller begins
  // again with five.
  EXPECT_EQ(ui().play_life, 5);
}

TEST_F(GameUITest, TheClockCountsGameSecondsFromEachResetAndStandsStillWhilePaused) {
  start_scene();
  // The seconds are counted from here, so the label is due to change at t0 + 1, t0 + 2 and t0 + 3.
  const double t0 = e.time().time();
  std::vector<std::string> shown;
  for (int s = 1; s <= 3; ++s) {
    run_until(t0 + s);
    shown.push_back(label("TimeObj").text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3"}));

  ui().Pause_But();
  EXPECT_EQ(ui().Mode, GameUI::kPaused);
  EXPECT_EQ(e.time().time_scale(), 0.0f);
  // These frames would amount to seconds of play if game time were moving. With the time scale at
  // 0 the repeating call never comes due and the label keeps its 3.
  for (int i = 0; i < 300; ++i) frame();
  EXPECT_EQ(label("TimeObj").text, "3");
  EXPECT_TRUE(audio.paused());
  tap(centre({672, 450, 576, 180}));  // "Resume"
  EXPECT_EQ(ui().Mode, GameUI::kPlaying);
  EXPECT_EQ(e.time().time_scale(), 1.0f);
  EXPECT_FALSE(audio.paused());

  // Resetting clears the count without rescheduling the call: the next beat still falls at t0 + 4
  // and shows 1, not 4.
  ui().Reset_RealTime();
  run_until(t0 + 4.0);  // the repeating call keeps its beat; the count starts again
  EXPECT_EQ(label("TimeObj").text, "1");
}

TEST_F(GameUITest, EscapeAndThePauseButtonPauseOnlyWhilePlaying) {
  start_scene();
  press_escape();
  EXPECT_EQ(ui().Mode, GameUI::kPaused);
  EXPECT_EQ(e.time().time_scale(), 0.0f);
  EXPECT_FALSE(capture.contains("Pause_But")) << "Escape is not the button";
  // A stopped game (the score keeper's game over) ignores Escape and draws nothing.
  ui().Mode = GameUI::kStopped;
  // The pause above left the time scale at 0; it is put back by hand because setting Mode directly
  // does not resume the game.
  e.time().set_time_scale(1.0f);
  press_escape();
  ui().Pause_But();
  EXPECT_EQ(ui().Mode, GameUI::kStopped);
  // No dialog may be drawn in the stopped mode, so the frame's command list has to stay empty.
  EXPECT_TRUE(gui.commands().empty());
}

TEST_F(GameUITest, LosingFocusPausesOnlyWhatThePauseButtonWould) {
  start_scene();
  // Just after a death the pause is refused, as the button's is; the request is still logged.
  ui().Player_Dead();
  e.application_focus(false);
  // The request goes through the same path as the button, which logs before it decides. The
  // message therefore counts requests, while Mode tells whether one was granted.
  EXPECT_EQ(times_logged("Pause_But"), 1);
  EXPECT_EQ(ui().Mode, GameUI::kPlaying);
  EXPECT_EQ(e.time().time_scale(), 1.0f);
  e.application_focus(true);

  // Under the continue offer nothing is asked at all.
  run_until(e.time().time() + 2.0);
  ASSERT_EQ(ui().Mode, GameUI::kContinue);
  e.application_focus(false);
  // The count is still 1 from the death above, so losing focus under a dialog does not even reach
  // the button's code.
  EXPECT_EQ(times_logged("Pause_But"), 1);
  EXPECT_EQ(ui().Mode, GameUI::kContinue);

  // In play it pauses, and coming back leaves the pause for the player to end.
  ui().Mode = GameUI::kPlaying;
  game::run_state.ui.no_exit = false;
  // Restored by hand because the continue dialog stops time. Without it, the 0 expected below
  // could be left over from the dialog and would prove nothing about the pause.
  e.time().set_time_scale(1.0f);
  e.application_focus(false);
  EXPECT_EQ(times_logged("Pause_But"), 2);
  EXPECT_EQ(ui().Mode, GameUI::kPaused);
  EXPECT_EQ(e.time().time_scale(), 0.0f);
  e.application_focus(true);
  frame();
  EXPECT_EQ(ui().Mode, GameUI::kPaused);
  EXPECT_EQ(e.time().time_scale(), 0.0f);
}

TEST_F(GameUITest, AZoneStartingWhileTheWindowIsAwayStartsPaused) {
  // The player switched away during the load: the loss was told to the scene before this one.
  e.application_focus(false);
  // The focus was lost before this controller existed, so no notification reaches it; it has to
  // find out for itself as it starts and then ask for the pause.
  start_scene();
  EXPECT_EQ(ui().Mode, GameUI::kPaused);
  EXPECT_EQ(e.time().time_scale(), 0.0f);
  EXPECT_TRUE(capture.contains("Pause_But"));
}

TEST_F(GameUITest, DialogsFor1920x1080) {
  start_scene();
  struct Case {
    int mode;
    const char* title;
    const char* first;  // empty: no first button
  };
  for (const Case& c : {Case{GameUI::kPaused, "Pause", "Resume"}, Case{GameUI::kContinue, "Continue?", "OK"},
                        Case{GameUI::kGameOver, "Game Over", ""}}) {
    SCOPED_TRACE(c.title);
    // Setting the mode directly skips the events that lead to each dialog; the frame after it runs
    // the GUI pass that draws this one.
    ui().Mode = c.mode;
    frame();
    const GuiCommand* backdrop = command(GuiCommand::Kind::texture);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->rect, (engine::Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(backdrop->texture.name(), "backdrop");
    const GuiCommand* box = command(GuiCommand::Kind::box, c.title);
    ASSERT_NE(box, nullptr);
    // The box starts a quarter of the way across and down (1920 / 4 = 480, 1080 / 4 = 270), is
    // half the screen wide, and takes 0.6 of its height: 1080 * 0.6 = 648.
    EXPECT_EQ(box->rect, (engine::Rect{480, 270, 960, 648}));
    EXPECT_EQ(box->style.font_size, 72);
    EXPECT_EQ(box->style.content_offset.y, 54.0f);
    const GuiCommand* second = command(GuiCommand::Kind::button, "Main menu");
    ASSERT_NE(second, nullptr);
    // The first button spans y 450 to 630, so this one begins exactly where it ends. It ends at
    // 810 while the box ends at 270 + 648 = 918, which leaves 108 pixels for the smaller "Options"
    // button.
    EXPECT_EQ(second->rect, (engine::Rect{672, 630, 576, 180}));
    EXPECT_EQ(second->style.font_size, 63);
    EXPECT_EQ(second->style.normal_text, engine::Color::white());
    // Looking buttons up by caption would miss an unexpected extra one, so the total is checked as
    // well.
    int buttons = 0;
    for (const GuiCommand& g : gui.commands()) buttons += g.kind == GuiCommand::Kind::button ? 1 : 0;
    if (*c.first) {
      const GuiCommand* first = command(GuiCommand::Kind::button, c.first);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->rect, (engine::Rect{672, 450, 576, 180}));
      // The pause dialog also opens the options screen, from a smaller button under "Main menu"
      // that stays inside the dialog's box.
      const GuiCommand* options = command(GuiCommand::Kind::button, "Options");
      const bool paused = c.mode == GameUI::kPaused;
      EXPECT_EQ(buttons, paused ? 3 : 2);
      EXPECT_EQ(options != nullptr, paused);
      if (options) {
        EXPECT_TRUE(options->rect.inside(box->rect));
      }
    } else {
      // Game over leaves "Main menu" as the single choice, and it keeps the same rectangle as in
      // the other dialogs.
      EXPECT_EQ(buttons, 1);
    }
    EXPECT_EQ(gui.skin().label.alignment, engine::TextAlign::middle_center);
  }
}

TEST_F(GameUITest, MainMenuFromAPauseRequestsAnAdSavesTheHighScoreAndLeaves) {
  start_scene();
  // Written straight into the run state, without AddScore(), so the high score has not been raised
  // yet; leaving has to compare the two and store the larger score.
  game::run_state.score.Score = 50000;  // above the floor of 42810
  ui().Pause_But();
  // The frame draws the dialog and silences the sound, so the checks after the tap show that
  // leaving undoes a pause really in force.
  frame();
  ASSERT_TRUE(audio.paused());
  tap(centre({672, 630, 576, 180}));
  frame();  // the menu replaces the scene at the end of the next frame
  EXPECT_EQ(e.time().time_scale(), 1.0f);
  EXPECT_FALSE(audio.paused());
  EXPECT_EQ(store.get_int("Game_HiScore", -1), 50000);
  EXPECT_TRUE(capture.contains("HandleFailedToReceiveAd event received with message: no ad provider"));
  EXPECT_EQ(e.scene_name(), "Menus");
}

TEST_F(GameUITest, GameOverMainMenuLeavesWithoutAnotherAd) {
  start_scene();
  ui().Mode = GameUI::kGameOver;
  frame();
  // Cleared just before the tap, so a failed request found in the log could only come from
  // leaving.
  capture.clear();
  tap(centre({672, 630, 576, 180}));
  frame();
  EXPECT_EQ(e.scene_name(), "Menus");
  EXPECT_FALSE(capture.contains("HandleFailedToReceiveAd event received with message: no ad provider"));
  EXPECT_EQ(store.get_int("Game_HiScore", -1), -1) << "a score of 0 never reached the high score";
}

TEST_F(GameUITest, PowerUpBarHighlightsOneSlotAndItsCaptionsComeAndGo) {
  start_scene();
  const auto sprites_of = [this](int slot) {
    std::vector<std::string> names;
    // Collects the sprite names of all images found under a slot. The comparison below expects two
    // for each, and both must change together.
    for (auto* img : object("Bounce_B" + std::to_string(slot)).get_components_in_children<engine::UiImage>(true))
      names.push_back(img->sprite.name());
    return names;
  };
  ui().Show_Bounce(3);
  for (int n = 1; n <= 6; ++n) {
    const std::string want = n == 3 ? "lit" : "plain";
    EXPECT_EQ(sprites_of(n), (std::vector<std::string>{want, want})) << "slot " << n;
  }
  // None of these names a slot from 1 to 6, so nothing may be lit. Slot 3 is still lit when 0 is
  // passed, which makes that call prove that the old highlight is cleared.
  for (int cnt : {0, 7, -1}) {
    ui().Show_Bounce(cnt);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(sprites_of(n)[1], "plain") << "cnt " << cnt << " slot " << n;
  }

  ui().Show_Text(4, true);
  EXPECT_EQ(label("Bounce_B4").text, "LASER");
  // Hiding a caption empties its text, so a slot that was hidden differs from one never written,
  // which still reads "placeholder".
  ui().Show_Text(4, false);
  EXPECT_EQ(label("Bounce_B4").text, "");
  ui().Show_Text(7, true);
  EXPECT_EQ(label("Bounce_B7").text, "placeholder") << "the seventh slot is never touched";
  ui().Show_Text(1, true);
  ui().Show_Text(6, true);
  EXPECT_EQ(label("Bounce_B1").text, "SPEEDUP");
  EXPECT_EQ(label("Bounce_B6").text, "SHIELD");
}

TEST_F(GameUITest, OptionsAreShownOneByOneAndHiddenTogether) {
  start_scene();
  // Options are numbered 1 to 4, so 5 and 0 must have no effect and leave just the second one
  // shown.
  ui().Enable_MagicBall(2);
  ui().Enable_MagicBall(5);
  ui().Enable_MagicBall(0);
  std::vector<bool> shown;
  for (int n = 1; n <= 4; ++n) shown.push_back(object("MagicBall" + std::to_string(n)).active_self());
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, false}));
  // A second option is shown first, so the single call below has more than one to hide.
  ui().Enable_MagicBall(4);
  ui().Disable_MagicBall();
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(object("MagicBall" + std::to_string(n)).active_self());
}

// A provider whose ads load when the test says so.
class HeldProvider : public engine::AdProvider {
 public:
  // Records calls and loads nothing by itself; loaded stays false until finish_loading() sets it.
  // It reports back through a raw owner pointer, so the provider must still exist whenever load(),
  // show() or destroy() is called.
  struct Backend : engine::AdBackend {
    HeldProvider* owner;
    bool loaded = false;
    explicit Backend(HeldProvider* p) : owner(p) {}
    // Keeps just the address, so the ad has to be alive when finish_loading() later raises its
    // event.
    void load(engine::Ad& ad, const engine::AdRequest&) override { owner->loading.push_back(&ad); }
    bool is_loaded() const override { return loaded; }
    void show(engine::Ad&) override { ++owner->shown; }
    void destroy() override { ++owner->destroyed; }
  };
  std::string name() const override { return "held"; }
  // Reports completion before returning, so callers must cope with their callback running inside
  // this call.
  void initialize(std::function<void()> done) override { done(); }
  // Ownership goes to the caller. The raw pointer kept in backends dangles once the caller frees
  // the backend, so use an index only while its ad is held.
  std::unique_ptr<engine::AdBackend> create(engine::AdFormat, const std::string&) override {
    auto b = std::make_unique<Backend>(this);
    backends.push_back(b.get());
    return b;
  }
  // Index i must mean the same ad in both lists, which holds while ads are loaded in the order
  // they were created. The flag is set before the event is raised, so a handler that asks
  // is_loaded() gets true.
  void finish_loading(size_t i) {
    backends[i]->loaded = true;
    loading[i]->raise_loaded();
  }
  std::vector<engine::Ad*> loading;
  std::vector<Backend*> backends;
  int shown = 0, destroyed = 0;
};

TEST_F(GameUITest, AnInterstitialIsShownWhenItLoadsAndDiesWithItsController) {
  engine::Ads ads;
  auto provider = std::make_unique<HeldProvider>();
  // Taken before the provider is moved into ads, because the local pointer is empty afterwards.
  HeldProvider& held = *provider;
  ads.set_provider(std::move(provider));
  // Installed before start_scene(), so the controller finds this provider from its start onwards.
  e.set_service(&ads);
  start_scene();

  ui().Request_Ads();
  // Loading completes here and the ad is shown within the same call, with no frame in between.
  held.finish_loading(0);
  EXPECT_TRUE(capture.contains("HandleAdLoaded event received"));
  EXPECT_TRUE(capture.contains("Ads show"));
  EXPECT_EQ(held.shown, 1);

  // A boss defeat requests one at 0.5 s and reloads at 3 s, before this one has loaded.
  ui().Boss_Dead(1);
  // 3.1 s covers both the request at 0.5 s and the reload at 3 s. The second ad is never told that
  // it has loaded, so the shown count stays at 1 while both are destroyed.
  run_for(3.1);
  ASSERT_EQ(held.loading.size(), 2u);
  EXPECT_EQ(held.destroyed, 2) << "each interstitial is destroyed once it is no longer held";
  EXPECT_EQ(held.shown, 1);
}

}  // namespace
