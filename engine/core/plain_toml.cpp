#include "engine/core/plain_toml.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

namespace {

// Arrays in content nest two deep (a polygon's points); deeper is left to the full reader.
constexpr int kMaxDepth = 8;
// Longer numbers are left to the full reader, whose limits the quick one need not know.
constexpr size_t kMaxNumberChars = 40;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_bare(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'; }
// Printable ASCII and tabs: what a comment or a string may hold here.
bool is_plain(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 0x20 && u < 0x7f) || c == '\t';
}

struct Reader {
  std::string_view s;
  size_t i = 0;

  bool at_end() const { return i >= s.size(); }
  char peek() const { return i < s.size() ? s[i] : '\0'; }
  bool next_is(std::string_view what) const { return s.substr(i, what.size()) == what; }

  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  // At '#': to the end of its line.
  bool comment() {
    for (++i; i < s.size() && s[i] != '\n'; ++i) {
      if (!is_plain(s[i])) return false;
    }
    return true;
  }
  // After a value or a header: blanks, a comment maybe, then the line's end or the file's.
  bool line_end() {
    blanks();
    if (peek() == '#' && !comment()) return false;
    if (at_end()) return true;
    if (s[i] != '\n') return false;
    ++i;
    return true;
  }
  // Blanks, comments and line ends: between lines, and between an array's items.
  bool gaps() {
    for (;;) {
      blanks();
      if (at_end()) return true;
      if (s[i] == '#') {
        if (!comment()) return false;
      } else if (s[i] == '\n') {
        ++i;
      } else {
        return true;
      }
    }
  }
  std::string_view bare_key() {
    const size_t b = i;
    while (i < s.size() && is_bare(s[i])) ++i;
    return s.substr(b, i - b);
  }

  bool string(std::string& out) {
    ++i;
    if (next_is("\"\"")) return false;  // a multi-line string
    const size_t b = i;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\' || !is_plain(s[i])) return false;
      ++i;
    }
    if (at_end()) return false;
    out.assign(s.substr(b, i - b));
    ++i;
    return true;
  }

  template <typename Put>
  bool number(Put&& put) {
    const size_t b = i;
    if (peek() == '-') ++i;
    const size_t digits = i;
    while (is_digit(peek())) ++i;
    if (i == digits || (s[digits] == '0' && i - digits > 1)) return false;
    bool real = false;
    if (peek() == '.') {
      const size_t fraction = ++i;
      while (is_digit(peek())) ++i;
      if (i == fraction) return false;
      real = true;
    }
    // Exponents, underscores, dates and times are the full reader's.
    const char after = peek();
    if (!at_end() && after != ' ' && after != '\t' && after != ',' && after != ']' && after != '#' && after != '\n')
      return false;
    if (i - b > kMaxNumberChars) return false;
    const char* first = s.data() + b;
    const char* last = s.data() + i;
    if (real) {
      double v = 0;
      const auto r = std::from_chars(first, last, v);
      // Out of range or below the normal numbers: how far the full reader takes those is its own.
      if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v) || (v != 0.0 && std::abs(v) < DBL_MIN)) return false;
      put(v);
    } else {
      int64_t v = 0;
      const auto r = std::from_chars(first, last, v);
      if (r.ec != std::errc() || r.ptr != last) return false;
      put(v);
    }
    return true;
  }

  bool array(toml::array& out, int depth) {
    ++i;
    if (!gaps()) return false;
    if (peek() == ']') {
      ++i;
      return true;
    }
    for (;;) {
      if (!value([&](auto&& v) { out.push_back(std::forward<decltype(v)>(v)); }, depth)) return false;
      if (!gaps()) return false;
      if (peek() == ',') {
        ++i;
        if (!gaps()) return false;
        if (peek() != ']') continue;
      }
      if (peek() != ']') return false;
      ++i;
      return true;
    }
  }

  template <typename Put>
  bool value(Put&& put, int depth) {
    const char c = peek();
    if (c == '"') {
      std::string text;
      if (!string(text)) return false;
      put(std::move(text));
      return true;
    }
    if (c == '[') {
      if (depth >= kMaxDepth) return false;
      toml::array a;
      if (!array(a, depth + 1)) return false;
      put(std::move(a));
      return true;
    }
    if (c == '-' || is_digit(c)) return number(put);
    return false;
  }
};

}  // namespace

std::optional<toml::table> read_plain_toml(std::string_view text) {
  Reader r{text};
  toml::table root;
  toml::table* current = &root;
  // The arrays of tables made by [[ ]] headers, the only arrays such a header may add to.
  std::vector<const toml::array*> lists;
  for (;;) {
    if (!r.gaps()) return std::nullopt;
    if (r.at_end()) return root;
    if (r.next_is("[[")) {
      r.i += 2;
      const std::string_view parent = r.bare_key();
      if (parent.empty() || r.peek() != '.') return std::nullopt;
      ++r.i;
      const std::string_view name = r.bare_key();
      if (name.empty() || !r.next_is("]]")) return std::nullopt;
      r.i += 2;
      if (!r.line_end()) return std::nullopt;
      toml::table* owner = nullptr;
      if (toml::node* p = root.get(parent)) owner = p->as_table();
      else owner = root.insert(parent, toml::table{}).first->second.as_table();
      if (!owner) return std::nullopt;
      toml::array* list = nullptr;
      if (toml::node* l = owner->get(name)) {
        list = l->as_array();
        if (std::find(lists.begin(), lists.end(), list) == lists.end()) return std::nullopt;
      } else {
        list = owner->insert(name, toml::array{}).first->second.as_array();
        lists.push_back(list);
      }
      current = &list->emplace_back<toml::table>();
      continue;
    }
    if (r.peek() == '[') {
      ++r.i;
      const std::string_view name = r.bare_key();
      if (name.empty() || r.peek() != ']') return std::nullopt;
      ++r.i;
      if (!r.line_end()) return std::nullopt;
      // A table defined twice, or one a [[ ]] header already made, is the full reader's to judge.
      if (root.contains(name)) return std::nullopt;
      current = root.insert(name, toml::table{}).first->second.as_table();
      continue;
    }
    const std::string_view key = r.bare_key();
    if (key.empty()) return std::nullopt;
    r.blanks();
    if (r.peek() != '=') return std::nullopt;
    ++r.i;
    r.blanks();
    if (current->contains(key)) return std::nullopt;
    toml::table& into = *current;
    if (!r.value([&](auto&& v) { into.insert(key, std::forward<decltype(v)>(v)); }, 0)) return std::nullopt;
    if (!r.line_end()) return std::nullopt;
  }
}

}  // namespace engine
