#pragma once
// The sixteen integers the game keeps in the player's key store, and every moment the game touches
// them. Each moment is one function and one store batch, so the keys it writes reach the disk
// together: a crash between two keys of a boss defeat must never leave the next zone open with the
// old power-ups, or the power-ups saved without the zone.
//
// A flag is stored as 1 or 0 and read back as true only when it is exactly 1.

#include <cstdint>
#include <string_view>

namespace engine {
class KeyStore;
}

namespace game::keys {

// Settings and progress, written when play starts and read by the menu.
inline constexpr std::string_view is_auto_shoot = "is_auto_shoot";
inline constexpr std::string_view laser_type = "laser_type";
inline constexpr std::string_view missile_type = "missile_type";
inline constexpr std::string_view double_type = "double_type";
inline constexpr std::string_view is_music_on = "is_music_on";
inline constexpr std::string_view which_zone = "which_zone";
inline constexpr std::string_view play_zone = "play_zone";
inline constexpr std::string_view double_bounces = "double_bounces";  // rewarded videos earned, 0..7
// The run's power-ups and score, handed from one game-scene load to the next.
inline constexpr std::string_view isdouble = "isdouble";
inline constexpr std::string_view islaser = "islaser";
inline constexpr std::string_view ismissile = "ismissile";
inline constexpr std::string_view speed_cnt = "speed_cnt";
inline constexpr std::string_view bounce_cnt = "bounce_cnt";
inline constexpr std::string_view magicb_cnt = "magicb_cnt";
inline constexpr std::string_view score = "score";
inline constexpr std::string_view Game_HiScore = "Game_HiScore";

// The high score is never shown or kept below this.
inline constexpr int32_t kHiScoreFloor = 42810;

}  // namespace game::keys

namespace game::state {

// Menu start: the menu's class-level fields from the store; returns "double_bounces".
int read_menu_start(engine::KeyStore& store);

// Start of play, before the game scene begins to load: the menu's choices, then a run with no
// power-ups and no score (`GameManager::Score` is zeroed too).
void write_start_of_play(engine::KeyStore& store);

// An earned rewarded video: the menu's reward count, written at once so no later choice can lose it.
void write_reward_count(engine::KeyStore& store, int double_bounces);

// A death with lives left: weapons and speed-ups are lost, the bar position and options kept.
void write_player_death(engine::KeyStore& store);

// A boss defeat, `which_boss` 1..7: the power-ups and score carried into the next zone, the zone
// opened (never lowered) and the zone to play next. Any other number saves the power-ups and score
// only. Returns whether the zone changed (the scene then reloads).
bool write_boss_defeat(engine::KeyStore& store, int which_boss);
// The power-up half of a boss defeat on its own (`GameUI::Save_Weapons`).
void write_weapons(engine::KeyStore& store);

// Leaving play through a dialog: the run's score becomes the high score once it has reached it.
void write_high_score(engine::KeyStore& store);

// Game-scene start, score keeper: the high score (raised to the floor) and the run's score.
void read_score(engine::KeyStore& store);
// Game-scene start, ship: the bar position and options are cleared, then every power-up re-read.
void read_ship_powerups(engine::KeyStore& store);

}  // namespace game::state
