/*
 * Answers typed lookups in a parsed TOML tree and writes changes into that same tree. A getter
 * splits its dotted path, walks the tables, then extracts the value or falls back to the caller's
 * default, with warnings filtered by path. Setters touch only the tree in memory; save() turns the
 * whole tree into text for file_, which learns its path in open(), so open() comes first.
 */
#include "engine/platform/settings.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The parts of a dotted path, or none when the path or any part of it is empty.
std::vector<std::string_view> split_path(std::string_view path) {
  // The parts are views into the caller's text and last only as long as it does. "window.width"
  // gives "window" and "width"; "window." leaves an empty rest after the dot and gives nothing at
  // all, not even "window".
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    if (part.empty()) return {};
    parts.push_back(part);
    if (dot == std::string_view::npos) return parts;
    path.remove_prefix(dot + 1);
  }
}

// At most one of bad_path, value and in_way is set. With none set the path is well formed but
// nothing sits there, which read() answers with a quiet default.
struct Lookup {
  bool bad_path = false;
  const toml::node* value = nullptr;   // what sits at the path
  const toml::node* in_way = nullptr;  // a non-table where the path needs a table
  std::string_view in_way_path;        // the dotted path of that node
};

Lookup look_up(const toml::table& root, std::string_view path) {
  Lookup found;
  const std::vector<std::string_view> parts = split_path(path);
  if (parts.empty()) {
    found.bad_path = true;
    return found;
  }
  const toml::table* table = &root;
  size_t used = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const toml::node* node = table->get(parts[i]);
    if (node == nullptr) return found;
    // Length of the path walked so far, dots included. For "window.size.w" where size holds a
    // number, used goes to 6, then 6 + 1 + 4 = 11, so in_way_path is "window.size".
    used += parts[i].size() + (i == 0 ? 0 : 1);
    if (i + 1 == parts.size()) {
      found.value = node;
      return found;
    }
    table = node->as_table();
    if (table == nullptr) {
      found.in_way = node;
      found.in_way_path = path.substr(0, used);
      return found;
    }
  }
  return found;
}

std::string kind_of(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    case toml::node_type::none: break;
  }
  return "nothing";
}

// file:line:column for values read from the file; values set since have no position to give.
std::string where(const fs::path& file, const toml::node& node) {
  const toml::source_position begin = node.source().begin;
  std::string out = file.string();
  if (begin.line > 0) {
    // Appended piece by piece: GCC 12 at -O3 misreads ":" + std::to_string(...) as an overlapping copy.
    out += ':';
    out += std::to_string(begin.line);
    out += ':';
    out += std::to_string(begin.column);
  }
  return out;
}

std::string shown(int64_t value) { return std::to_string(value); }
std::string shown(bool value) { return value ? "true" : "false"; }
std::string shown(const std::string& value) { return "\"" + value + "\""; }
std::string shown(double value) {
  char buf[32];
  // Gives the shortest digits that read back as the same double, so 0.8 shows as 0.8 and not
  // 0.800000. That takes at most 24 characters, so buf cannot run out.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace

// Old values and the record of warnings go first, so a second open() starts afresh. When
// toml::parse throws, the assignment never happens: table_ stays empty and the getters give their
// defaults.
bool Settings::open(const std::filesystem::path& file, Log* log) {
  table_ = toml::table{};
  warned_.clear();
  return file_.open(file, log, [&](std::string_view text) -> std::optional<std::string> {
    try {
      table_ = toml::parse(text, file.string());
      return std::nullopt;
    } catch (const toml::parse_error& e) {
      return "settings " + file.string() + ":" + std::to_string(e.source().begin.line) + ":" +
             std::to_string(e.source().begin.column) + ": " + std::string(e.description()) + "; using defaults";
    }
  });
}

// Shared body of the typed getters. extract returns nullopt for a node of the wrong type, which
// leads to the warning and the default. A missing entry matches no branch and falls through to the
// default without a word.
template <typename T, typename Extract>
T Settings::read(std::string_view path, T default_value, std::string_view expected, Extract extract) const {
  const Lookup found = look_up(table_, path);
  const std::string key(path);
  if (found.bad_path) {
    warn_once(path, "settings: '" + key + "' is not a valid key path; using " + shown(default_value));
  } else if (found.in_way != nullptr) {
    warn_once(path, "settings " + where(file_.path(), *found.in_way) + ": " + std::string(found.in_way_path) +
                        " should be a table holding " + key + ", not " + kind_of(*found.in_way) + "; using " +
                        shown(default_value));
  } else if (found.value != nullptr) {
    if (std::optional<T> value = extract(*found.value)) return std::move(*value);
    warn_once(path, "settings " + where(file_.path(), *found.value) + ": " + key + " should be " + std::string(expected) +
                        ", not " + kind_of(*found.value) + "; using " + shown(default_value));
  }
  return default_value;
}

int64_t Settings::get_int(std::string_view path, int64_t default_value) const {
  return read(path, default_value, "an integer", [](const toml::node& n) -> std::optional<int64_t> {
    if (const auto* v = n.as_integer()) return v->get();
    return std::nullopt;
  });
}

double Settings::get_number(std::string_view path, double default_value) const {
  return read(path, default_value, "a number", [](const toml::node& n) -> std::optional<double> {
    if (const auto* v = n.as_floating_point()) return v->get();
    // get_int has no such second try: 1.0 in the file is a wrong type there and gives the default
    // with a warning.
    if (const auto* v = n.as_integer()) return static_cast<double>(v->get());
    return std::nullopt;
  });
}

bool Settings::get_bool(std::string_view path, bool default_value) const {
  return read(path, default_value, "true or false", [](const toml::node& n) -> std::optional<bool> {
    if (const auto* v = n.as_boolean()) return v->get();
    return std::nullopt;
  });
}

std::string Settings::get_string(std::string_view path, std::string_view default_value) const {
  return read(path, std::string(default_value), "a string", [](const toml::node& n) -> std::optional<std::string> {
    if (const auto* v = n.as_string()) return v->get();
    return std::nullopt;
  });
}

// The pointer leads into table_, so it must not be kept across a setter, remove() or open(). A
// malformed path, or one blocked by a non-table partway, gives null without a warning here; only
// the node at the path's end is checked aloud.
const toml::table* Settings::get_table(std::string_view path) const {
  const Lookup found = look_up(table_, path);
  if (found.value == nullptr) return nullptr;
  if (const toml::table* t = found.value->as_table()) return t;
  warn_once(path, "settings " + location(*found.value) + ": " + std::string(path) + " should be a table, not " +
                      kind_of(*found.value) + "; using defaults");
  return nullptr;
}

std::string Settings::location(const toml::node& node) const { return where(file_.path(), node); }

// Walks to the table that should hold the last part, making tables as it goes, then stores the
// value over whatever was there. Setting "window.size.w" while window.size is 5 replaces the 5
// with an empty table and puts w in it.
template <typename T>
void Settings::assign(std::string_view path, T&& value) {
  const std::vector<std::string_view> parts = split_path(path);
  if (parts.empty()) {
    warn_once(path, "settings: ignoring write to '" + std::string(path) + "' (not a valid key path)");
    return;
  }
  toml::table* table = &table_;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    toml::node* node = table->get(parts[i]);
    toml::table* child = node != nullptr ? node->as_table() : nullptr;
    // child has to point at the table stored in the tree, not at the temporary, hence the trip
    // through the returned iterator.
    if (child == nullptr) child = table->insert_or_assign(parts[i], toml::table{}).first->second.as_table();
    table = child;
  }
  table->insert_or_assign(parts.back(), std::forward<T>(value));
}

void Settings::set_int(std::string_view path, int64_t value) { assign(path, value); }
void Settings::set_number(std::string_view path, double value) { assign(path, value); }
void Settings::set_bool(std::string_view path, bool value) { assign(path, value); }
void Settings::set_string(std::string_view path, std::string_view value) { assign(path, std::string(value)); }
void Settings::set_strings(std::string_view path, const std::vector<std::string>& values) {
  toml::array a;
  for (const std::string& v : values) a.push_back(v);
  assign(path, std::move(a));
}

void Settings::remove(std::string_view path) {
  const std::vector<std::string_view> parts = split_path(path);
  if (parts.empty()) return;
  toml::table* table = &table_;
  // Unlike assign(), this makes nothing on the way: a missing or non-table part turns table null
  // and ends the walk. Parent tables stay even when left empty.
  for (size_t i = 0; i + 1 < parts.size() && table; ++i) {
    toml::node* node = table->get(parts[i]);
    table = node ? node->as_table() : nullptr;
  }
  if (table) table->erase(parts.back());
}

bool Settings::save() {
  return file_.save([this] {
    std::ostringstream out;
    out << table_ << '\n';
    return out.str();
  });
}

// Keyed by path alone, so the first message for a path silences later ones of any other kind until
// open() clears the set. warned_ is mutable because the const getters end up here.
void Settings::warn_once(std::string_view path, const std::string& message) const {
  if (warned_.find(path) != warned_.end()) return;
  warned_.emplace(path);
  file_.warn(message);
}

Bindings read_bindings(const Settings& settings, Log* log) {
  Bindings out;
  const toml::table* table = settings.get_table("bindings");
  if (!table) return out;
  // These messages go straight to log and not through warn_once(), so each call of read_bindings()
  // repeats them.
  const auto warn = [&](const toml::node& at, const std::string& what) {
    if (log) log->warning("settings " + settings.location(at) + ": " + what);
  };
  for (const auto& [key, value] : *table) {
    const std::string action(key.str());
    std::vector<const toml::node*> names;
    // A lone string counts as a list of one: jump = "Space" reads the same as jump = ["Space"].
    if (value.is_string()) {
      names.push_back(&value);
    } else if (const toml::array* list = value.as_array()) {
      for (const toml::node& n : *list) names.push_back(&n);
    } else {
      warn(value, "bindings." + action + " should be a list of key and button names; keeping its defaults");
      continue;
    }
    // The entry is made before its names are checked, so an empty list, or one with no usable
    // name, yields an action with no names. In the skipped case above the action is absent from
    // the result instead.
    ActionBindings& entry = out.emplace_back(ActionBindings{action, {}});
    for (const toml::node* n : names) {
      if (!n->is_string()) {
        warn(*n, "bindings." + action + ": expected a key or button name in quotes");
        continue;
      }
      entry.names.push_back({n->as_string()->get(), settings.location(*n)});
    }
  }
  return out;
}

}  // namespace engine
