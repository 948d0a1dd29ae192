#pragma once
// A fault in a content file: the message names file, line and column ("enemies.toml:12:5: ...").

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ContentError(const std::string& file, int line, int column, const std::string& what)
      : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what) {}
};

// A name as messages quote it: "Enemy21".
std::string in_quotes(std::string_view name);

// A piece of a player's file as a warning quotes it: in quotes, control characters escaped so the
// log line stays one line, and cut after `most` bytes with the whole length said, so a 10 MB string
// in a file costs the log a few dozen characters: "abcdef..." (10485760 bytes).
std::string excerpt(std::string_view text, size_t most = 40);

}  // namespace engine
