#pragma once
// Where the player's own files live. We follow the XDG base directory rules so saves and settings
// land where the desktop expects them, and a machine without HOME (a bare container, a service
// account) still starts the game: it keeps its files next to where it was launched and says so.

#include <filesystem>
#include <string>

namespace engine {

class Paths {
 public:
  struct Location {
    std::filesystem::path path;
    // Empty unless the usual place could not be used; then it explains where the files went
    // instead, for the caller to log (the log may not exist yet when paths are first resolved).
    std::string note;
  };

  // $XDG_DATA_HOME/zonefall, else $HOME/.local/share/zonefall, else ./zonefall-data.
  static Location data_dir();
  // $XDG_CONFIG_HOME/zonefall, else $HOME/.config/zonefall, else ./zonefall-config.
  static Location config_dir();
  // config_dir()/settings.toml, carrying config_dir()'s note.
  static Location settings_file();

  // Creates the directory and any missing parents. Returns an empty string on success (also when it
  // already exists), otherwise a message naming the path and the OS error.
  static std::string ensure_dir(const std::filesystem::path& dir);
};

}  // namespace engine
