#pragma once
// The engine's own settings (window, volumes, bindings and the like), kept as a TOML file the
// player may edit by hand. Values are read by dotted path with a default in hand, so a missing or
// mistyped entry never stops the game: a value of the wrong type is reported once with its file
// position and the default is used, while the rest of the file still counts. A file that does not
// parse at all is moved aside rather than overwritten, so the player's edits survive for fixing,
// and the next save writes a fresh one. Saves replace the file atomically.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <toml++/toml.h>

#include "engine/input/input.h"
#include "engine/platform/player_file.h"

namespace engine {

class Log;

class Settings {
 public:
  Settings() = default;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Loads `file` if present (a missing one is silent; its folder is created on the first save).
  // Returns false when a file existed but could not be used: the settings then start from defaults
  // and one warning has been logged. A file that cannot be read, or a broken one that could not be
  // moved aside, is never saved over this session; changes stay in memory. `log` may be null.
  bool open(const std::filesystem::path& file, Log* log);

  // `path` is a dotted path of table keys ("window.width"). An absent value gives the default
  // quietly; a value of another type gives the default and one warning per key per session.
  // get_number accepts integers as well as floats, since "volume = 1" is as natural as "1.0".
  int64_t get_int(std::string_view path, int64_t default_value) const;
  double get_number(std::string_view path, double default_value) const;
  bool get_bool(std::string_view path, bool default_value) const;
  std::string get_string(std::string_view path, std::string_view default_value) const;
  // A whole table (as [bindings]) for readers that walk its entries themselves; null when absent,
  // and null with one warning when something other than a table sits there.
  const toml::table* get_table(std::string_view path) const;
  // The whole file's table, for readers that check what it holds.
  const toml::table* root() const { return &table_; }
  // "file:line:column" of a value read from the file (the file alone for values set since).
  std::string location(const toml::node& node) const;

  // Change memory only, creating the tables along the path; save() writes them. A value or table of
  // another type in the way is replaced. A path with an empty part is refused with a warning.
  void set_int(std::string_view path, int64_t value);
  void set_number(std::string_view path, double value);
  void set_bool(std::string_view path, bool value);
  void set_string(std::string_view path, std::string_view value);
  void set_strings(std::string_view path, const std::vector<std::string>& values);
  // Takes the value or table at `path` out (nothing happens when there is none).
  void remove(std::string_view path);

  // Writes every setting, the player's unknown or mistyped ones included, atomically. A failed save
  // logs a warning with the OS error (once until a save succeeds again) and keeps memory as it is.
  bool save();

  // The file given to open(), or empty before it.
  const std::filesystem::path& path() const { return file_.path(); }

 private:
  template <typename T, typename Extract>
  T read(std::string_view path, T default_value, std::string_view expected, Extract extract) const;
  template <typename T>
  void assign(std::string_view path, T&& value);
  void warn_once(std::string_view path, const std::string& message) const;

  PlayerFile file_{"settings", "them"};
  toml::table table_;
  mutable std::set<std::string, std::less<>> warned_;  // keys already reported this session
};

// The [bindings] table (action = ["Left Ctrl", "pad:a"]) as Input takes it, each name with its place
// in the file. A value that is not a list of names is warned about here: an action that is not a
// list keeps its defaults, a name not in quotes is skipped. `log` may be null.
Bindings read_bindings(const Settings& settings, Log* log);

}  // namespace engine
