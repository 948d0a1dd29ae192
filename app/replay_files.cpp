/*
 * Ties replay files to the content they ran on and manages them on disk. Session turns the content
 * hash into text, stores it in a recording's header and compares it again before playback, after
 * the replay has been loaded and parsed here. Finished runs are written to one folder under two
 * name patterns: "run-" files, which are pruned after each successful write, and "kept-" files,
 * which the pruning passes over.
 */
#include "app/replay_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include "engine/core/state_digest.h"
#include "engine/platform/safe_file.h"

namespace app {
namespace fs = std::filesystem;

uint64_t content_hash(const fs::path& content_dir, int zone) {
  std::vector<fs::path> files;
  std::error_code ec;
  const std::string mine = std::to_string(zone) + "-";
  for (auto it = fs::recursive_directory_iterator(content_dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(content_dir);
    auto part = rel.begin();
    // content/zones/N-name/...: another zone's folder.
    if (zone > 0 && part != rel.end() && *part == "zones" && it->is_directory(ec)) {
      auto next = std::next(part);
      // Only a direct child of zones is tested, since nothing below a skipped folder is visited.
      // The dash in the prefix matters: for zone 1, "1-" does not match a folder starting "10-".
      if (next != rel.end() && std::next(next) == rel.end() && next->string().rfind(mine, 0) != 0) {
        it.disable_recursion_pending();
        continue;
      }
    }
    // The shipped replays are not what a run reads.
    if (part != rel.end() && *part == "replays") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec)) files.push_back(rel);
  }
  // Directory iteration has no set order, so without the sort the same content could hash
  // differently on another machine.
  std::sort(files.begin(), files.end());
  engine::StateHasher h;
  for (const fs::path& rel : files) {
    // The relative name is hashed too, so renaming or moving a file changes the result even when
    // its bytes do not.
    h.add(rel.generic_string());
    int errno_value = 0;
    const auto bytes = engine::read_whole_file(content_dir / rel, errno_value);
    h.add(bytes ? std::string_view(*bytes) : std::string_view("(unreadable)"));
  }
  return h.value();
}

std::string hash_text(uint64_t h) {
  // Sixteen zero-padded digits, so equal hashes give equal text and the header can be compared as
  // a string.
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::optional<engine::ReplayFile> load_replay(const fs::path& path, std::string& error) {
  const engine::PlayerFileRead r = engine::read_player_file(path, engine::kReplayMaxBytes);
  const std::string name = path.string();
  switch (r.outcome) {
    case engine::PlayerFileRead::read: break;
    case engine::PlayerFileRead::missing: error = name + ": no such file"; return std::nullopt;
    case engine::PlayerFileRead::too_large:
      error = name + ": " + r.why + " (a replay holds at most " + std::to_string(engine::kReplayMaxBytes) + ")";
      return std::nullopt;
    default: error = name + ": cannot be read: " + r.why; return std::nullopt;
  }
  std::string why;
  auto file = engine::read_replay(r.text, why);
  if (!file) error = name + ": " + why;
  return file;
}

fs::path replays_folder(const fs::path& data_dir) { return data_dir / "replays"; }

std::string keep_last_run(const fs::path& data_dir, const std::string& bytes, std::string& written) {
  const fs::path folder = replays_folder(data_dir);
  // Named by the wall clock, so they sort by age; only the name reads it, never the game.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  fs::path path;
  std::error_code exists;
  // If two runs end in the same millisecond, the later one takes the next free number instead of
  // replacing the first.
  do {
    char name[64];
    std::snprintf(name, sizeof name, "run-%015lld.replay", ms++);
    path = folder / name;
  } while (fs::exists(path, exists));
  // A failed write returns before the pruning, so no older run is lost for one that was not saved.
  if (std::string why = engine::write_file_atomically(path, bytes); !why.empty()) return why;
  written = path.string();
  std::error_code ec;
  std::vector<fs::path> runs;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("run-", 0) == 0 && e.path().extension() == ".replay" && e.is_regular_file(ec)) runs.push_back(e.path());
  }
  // The zero-padded number makes name order the same as age order.
  std::sort(runs.begin(), runs.end(), [](const fs::path& a, const fs::path& b) { return a > b; });  // newest first
  uintmax_t total = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const uintmax_t size = fs::file_size(runs[i], ec);
    // The total also counts files already removed, so once it passes the limit every older run
    // goes too: with 10, 5 and 3 MiB it reads 10, 15, 18, and the third is removed.
    total += ec ? 0 : size;
    // The newest always stays, however large.
    if (i > 0 && (i >= static_cast<size_t>(kLastRuns) || total > kLastRunsBytes)) fs::remove(runs[i], ec);
  }
  return {};
}

fs::path keep_run(const fs::path& data_dir, const std::string& bytes, std::string& error) {
  const fs::path folder = replays_folder(data_dir);
  std::error_code ec;
  for (int n = 1; n < 100000; ++n) {
    const fs::path path = folder / ("kept-" + std::to_string(n) + ".replay");
    // Gaps are filled: with kept-1 and kept-3 present, the new run becomes kept-2.
    if (fs::exists(path, ec)) continue;
    error = engine::write_file_atomically(path, bytes);
    return error.empty() ? path : fs::path();
  }
  error = "no free name for a kept replay in " + folder.string();
  return {};
}

}  // namespace app
