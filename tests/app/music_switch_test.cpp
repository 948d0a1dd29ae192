// The menu's music switch as a player uses it: from the menu, through the stored key, into zone 1.
// With the switch off the menu's tune stops and the game scene plays no music at all, while every
// effect still sounds; left on, the menu and the zone have their music.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/audio/audio.h"
#include "engine/audio/sound_bank.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/play/scene_ref.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

class MusicSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::run_state.menu.is_music_on = 1;
    session = std::make_unique<app::Session>(testing_support::headless_options(data.path()));
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen{});
    audio = engine().service<engine::Audio>();
    ASSERT_NE(audio, nullptr);
    audio->record = true;
    frame();
  }
  void TearDown() override { game::run_state.menu.is_music_on = 1; }

  engine::Engine& engine() { return session->engine(); }
  void frame() { engine().frame(1.0 / 60.0); }
  game::MenuStart& menu() { return *engine().find_object_of_type<game::MenuStart>(); }
  engine::AudioSource* menu_tune() {
    engine::GameObject* camera = game::find_in_scene(engine(), "Camera");
    return camera ? camera->get_component<engine::AudioSource>() : nullptr;
  }
  // What was asked to play since the last call, music and effects apart.
  void heard(std::vector<std::string>& music, std::vector<std::string>& effects) {
    const auto* bank = engine().service<engine::SoundBank>();
    music.clear();
    effects.clear();
    for (const engine::SoundRef& s : audio->played) {
      const engine::Clip* c = bank->clip(s);
      ASSERT_NE(c, nullptr) << s.name();
      if (c->music) music.push_back(s.name());
      else effects.push_back(s.name());
    }
    audio->played.clear();
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  engine::Audio* audio = nullptr;
};

// A headless run is heard by nobody: the menu's tune plays (by its length) without being made, and
// nothing else is made either.
TEST_F(MusicSwitchTest, AHeadlessRunPlaysItsMusicWithoutMakingAnySound) {
  ASSERT_NE(menu_tune(), nullptr);
  EXPECT_TRUE(menu_tune()->is_playing());
  const auto* bank = engine().service<engine::SoundBank>();
  for (const std::string& name : bank->names()) EXPECT_EQ(bank->made_clip(engine::SoundRef(name)), nullptr) << name;
}

TEST_F(MusicSwitchTest, OffSilencesTheMenuAndTheZoneButNotTheirEffects) {
  std::vector<std::string> music;
  std::vector<std::string> effects;
  heard(music, effects);
  EXPECT_EQ(music, std::vector<std::string>{"menu_theme"});  // a fresh install has music on
  ASSERT_NE(menu_tune(), nullptr);
  EXPECT_TRUE(menu_tune()->is_playing());

  menu().MusicOnOff_Select();
  EXPECT_FALSE(menu_tune()->is_playing());
  menu().Start_Game();
  for (int i = 0; i < 600 && engine().scene_name() != "snake1"; ++i) frame();
  ASSERT_EQ(engine().scene_name(), "snake1");
  EXPECT_EQ(engine().store().get_int("is_music_on", -1), 0);
  // Long enough for the zone's first waves to fire and the idle ship to be shot down.
  for (int i = 0; i < 60 * 12; ++i) frame();
  heard(music, effects);
  EXPECT_TRUE(music.empty()) << music.front();
  // The switch's and the start button's clicks, the enemies' guns, the idle ship shot down.
  for (const char* effect : {"menu_click", "e_drone_shot", "player_down", "w_explosion_large"})
    EXPECT_NE(std::find(effects.begin(), effects.end(), effect), effects.end()) << effect;
  const game::GameUI* ui = engine().find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr);
  const auto* bg = ui->game_object().get_component<engine::AudioSource>();
  EXPECT_TRUE(bg == nullptr || !bg->is_playing());
}

TEST_F(MusicSwitchTest, OnPlaysTheZonesThemeOnALoop) {
  std::vector<std::string> music;
  std::vector<std::string> effects;
  heard(music, effects);
  menu().Start_Game();
  for (int i = 0; i < 600 && engine().scene_name() != "snake1"; ++i) frame();
  ASSERT_EQ(engine().scene_name(), "snake1");
  frame();
  heard(music, effects);
  EXPECT_EQ(music, std::vector<std::string>{"zone1_theme"});
  const auto* bg = engine().find_object_of_type<game::GameUI>()->game_object().get_component<engine::AudioSource>();
  ASSERT_NE(bg, nullptr);
  EXPECT_TRUE(bg->is_playing());
  EXPECT_TRUE(bg->loop);
}

}  // namespace
