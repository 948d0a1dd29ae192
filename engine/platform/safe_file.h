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
// before, so the leftover is only clutter. Returns true when one was removed.
bool remove_stale_temp(const std::filesystem::path& path);

// Moves `path` to `<path>.damaged-N` with the first free N, never replacing an earlier copy.
// Returns the new name, or nullopt with `error` set to the reason (the OS error, or that too many
// copies exist); the file is then left where it was.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& path, std::string& error);

// Reads the whole file. On failure returns nullopt with `error_number` set to the errno value
// (ENOENT when there is no file), so callers can treat "missing" differently from "unreadable".
std::optional<std::string> read_whole_file(const std::filesystem::path& path, int& error_number);

}  // namespace engine
