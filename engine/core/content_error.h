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

}  // namespace engine
