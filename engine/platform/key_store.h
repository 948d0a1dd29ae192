#pragma once
// The player's small persistent numbers: high scores, unlocked zones, option toggles. They live in
// one text file that is rewritten whole on every change, through a temporary file and a rename, so
// a crash or a pulled plug leaves every key with its old or its new value, never a mix. A file we
// cannot trust is moved aside instead of being written over: whatever the player earned stays on
// disk for someone to rescue, even when the game itself has to start again from defaults.
//
// File layout (keys.txt):
//   zonefall-keys 1
//   <key>=<value>            one per key, sorted bytewise by key, value a decimal int32
//   end <count> <checksum>   checksum: FNV-1a 32-bit, 8 hex digits, over every byte before this line

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/platform/player_file.h"

namespace engine {

class Log;

class KeyStore {
 public:
  static constexpr std::string_view file_name = "keys.txt";

  // While any Batch is alive, writes only change memory; the outermost one saves once as it ends.
  // Menus use it when a single action touches many keys (a finished zone: score, medals, unlocks),
  // which both saves time and keeps the keys consistent with each other on disk. A Batch must not
  // outlive its store.
  class Batch {
   public:
    explicit Batch(KeyStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyStore& store_;
  };

  KeyStore() = default;
  ~KeyStore() { file_.finish(); }
  KeyStore(const KeyStore&) = delete;
  KeyStore& operator=(const KeyStore&) = delete;

  // Uses dir/keys.txt, loading it if present; the directory is created on the first save. Returns
  // false when saved values existed but could not be used (damaged or unreadable file): the store
  // then starts from defaults and has logged one warning. After an unreadable file, or a damaged one
  // that could not be moved aside, the store keeps values in memory only for the rest of the session
  // rather than risk writing over the player's data. `log` may be null.
  bool open(const std::filesystem::path& dir, Log* log);

  int32_t get_int(std::string_view key, int32_t default_value) const;
  // get_int for a key whose values the game keeps within [lo, hi]. A stored value outside (a file
  // edited by hand, or written by another version) gives `replacement`, or the nearest bound when
  // there is none, with one warning per key and session; the store itself is left as it is.
  int32_t get_int_in(std::string_view key, int32_t default_value, int32_t lo, int32_t hi,
                     std::optional<int32_t> replacement = std::nullopt) const;
  bool has_key(std::string_view key) const;
  size_t size() const { return values_.size(); }

  // Keys may hold any printable character (UTF-8 included) except '='. An empty key or one with '='
  // or a control character is refused with a warning and nothing changes. Outside a batch each call
  // that changes something writes the file before returning.
  void set_int(std::string_view key, int32_t value);
  void delete_key(std::string_view key);
  void delete_all();

  // Writes the file now, batch or not (with a writer: hands it the bytes now). A failed save logs a
  // warning with the OS error and keeps the values in memory; later write-throughs retry, but stay
  // quiet until a save succeeds again so a full disk does not flood the log.
  bool save();

  // Saves go through `writer` from now on, off the caller's thread (see save_writer.h); it must
  // outlive the store. save_count() then counts the saves the writer has finished and delivered.
  void set_writer(SaveWriter* writer) { file_.set_writer(writer); }
  // Waits for saves on their way and hands back how they went.
  void finish_saves() { file_.finish(); }

  [[nodiscard]] Batch batch() { return Batch(*this); }
  bool in_batch() const { return batch_depth_ > 0; }

  // dir/keys.txt, or empty before open().
  const std::filesystem::path& path() const { return file_.path(); }
  // Successful saves since open(); shown by the debug overlay and used by tests.
  uint64_t save_count() const { return save_count_; }

 private:
  bool accept_key(std::string_view key) const;
  void changed();
  void end_batch();

  PlayerFile file_{"key store", "values"};
  std::map<std::string, int32_t, std::less<>> values_;
  mutable std::set<std::string, std::less<>> out_of_range_warned_;
  int batch_depth_ = 0;
  bool dirty_ = false;  // memory differs from the file
  uint64_t save_count_ = 0;
};

}  // namespace engine
