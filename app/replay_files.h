#pragma once
// What the program keeps of replays besides the engine's recording and playback: the content's
// hash a replay is bound to, the data folder's last runs and kept runs, and a replay file read
// from disk with a one-line reason when it cannot be played.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/replay/replay_file.h"

namespace app {

// A hash of the content a run of `zone` reads: every file of the content folder but the other
// zones' folders (zone 0, a run from the menu, reads them all). So a change to zone 4's tuning
// leaves the replays of the other zones playable.
uint64_t content_hash(const std::filesystem::path& content_dir, int zone);
std::string hash_text(uint64_t h);

// The replay at `path`, or nullopt with `error` a line naming the file and what is wrong.
std::optional<engine::ReplayFile> load_replay(const std::filesystem::path& path, std::string& error);

// The data folder's replays: the last few runs (kLastRuns of them, at most kLastRunsBytes in all;
// the oldest go first) and the runs the player chose to keep, which nothing removes.
inline constexpr int kLastRuns = 5;
inline constexpr uintmax_t kLastRunsBytes = 16u << 20;
std::filesystem::path replays_folder(const std::filesystem::path& data_dir);
// Writes `bytes` as the newest last run and lets the oldest go. "" or the reason it failed.
std::string keep_last_run(const std::filesystem::path& data_dir, const std::string& bytes, std::string& written);
// Writes `bytes` under a kept name ("kept-3.replay", the first free number). The path, or "" with
// `error` set.
std::filesystem::path keep_run(const std::filesystem::path& data_dir, const std::string& bytes, std::string& error);

}  // namespace app
