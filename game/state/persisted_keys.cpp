#include "game/state/persisted_keys.h"

#include <limits>

#include "engine/platform/key_store.h"
#include "game/state/run_state.h"

namespace game::state {

namespace {
int32_t flag(bool b) { return b ? 1 : 0; }

// Every key is read within the values the game gives it, so a hand-edited or foreign file can show
// neither "Zone 99" nor a reward count below zero. A choice out of range (a zone, a variant) falls
// back to its default; a flag to 0, as a flag is on only when it is exactly 1 (so a stored music
// value of 5 still means silence); a count or progress is held to its nearest bound, so a store
// from a later version with more zones does not lose what the player opened.
int32_t choice(const engine::KeyStore& store, std::string_view key, int32_t default_value, int32_t lo, int32_t hi) {
  return store.get_int_in(key, default_value, lo, hi, default_value);
}
int32_t count(const engine::KeyStore& store, std::string_view key, int32_t default_value, int32_t lo, int32_t hi) {
  return store.get_int_in(key, default_value, lo, hi);
}
int32_t switch_value(const engine::KeyStore& store, std::string_view key, int32_t default_value) {
  return store.get_int_in(key, default_value, 0, 1, 0);
}
bool read_flag(const engine::KeyStore& store, std::string_view key) { return switch_value(store, key, 0) == 1; }
constexpr int32_t kMostScore = std::numeric_limits<int32_t>::max();
}  // namespace

int read_menu_start(engine::KeyStore& store) {
  run_state.ship.is_auto_shoot = switch_value(store, keys::is_auto_shoot, 0);
  run_state.ship.laser_type = choice(store, keys::laser_type, 1, 1, 4);
  run_state.ship.missile_type = choice(store, keys::missile_type, 1, 1, 4);
  run_state.ship.double_type = choice(store, keys::double_type, 1, 1, 4);
  run_state.menu.play_zone = count(store, keys::play_zone, 1, 1, 8);
  run_state.menu.which_zone = choice(store, keys::which_zone, 1, 1, 7);
  run_state.menu.is_music_on = switch_value(store, keys::is_music_on, 1);
  return count(store, keys::double_bounces, 0, 0, 7);
}

void write_start_of_play(engine::KeyStore& store) {
  const auto batch = store.batch();
  store.set_int(keys::is_auto_shoot, run_state.ship.is_auto_shoot);
  store.set_int(keys::laser_type, run_state.ship.laser_type);
  store.set_int(keys::missile_type, run_state.ship.missile_type);
  store.set_int(keys::double_type, run_state.ship.double_type);
  store.set_int(keys::is_music_on, run_state.menu.is_music_on);
  store.set_int(keys::which_zone, run_state.menu.which_zone);
  store.set_int(keys::isdouble, 0);
  store.set_int(keys::islaser, 0);
  store.set_int(keys::ismissile, 0);
  store.set_int(keys::speed_cnt, 0);
  store.set_int(keys::bounce_cnt, 0);
  store.set_int(keys::magicb_cnt, 0);
  run_state.score.Score = 0;
  store.set_int(keys::score, 0);
}

void write_reward_count(engine::KeyStore& store, int double_bounces) {
  store.set_int(keys::double_bounces, double_bounces);
}

void write_player_death(engine::KeyStore& store) {
  const auto batch = store.batch();
  store.set_int(keys::isdouble, 0);
  store.set_int(keys::islaser, 0);
  store.set_int(keys::ismissile, 0);
  store.set_int(keys::speed_cnt, 0);
  store.set_int(keys::bounce_cnt, run_state.ship.bounce_cnt);
  store.set_int(keys::magicb_cnt, run_state.ship.magicb_cnt);
}

void write_weapons(engine::KeyStore& store) {
  const auto batch = store.batch();
  store.set_int(keys::isdouble, flag(run_state.ship.isdouble));
  store.set_int(keys::islaser, flag(run_state.ship.islaser));
  store.set_int(keys::ismissile, flag(run_state.ship.ismissile));
  store.set_int(keys::speed_cnt, run_state.ship.speed_cnt);
  store.set_int(keys::bounce_cnt, run_state.ship.bounce_cnt);
  store.set_int(keys::magicb_cnt, run_state.ship.magicb_cnt);
}

bool write_boss_defeat(engine::KeyStore& store, int which_boss) {
  const auto batch = store.batch();
  write_weapons(store);
  store.set_int(keys::score, run_state.score.Score);
  if (which_boss < 1 || which_boss > 7) return false;
  // The zone after the last one is zone 1 again, with every zone (play_zone 8) open.
  const int opened = which_boss + 1;
  if (run_state.menu.play_zone <= which_boss) {
    run_state.menu.play_zone = opened;
    store.set_int(keys::play_zone, run_state.menu.play_zone);
  }
  run_state.menu.which_zone = which_boss == 7 ? 1 : opened;
  store.set_int(keys::which_zone, run_state.menu.which_zone);
  return true;
}

void write_high_score(engine::KeyStore& store) {
  if (run_state.score.Score >= run_state.score.Game_HiScore) store.set_int(keys::Game_HiScore, run_state.score.Score);
}

void read_score(engine::KeyStore& store) {
  run_state.score.Game_HiScore = count(store, keys::Game_HiScore, keys::kHiScoreFloor, 0, kMostScore);
  run_state.score.Score = count(store, keys::score, 0, 0, kMostScore);
  if (run_state.score.Game_HiScore < keys::kHiScoreFloor) run_state.score.Game_HiScore = keys::kHiScoreFloor;
}

void read_ship_powerups(engine::KeyStore& store) {
  run_state.ship.bounce_cnt = 0;
  run_state.ship.magicb_cnt = 0;
  run_state.ship.bounce_cnt = count(store, keys::bounce_cnt, 0, 0, 6);
  run_state.ship.magicb_cnt = count(store, keys::magicb_cnt, 0, 0, 4);
  run_state.ship.speed_cnt = count(store, keys::speed_cnt, 0, 0, 8);
  run_state.ship.isdouble = read_flag(store, keys::isdouble);
  run_state.ship.islaser = read_flag(store, keys::islaser);
  run_state.ship.ismissile = read_flag(store, keys::ismissile);
}

}  // namespace game::state
