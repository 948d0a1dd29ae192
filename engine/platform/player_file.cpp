#include "engine/platform/player_file.h"

#include <cerrno>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/safe_file.h"

namespace engine {

bool PlayerFile::open(const std::filesystem::path& path, Log* log, const Parse& parse) {
  path_ = path;
  log_ = log;
  save_failing_ = false;
  writable_ = true;
  if (remove_stale_temp(path_)) info(label_ + ": removed unfinished save " + temp_path_for(path_).string());

  int err = 0;
  const std::optional<std::string> text = read_whole_file(path_, err);
  if (!text) {
    if (err == ENOENT) return true;
    warn(label_ + " " + path_.string() + " cannot be read (" + std::generic_category().message(err) +
         "); using defaults and not saving this session");
    writable_ = false;
    return false;
  }

  std::optional<std::string> message = parse(*text);
  if (!message) return true;
  std::string error;
  if (const std::optional<std::filesystem::path> kept = keep_aside(path_, error)) {
    *message += ", kept as " + kept->string();
  } else {
    *message += ", could not move it aside (" + error + "), so it will not be saved over this session";
    writable_ = false;
  }
  warn(*message);
  return false;
}

bool PlayerFile::save(const Serialise& serialise) {
  if (!writable_) return false;
  const std::string error = write_file_atomically(path_, serialise());
  if (!error.empty()) {
    if (!save_failing_) {
      warn(label_ + " " + path_.string() + " could not be saved (" + error + "); keeping " + held_ + " in memory");
    }
    save_failing_ = true;
    return false;
  }
  if (save_failing_) info(label_ + " " + path_.string() + " saved again");
  save_failing_ = false;
  return true;
}

void PlayerFile::warn(const std::string& message) const {
  if (log_ != nullptr) log_->warning(message);
}

void PlayerFile::info(const std::string& message) const {
  if (log_ != nullptr) log_->info(message);
}

}  // namespace engine
