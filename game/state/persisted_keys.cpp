/*
 * Copies the run state to and from the key store at fixed moments of play. The write functions
 * save what run_state holds at that moment, so it must be up to date before they are called; the
 * read functions fill it again at the next menu or game-scene start, with a default for each
 * missing key. Starting play, a death and a boss defeat thus decide what read_ship_powerups and
 * read_score find on the next load.
 */
#include "game/state/persisted_keys.h"

#include "engine/platform/key_store.h"
#include "game/state/run_state.h"

namespace game::state {

namespace {
int32_t flag(bool b) { return b ? 1 : 0; }
bool read_flag(const engine::KeyStore& store, std::string_view key) { return store.get_int(key, 0) == 1; }
}  // namespace

int read_menu_start(engine::KeyStore& store) {
  run_state.ship.is_auto_shoot = store.get_int(keys::is_auto_shoot, 0);
  run_state.ship.laser_type = store.get_int(keys::laser_type, 1);
  run_state.ship.missile_type = store.get_int(keys::missile_type, 1);
  run_state.ship.double_type = store.get_int(keys::double_type, 1);
  run_state.menu.play_zone = store.get_int(keys::play_zone, 1);
  run_state.menu.which_zone = store.get_int(keys::which_zone, 1);
  run_state.menu.is_music_on = store.get_int(keys::is_music_on, 1);
  // The run state has no field for the reward count, so the caller must keep the returned value.
  return store.get_int(keys::double_bounces, 0);
}

void write_start_of_play(engine::KeyStore& store) {
  // Held in a named variable so that it lives until the function returns and spans every write
  // below; an unnamed temporary would be gone before the first one.
  const auto batch = store.batch();
  store.set_int(keys::is_auto_shoot, run_state.ship.is_auto_shoot);
  store.set_int(keys::laser_type, run_state.ship.laser_type);
  store.set_int(keys::missile_type, run_state.ship.missile_type);
  store.set_int(keys::double_type, run_state.ship.double_type);
  store.set_int(keys::is_music_on, run_state.menu.is_music_on);
  store.set_int(keys::which_zone, run_state.menu.which_zone);
  // The power-ups are zeroed in the store alone; run_state.ship keeps its old values until
  // read_ship_powerups loads these zeros. The score is cleared in both places.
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
  // Literal zeros, not the live flags: run_state.ship may still hold the lost weapons at this
  // point, and this function leaves it unchanged.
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
  // The batch inside write_weapons opens and ends within this one, which stays open for the score
  // and zone keys.
  write_weapons(store);
  store.set_int(keys::score, run_state.score.Score);
  if (which_boss < 1 || which_boss > 7) return false;
  // The zone after the last one is zone 1 again, with every zone (play_zone 8) open.
  const int opened = which_boss + 1;
  // Replaying an early zone must not close later ones. With play_zone 5, beating boss 1 leaves it
  // at 5 and sends the player to zone 2; with play_zone 3, beating boss 3 raises it to 4. Boss 7
  // gives play_zone 8 and which_zone 1.
  if (run_state.menu.play_zone <= which_boss) {
    run_state.menu.play_zone = opened;
    store.set_int(keys::play_zone, run_state.menu.play_zone);
  }
  run_state.menu.which_zone = which_boss == 7 ? 1 : opened;
  store.set_int(keys::which_zone, run_state.menu.which_zone);
  return true;
}

void write_high_score(engine::KeyStore& store) {
  // The comparison uses the copy in run_state, so read_score must have run first: against its
  // initial 0, any score of 0 or more would replace the stored record.
  if (run_state.score.Score >= run_state.score.Game_HiScore) store.set_int(keys::Game_HiScore, run_state.score.Score);
}

void read_score(engine::KeyStore& store) {
  run_state.score.Game_HiScore = store.get_int(keys::Game_HiScore, keys::kHiScoreFloor);
  run_state.score.Score = store.get_int(keys::score, 0);
  // A stored value under the floor is raised in memory only, so 30000 becomes 42810 here while the
  // key keeps 30000 until a score reaches the floor.
  if (run_state.score.Game_HiScore < keys::kHiScoreFloor) run_state.score.Game_HiScore = keys::kHiScoreFloor;
}

void read_ship_powerups(engine::KeyStore& store) {
  run_state.ship.bounce_cnt = 0;
  run_state.ship.magicb_cnt = 0;
  run_state.ship.bounce_cnt = store.get_int(keys::bounce_cnt, 0);
  run_state.ship.magicb_cnt = store.get_int(keys::magicb_cnt, 0);
  run_state.ship.speed_cnt = store.get_int(keys::speed_cnt, 0);
  run_state.ship.isdouble = read_flag(store, keys::isdouble);
  run_state.ship.islaser = read_flag(store, keys::islaser);
  run_state.ship.ismissile = read_flag(store, keys::ismissile);
}

}  // namespace game::state
