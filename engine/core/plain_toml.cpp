#include "engine/core/plain_toml.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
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

  bool string(PlainValue& out) {
    ++i;
    if (next_is("\"\"")) return false;  // a multi-line string
    const size_t b = i;
    while (i < s.size() && s[i] != '"') {
      if (s[i] == '\\' || !is_plain(s[i])) return false;
      ++i;
    }
    if (at_end()) return false;
    out.type = PlainValue::Type::string;
    out.string = s.substr(b, i - b);
    ++i;
    return true;
  }

  bool number(PlainValue& out) {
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
      if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v) || (v != 0.0 && std::abs(v) < DBL_MIN))
        return false;
      out.type = PlainValue::Type::real;
      out.real = v;
    } else {
      int64_t v = 0;
      const auto r = std::from_chars(first, last, v);
      if (r.ec != std::errc() || r.ptr != last) return false;
      out.type = PlainValue::Type::integer;
      out.integer = v;
    }
    return true;
  }

  bool array(PlainValue& out, int depth) {
    out.type = PlainValue::Type::array;
    ++i;
    if (!gaps()) return false;
    if (peek() == ']') {
      ++i;
      return true;
    }
    for (;;) {
      if (!value(out.items.emplace_back(), depth)) return false;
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

  // Into `out`, a fresh value whose place holds still while it is read (an array's items are
  // read into a local array, moved into place when whole).
  bool value(PlainValue& out, int depth) {
    const char c = peek();
    if (c == '"') return string(out);
    if (c == '[') {
      if (depth >= kMaxDepth) return false;
      PlainValue a;
      if (!array(a, depth + 1)) return false;
      out = std::move(a);
      return true;
    }
    if (c == '-' || is_digit(c)) return number(out);
    return false;
  }
};

const PlainValue* find_field(const std::vector<PlainField>& fields, std::string_view key) {
  for (const auto& [k, v] : fields) {
    if (k == key) return &v;
  }
  return nullptr;
}

toml::table to_table(const PlainValue& t);
toml::array to_array(const PlainValue& a);

// Hands `put` the value as the full reader's node of its type.
template <typename Put>
void as_toml(const PlainValue& v, Put&& put) {
  switch (v.type) {
    case PlainValue::Type::string:
      put(std::string(v.string));
      break;
    case PlainValue::Type::integer:
      put(v.integer);
      break;
    case PlainValue::Type::real:
      put(v.real);
      break;
    case PlainValue::Type::table:
      put(to_table(v));
      break;
    case PlainValue::Type::array:
      put(to_array(v));
      break;
  }
}

toml::array to_array(const PlainValue& a) {
  toml::array out;
  for (const PlainValue& e : a.items) as_toml(e, [&](auto&& x) { out.push_back(std::forward<decltype(x)>(x)); });
  return out;
}

toml::table to_table(const PlainValue& t) {
  toml::table out;
  for (const PlainField& f : t.fields) as_toml(f.value, [&](auto&& x) { out.insert(f.key, std::forward<decltype(x)>(x)); });
  return out;
}

}  // namespace

const PlainValue* PlainValue::get(std::string_view key) const { return find_field(fields, key); }

PlainValue* PlainValue::get(std::string_view key) { return const_cast<PlainValue*>(find_field(fields, key)); }

std::optional<PlainValue> read_plain(std::string_view text) {
  Reader r{text};
  PlainValue root;
  // Where keys go: a table of the root (`top`), or the last table of a [[ ]] list in one (`list`).
  // Kept as places rather than pointers, since the tables' fields grow as they are read.
  bool at_root = true;
  size_t top = 0;
  std::optional<size_t> list;
  const auto current = [&]() -> PlainValue& {
    if (at_root) return root;
    PlainValue& t = root.fields[top].value;
    return list ? t.fields[*list].value.items.back() : t;
  };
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
      size_t owner = 0;
      while (owner < root.fields.size() && root.fields[owner].key != parent) ++owner;
      if (owner == root.fields.size()) root.fields.push_back({parent, PlainValue{}});
      PlainValue& t = root.fields[owner].value;
      if (t.type != PlainValue::Type::table) return std::nullopt;
      size_t at = 0;
      while (at < t.fields.size() && t.fields[at].key != name) ++at;
      if (at == t.fields.size()) {
        PlainValue made;
        made.type = PlainValue::Type::array;
        made.header_list = true;
        t.fields.push_back({name, std::move(made)});
      }
      PlainValue& l = t.fields[at].value;
      // Only a list its own headers made takes more tables.
      if (!l.header_list) return std::nullopt;
      l.items.emplace_back();
      at_root = false;
      top = owner;
      list = at;
      continue;
    }
    if (r.peek() == '[') {
      ++r.i;
      const std::string_view name = r.bare_key();
      if (name.empty() || r.peek() != ']') return std::nullopt;
      ++r.i;
      if (!r.line_end()) return std::nullopt;
      // A table defined twice, or one a [[ ]] header already made, is the full reader's to judge.
      if (root.get(name)) return std::nullopt;
      root.fields.push_back({name, PlainValue{}});
      at_root = false;
      top = root.fields.size() - 1;
      list.reset();
      continue;
    }
    const std::string_view key = r.bare_key();
    if (key.empty()) return std::nullopt;
    r.blanks();
    if (r.peek() != '=') return std::nullopt;
    ++r.i;
    r.blanks();
    PlainValue& into = current();
    if (into.get(key)) return std::nullopt;
    PlainValue v;
    if (!r.value(v, 0)) return std::nullopt;
    into.fields.push_back({key, std::move(v)});
    if (!r.line_end()) return std::nullopt;
  }
}

toml::table to_toml_table(const PlainValue& table) { return to_table(table); }

std::optional<toml::table> read_plain_toml(std::string_view text) {
  std::optional<PlainValue> root = read_plain(text);
  if (!root) return std::nullopt;
  return to_table(*root);
}

}  // namespace engine
