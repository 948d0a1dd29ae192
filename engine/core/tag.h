#pragma once
// Tags are interned once into small integers, so checking or finding by tag never compares strings.
// Intern at load time or in a function-local static; `Tag::of` itself takes a lock-free string lookup.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Tag {
 public:
  constexpr Tag() = default;  // no tag ("Untagged")
  static Tag of(std::string_view name);
  const std::string& name() const;  // "" for no tag
  constexpr uint16_t id() const { return id_; }
  constexpr bool empty() const { return id_ == 0; }
  constexpr bool operator==(const Tag&) const = default;
  static size_t count();  // tags interned so far, plus the empty one

 private:
  constexpr explicit Tag(uint16_t id) : id_(id) {}
  uint16_t id_ = 0;
};

}  // namespace engine
