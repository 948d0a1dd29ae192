/*
 * Interns tag names in one table. A tag's id is its index in `names`, and `ids` leads from the
 * name back to that index, so the two grow together and entries are not removed; id 0 is the empty
 * name.
 */
#include "engine/core/tag.h"

#include <deque>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/lookups.h"

namespace engine {
namespace {
struct NameHash {
  using is_transparent = void;  // look up by string_view without building a string
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct TagTable {
  // A deque, so the references name() returns stay valid as tags are added.
  std::deque<std::string> names{""};
  std::unordered_map<std::string, uint16_t, NameHash, std::equal_to<>> ids{{"", 0}};
};
TagTable& table() {
  static TagTable t;  // process-wide: tags outlive scenes and engines alike
  return t;
}
}  // namespace

Tag Tag::of(std::string_view name) {
  count_name_lookup();
  auto& t = table();
  auto it = t.ids.find(name);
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
