// The sixteen persisted keys: defaults of a fresh install, and exactly which keys each moment of the
// game writes, with which values, in one save.

#include "game/state/persisted_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <string>

#include "engine/platform/key_store.h"
#include "game/menu/menu_start.h"
#include "game/play/game_manager.h"
#include "game/player/player_controller1.h"
#include "helpers/temp_dir.h"

namespace {

using game::GameManager;
using game::MenuStart;
using Ship = game::PlayerController1;
namespace keys = game::keys;

// Both fill_with_sentinels() and written() walk this list, so a key left out of it could be
// written by the game without any of the map comparisons below noticing.
const std::vector<std::string> kAllKeys{"is_auto_shoot", "laser_type", "missile_type", "double_type",
                                        "is_music_on",   "which_zone", "play_zone",    "double_bounces",
                                        "isdouble",      "islaser",    "ismissile",    "speed_cnt",
                                        "bounce_cnt",    "magicb_cnt", "score",        "Game_HiScore"};
// Marks a key as untouched. None of the tests expects 77 as a written value; if one did, that
// write would look like no write at all.
constexpr int kSentinel = 77;

// Each test gets its own store in its own folder, but game::run_state is global and outlives a
// test, so SetUp puts back every field these tests change.
class PersistedKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.open(dir.path(), nullptr);
    game::run_state.menu.is_music_on = 1;
    game::run_state.menu.which_zone = game::run_state.menu.play_zone = 1;
    game::run_state.ship.bounce_cnt = game::run_state.ship.magicb_cnt = game::run_state.ship.speed_cnt =
        game::run_state.ship.is_auto_shoot = 0;
    game::run_state.ship.isdouble = game::run_state.ship.islaser = game::run_state.ship.ismissile = false;
    game::run_state.ship.double_type = game::run_state.ship.laser_type = game::run_state.ship.missile_type = 1;
    game::run_state.score.Score = game::run_state.score.Game_HiScore = 0;
  }
  void fill_with_sentinels() {
    // The batch has to be a named local so that it lives until the loop is done; an unnamed
    // temporary would be gone before the first set_int.
    const auto batch = store.batch();
    for (const std::string& k : kAllKeys) store.set_int(k, kSentinel);
  }
  // The keys whose value is no longer the sentinel.
  std::map<std::string, int> written() const {
    std::map<std::string, int> out;
    for (const std::string& k : kAllKeys) {
      // The sentinel is also the default, so a key that is absent counts as untouched just like
      // one still holding 77. Deleting a key would therefore not show up here.
      if (const int v = store.get_int(k, kSentinel); v != kSentinel) out[k] = v;
    }
    return out;
  }
  // The three weapon flags move together; a test that needs a mixture changes one afterwards, as
  // the boss test does with islaser.
  void set_ship(bool weapons, int speed, int bounce, int magic) {
    game::run_state.ship.isdouble = game::run_state.ship.islaser = game::run_state.ship.ismissile = weapons;
    game::run_state.ship.speed_cnt = speed;
    game::run_state.ship.bounce_cnt = bounce;
    game::run_state.ship.magicb_cnt = magic;
  }

  // Declared before the store, so it is destroyed after it: the folder object outlives the store
  // opened on its path.
  testing_support::TempDir dir;
  engine::KeyStore store;
};

TEST_F(PersistedKeysTest, AFreshInstallOpensZoneOneOnlyWithMusicAndTheFirstVariants) {
  // Every field starts away from its default, so the checks below can pass only if the read really
  // assigns it, not because SetUp had already left the right value.
  game::run_state.menu.which_zone = game::run_state.menu.play_zone = 5;
  game::run_state.menu.is_music_on = 0;
  game::run_state.ship.is_auto_shoot = 1;
  game::run_state.ship.double_type = game::run_state.ship.laser_type = game::run_state.ship.missile_type = 3;
  EXPECT_EQ(game::state::read_menu_start(store), 0);
  EXPECT_EQ(game::run_state.menu.which_zone, 1);
  EXPECT_EQ(game::run_state.menu.play_zone, 1);
  EXPECT_EQ(game::run_state.menu.is_music_on, 1);
  EXPECT_EQ(game::run_state.ship.is_auto_shoot, 0);
  EXPECT_EQ(game::run_state.ship.double_type, 1);
  EXPECT_EQ(game::run_state.ship.laser_type, 1);
  EXPECT_EQ(game::run_state.ship.missile_type, 1);
  game::state::read_score(store);
  EXPECT_EQ(game::run_state.score.Game_HiScore, 42810);
  EXPECT_EQ(game::run_state.score.Score, 0);
  EXPECT_EQ(store.size(), 0u) << "reading writes nothing";
}

TEST_F(PersistedKeysTest, StartOfPlayWritesTheMenuChoicesAndAnEmptyRunInOneSave) {
  fill_with_sentinels();
  // Replaces one sentinel before the read, so that 2 travels through run_state and back to the
  // store. The other menu choices expected below are set by hand after the read, because one
  // written back as 77 would be missing from written().
  store.set_int("missile_type", 2);
  game::state::read_menu_start(store);
  game::run_state.menu.which_zone = 3;
  game::run_state.menu.is_music_on = 0;
  game::run_state.ship.is_auto_shoot = 1;
  game::run_state.ship.laser_type = 2;
  game::run_state.ship.double_type = 4;
  game::run_state.score.Score = 5000;
  // Taken after the sentinels and the 2 are stored, so the difference counts only the saves made
  // by write_start_of_play.
  const uint64_t saves = store.save_count();
  game::state::write_start_of_play(store);
  EXPECT_EQ(store.save_count(), saves + 1);
  // missile_type goes back as it was read; play_zone, the rewards and the high score stay.
  EXPECT_EQ(written(), (std::map<std::string, int>{{"is_auto_shoot", 1}, {"laser_type", 2}, {"missile_type", 2},
                                                     {"double_type", 4}, {"is_music_on", 0}, {"which_zone", 3},
                                                     {"isdouble", 0}, {"islaser", 0}, {"ismissile", 0},
                                                     {"speed_cnt", 0}, {"bounce_cnt", 0}, {"magicb_cnt", 0},
                                                     {"score", 0}}));
  EXPECT_EQ(game::run_state.score.Score, 0);
}

TEST_F(PersistedKeysTest, ADeathKeepsTheBarAndOptionsAndLosesWeaponsAndSpeed) {
  fill_with_sentinels();
  // Three different non-zero counts, so a lost, kept or swapped value can be told apart in the
  // map.
  set_ship(true, 3, 5, 2);
  game::state::write_player_death(store);
  EXPECT_EQ(written(), (std::map<std::string, int>{{"isdouble", 0}, {"islaser", 0}, {"ismissile", 0},
                                                     {"speed_cnt", 0}, {"bounce_cnt", 5}, {"magicb_cnt", 2}}));
  // What the respawn reads back.
  game::state::read_ship_powerups(store);
  EXPECT_FALSE(game::run_state.ship.isdouble || game::run_state.ship.islaser || game::run_state.ship.ismissile);
  EXPECT_EQ(game::run_state.ship.speed_cnt, 0);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 5);
  EXPECT_EQ(game::run_state.ship.magicb_cnt, 2);
}

TEST_F(PersistedKeysTest, ABossDefeatCarriesTheRunAndOpensTheNextZone) {
  // One defeat: the inputs, both zone values expected in run_state afterwards, whether play_zone
  // is written, and whether which_zone is written, which is also the expected return value.
  struct Case {
    int boss, play_zone_before;
    int play_zone_after, which_zone_after;
    bool writes_play_zone, zone_changes;
  };
  // Boss 1 with play_zone 1 moves both zones to 2. Boss 2 with play_zone 5 leads on to zone 3 but
  // leaves play_zone at 5, since it never goes down. Boss 7 raises play_zone to 8 at most and
  // wraps which_zone to 1. Bosses 0 and 8 lie outside 1 to 7 and change no zone, yet the rest of
  // the run is still saved.
  const Case cases[] = {
      {1, 1, 2, 2, true, true},   {3, 3, 4, 4, true, true},   {2, 5, 5, 3, false, true},
      {6, 6, 7, 7, true, true},   {7, 7, 8, 1, true, true},   {7, 8, 8, 1, false, true},
      {0, 4, 4, 99, false, false}, {8, 4, 4, 99, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("boss " + std::to_string(c.boss) + ", play_zone " + std::to_string(c.play_zone_before));
    // The store is shared by all the cases, so the previous case's writes must be covered up
    // first.
    fill_with_sentinels();
    game::run_state.menu.play_zone = c.play_zone_before;
    // 99 is no zone a defeat leads to, so finding it afterwards proves which_zone was left alone.
    game::run_state.menu.which_zone = 99;
    set_ship(true, 2, 4, 3);
    // One flag differs from the other two, which shows that each is stored under its own key.
    game::run_state.ship.islaser = false;
    game::run_state.score.Score = 12345;
    const uint64_t saves = store.save_count();
    EXPECT_EQ(game::state::write_boss_defeat(store, c.boss), c.zone_changes);
    EXPECT_EQ(store.save_count(), saves + 1);
    // These seven keys are written for every boss number; the zone keys join only where the case
    // says so. The maps must match exactly, so an extra write fails as surely as a missing one.
    std::map<std::string, int> want{{"isdouble", 1}, {"islaser", 0},     {"ismissile", 1}, {"speed_cnt", 2},
                                    {"bounce_cnt", 4}, {"magicb_cnt", 3}, {"score", 12345}};
    if (c.writes_play_zone) want["play_zone"] = c.play_zone_after;
    if (c.zone_changes) want["which_zone"] = c.which_zone_after;
    EXPECT_EQ(written(), want);
    EXPECT_EQ(game::run_state.menu.play_zone, c.play_zone_after);
    EXPECT_EQ(game::run_state.menu.which_zone, c.which_zone_after);
  }
}

TEST_F(PersistedKeysTest, TheHighScoreIsSavedOnlyOnceTheRunHasReachedIt) {
  // Each row is the score, the high score in memory and the stored result, with -1 for nothing
  // saved. Equality is enough to save, while 42809 against 42810, one point short, is not.
  for (const auto& [score, hi, saved] : std::vector<std::tuple<int, int, int>>{
           {42810, 42810, 42810}, {50000, 50000, 50000}, {42809, 42810, -1}, {0, 42810, -1}}) {
    // Without this, the value saved by an earlier row would hide that a later row wrote nothing.
    store.delete_key("Game_HiScore");
    game::run_state.score.Score = score;
    game::run_state.score.Game_HiScore = hi;
    game::state::write_high_score(store);
    EXPECT_EQ(store.get_int("Game_HiScore", -1), saved) << score << " against " << hi;
  }
}

TEST_F(PersistedKeysTest, GameSceneStartRaisesALowHighScoreAndReadsFlagsAsExactlyOne) {
  store.set_int("Game_HiScore", 100);
  store.set_int("score", 777);
  game::state::read_score(store);
  EXPECT_EQ(game::run_state.score.Game_HiScore, 42810);
  EXPECT_EQ(game::run_state.score.Score, 777);

  store.set_int("isdouble", 1);
  store.set_int("islaser", 2);  // not a flag the game writes: read as false
  store.set_int("ismissile", -1);
  // Set to true first, so reading false proves that 2 and -1 overwrite the flag instead of being
  // ignored.
  game::run_state.ship.islaser = game::run_state.ship.ismissile = true;
  game::run_state.ship.bounce_cnt = game::run_state.ship.magicb_cnt = 6;
  game::state::read_ship_powerups(store);
  EXPECT_TRUE(game::run_state.ship.isdouble);
  EXPECT_FALSE(game::run_state.ship.islaser);
  EXPECT_FALSE(game::run_state.ship.ismissile);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 0) << "absent keys read as 0";
  EXPECT_EQ(game::run_state.ship.magicb_cnt, 0);
}

}  // namespace
