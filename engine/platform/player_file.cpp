/*
 * Wraps a caller's parse and serialise functions in the handling that protects a player's file.
 * open() resets the state, resolves a link, reads the file and either passes the text to the
 * parser or moves a bad file aside. What it finds sets writable_, which save() checks before it
 * asks for any bytes. Direct saves and saves through a writer both end in finished(), which keeps
 * the warn-once state.
 */
#include "engine/platform/player_file.h"

#include <cerrno>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/safe_file.h"
#include "engine/platform/save_writer.h"

namespace engine {

bool PlayerFile::open(const std::filesystem::path& path, Log* log, const Parse& parse) {
  finish();  // a save of the last file still on its way lands before anything is read
  path_ = path;
  log_ = log;
  save_failing_ = false;
  writable_ = true;
  kept_.reset();
  // A linked file is read, kept aside and saved where the link points.
  std::string link_error;
  const std::optional<std::filesystem::path> target = save_target(path_, link_error);
  if (!target) {
    warn(label_ + " " + path_.string() + " cannot be read (" + link_error +
         "); using defaults and not saving this session");
    writable_ = false;
    return false;
  }
  if (remove_stale_temp(*target)) info(label_ + ": removed unfinished save " + temp_path_for(*target).string());

  PlayerFileRead read = read_player_file(*target, kMaxBytes);
  std::optional<std::string> message;
  switch (read.outcome) {
    // writable_ is still true here, so the first save can create the file.
    case PlayerFileRead::missing:
      return true;
    case PlayerFileRead::unreadable:
    case PlayerFileRead::not_a_file:
      // Whatever sits there is not ours to replace: a FIFO, a device, a file we may not read.
      warn(label_ + " " + path_.string() + (read.outcome == PlayerFileRead::not_a_file ? " is " : " cannot be read (") +
           read.why + (read.outcome == PlayerFileRead::not_a_file ? ", not a file;" : ");") +
           " using defaults and not saving this session");
      writable_ = false;
      return false;
    // Only the message is set, so an oversized file goes on to be moved aside like a damaged one,
    // without reaching the parser.
    case PlayerFileRead::too_large:
      message = label_ + " " + path_.string() + " is too large (" + read.why + "); using defaults";
      break;
    case PlayerFileRead::read:
      message = parse(read.text);
      break;
  }
  if (!message) return true;
  std::string error;
  if (const std::optional<std::filesystem::path> kept = keep_aside(*target, error)) {
    *message += ", kept as " + kept->string();
    kept_ = *kept;
  } else {
    *message += ", could not move it aside (" + error + "), so it will not be saved over this session";
    writable_ = false;
  }
  warn(*message);
  return false;
}

bool PlayerFile::save(const Serialise& serialise, const Saved& saved) {
  if (!writable_) return false;
  if (writer_) {
    // serialise() runs now, so the writer gets the values as they are at this call. The callback
    // holds `this`, which is why finish() has to run before the object goes away.
    writer_->submit(path_, serialise(), [this, saved](const std::string& error) {
      finished(error);
      if (saved) saved(error.empty());
    });
    return true;
  }
  const std::string error = write_file_atomically(path_, serialise());
  finished(error);
  if (saved) saved(error.empty());
  return error.empty();
}

void PlayerFile::finished(const std::string& error) {
  if (!error.empty()) {
    // Three failed saves followed by a good one log one warning and one "saved again".
    if (!save_failing_) {
      warn(label_ + " " + path_.string() + " could not be saved (" + error + "); keeping " + held_ + " in memory");
    }
    save_failing_ = true;
    return;
  }
  if (save_failing_) info(label_ + " " + path_.string() + " saved again");
  save_failing_ = false;
}

void PlayerFile::finish() {
  if (!writer_) return;
  // Flush comes first: delivering earlier would miss the results of saves still being written.
  writer_->flush();
  writer_->deliver();
}

void PlayerFile::warn(const std::string& message) const {
  if (log_ != nullptr) log_->warning(message);
}

void PlayerFile::info(const std::string& message) const {
  if (log_ != nullptr) log_->info(message);
}

}  // namespace engine
