#include "engine/core/tag.h"

#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace {
struct TagTable {
  std::deque<std::string> names{""};
  std::unordered_map<std::string, uint16_t> ids{{"", 0}};
};
TagTable& table() {
  static TagTable t;  // process-wide: tags outlive scenes and engines alike
  return t;
}
}  // namespace

Tag Tag::of(std::string_view name) {
  auto& t = table();
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return Tag(it->second);
  if (t.names.size() >= 0xFFFF) throw std::length_error("too many distinct tags");
  const auto id = static_cast<uint16_t>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return Tag(id);
}

const std::string& Tag::name() const { return table().names[id_]; }
size_t Tag::count() { return table().names.size(); }

}  // namespace engine
