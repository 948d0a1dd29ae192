#pragma once
// The player's files (key store, settings) are small and rewritten whole, so each save goes through
// a temporary file, an fsync and a rename: a crash or a pulled plug leaves either the old file or
// the new one, never a torn mix. A file we cannot use is never written over; it is moved aside under
// a new name so whatever the player had stays on disk for someone to rescue.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Where a save of `path` stages its bytes: `<path>.tmp`, in the same folder so the rename stays
// within one file system.
std::filesystem::path temp_path_for(const std::filesystem::path& path);

// Replaces `path` with `bytes` so that readers only ever see the old or the new contents, creating
// the parent folder first when needed. Returns an empty string on success, otherwise a message
// naming the path involved and the OS error ("cannot write /x/keys.txt.tmp: No space left on
// device"). A failed write leaves the old file as it was and no temporary file behind.
std::string write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// A leftover `<path>.tmp` is a save that never reached its rename: `path` still holds what it held
// before, so the leftover is only clutter. Returns true when one was removed. One that is not a
// file (a folder, a FIFO, a link) would make every save fail: it is cleared too, a folder holding
// something moved aside as `<path>.tmp.stale-N` rather than deleted.
bool remove_stale_temp(const std::filesystem::path& path);

// Moves `path` to `<path>.damaged-N` with the first free N, never replacing an earlier copy.
// Returns the new name, or nullopt with `error` set to the reason (the OS error, or that too many
// copies exist); the file is then left where it was.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& path, std::string& error);

// Reads the whole file. On failure returns nullopt with `error_number` set to the errno value
// (ENOENT when there is no file), so callers can treat "missing" differently from "unreadable".
std::optional<std::string> read_whole_file(const std::filesystem::path& path, int& error_number);

// A player's file as the game may read it: only a regular file (a FIFO in its place would block the
// start for ever, a link to /dev/zero would never end), and at most `max_bytes` of it.
struct PlayerFileRead {
  enum Outcome { read, missing, unreadable, not_a_file, too_large };
  Outcome outcome = missing;
  std::string text;  // when read
  std::string why;   // otherwise: the OS error, what sits there ("a FIFO") or the size
};
PlayerFileRead read_player_file(const std::filesystem::path& path, size_t max_bytes);

// The file a save of `path` writes: `path` itself, or the file a symbolic link there finally points
// to (a player who keeps saves in a synced folder and links them in), so a save replaces that file
// and leaves the link. A dangling link gives the missing file it names. Nullopt, with `error`
// set, for a loop of links.
std::optional<std::filesystem::path> save_target(const std::filesystem::path& path, std::string& error);

}  // namespace engine
