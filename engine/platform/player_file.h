#pragma once
// The player's files (key store, settings) differ only in their format. Everything around it is
// shared and kept here, so both treat the player's data with the same care: a missing file is
// simply a first run; one that cannot be read is never saved over, since it may well hold good
// data we just cannot reach; a damaged one is moved aside before anything new is written; and a
// save that keeps failing warns once, not on every change, until it works again.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Log;
class SaveWriter;

class PlayerFile {
 public:
  // Takes a file's whole text into the owner's memory and returns nullopt, or, when the text cannot
  // be used, the first part of the warning in the format's own words ("key store /x/keys.txt is
  // damaged (checksum mismatch); starting from defaults"); where the file went is added to it.
  using Parse = std::function<std::optional<std::string>(std::string_view text)>;
  using Serialise = std::function<std::string()>;

  // `label` starts every message ("key store"); `held` names what stays in memory when a save
  // fails ("values", as in "keeping values in memory").
  PlayerFile(std::string_view label, std::string_view held) : label_(label), held_(held) {}

  // Starts over with `path`: removes a save that never finished, then reads the file and gives its
  // text to `parse`. Returns false when the file existed but could not be used; one warning has then
  // been logged, and if the file could not be read, or was damaged and could not be moved aside,
  // save() refuses for the rest of the session. `log` may be null.
  bool open(const std::filesystem::path& path, Log* log, const Parse& parse);

  // Told whether a save reached the disk, once it has.
  using Saved = std::function<void(bool ok)>;

  // Replaces the file with what `serialise` returns, which is only asked for when saving is allowed.
  // Returns false, with the warning rules above, when the file was not written. With a writer the
  // bytes are handed to it and true means the save is on its way; `saved` (and any warning) comes
  // when the writer has written it, from SaveWriter::deliver().
  bool save(const Serialise& serialise, const Saved& saved = nullptr);

  // Saves go through `writer` (which must outlive this file) from now on; null: on the caller's
  // thread, as before.
  void set_writer(SaveWriter* writer) { writer_ = writer; }
  // Waits for this session's saves and hands back how they went. Called before open() reads the
  // file again and when the owner goes.
  void finish();

  ~PlayerFile() { finish(); }
  PlayerFile(const PlayerFile&) = delete;
  PlayerFile& operator=(const PlayerFile&) = delete;

  // The file given to open(), or empty before it.
  const std::filesystem::path& path() const { return path_; }
  // Where open() moved a damaged file, when it did.
  const std::optional<std::filesystem::path>& kept() const { return kept_; }

  // A player's file larger than this is not one the game wrote: it is set aside unread.
  static constexpr size_t kMaxBytes = 1 << 20;
  // Logging that is quiet without a log.
  void warn(const std::string& message) const;
  void info(const std::string& message) const;

 private:
  std::string label_;
  std::string held_;
  std::filesystem::path path_;
  std::optional<std::filesystem::path> kept_;
  Log* log_ = nullptr;
  void finished(const std::string& error);
  SaveWriter* writer_ = nullptr;
  bool writable_ = false;      // false before open() and when saving could destroy the player's data
  bool save_failing_ = false;  // the last save failed and was already reported
};

}  // namespace engine
