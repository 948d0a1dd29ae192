#include "engine/platform/paths.h"

#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The XDG rules say a relative value must be ignored, and an empty one means unset; a relative HOME
// would make our files wander with the working directory, so it gets the same treatment.
const char* absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return nullptr;
  return fs::path(value).is_absolute() ? value : nullptr;
}

Paths::Location resolve(const char* xdg_var, const char* home_suffix, const char* fallback_name) {
  if (const char* xdg = absolute_env(xdg_var)) return {fs::path(xdg) / "zonefall", {}};
  if (const char* home = absolute_env("HOME")) return {fs::path(home) / home_suffix / "zonefall", {}};

  // Anchor the fallback now so a later chdir cannot split the player's files over two folders.
  std::error_code ec;
  fs::path base = fs::current_path(ec);
  fs::path where = ec ? fs::path(".") / fallback_name : base / fallback_name;
  std::string note = std::string("neither ") + xdg_var + " nor HOME is set to an absolute path; using " +
                     where.string();
  return {std::move(where), std::move(note)};
}

}  // namespace

Paths::Location Paths::data_dir() { return resolve("XDG_DATA_HOME", ".local/share", "zonefall-data"); }

Paths::Location Paths::config_dir() { return resolve("XDG_CONFIG_HOME", ".config", "zonefall-config"); }

Paths::Location Paths::settings_file() {
  Location dir = config_dir();
  dir.path /= "settings.toml";
  return dir;
}

std::string Paths::ensure_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create directory " + dir.string() + ": " + ec.message();
  // create_directories reports success when the final name exists as a plain file.
  if (!fs::is_directory(dir, ec)) {
    return "cannot create directory " + dir.string() + ": " +
           (ec ? ec.message() : std::string("a file of that name is in the way"));
  }
  return {};
}

}  // namespace engine
