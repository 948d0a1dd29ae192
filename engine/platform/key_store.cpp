/*
 * Keeps named 32-bit integers in memory and mirrors them to a small checksummed text file. open()
 * has file_ read the text and takes over the values only if parse() accepts all of it. Setters and
 * deletions change values_, mark dirty_ when something really changed and then call changed(),
 * which saves at once unless a Batch is open. save() gives file_ a function that serializes the
 * values and another that receives the result, and a failure marks the store dirty again.
 */
#include "engine/platform/key_store.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "engine/core/content_error.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view header_line = "zonefall-keys 1\n";

// The 32-bit FNV-1a hash: each byte is mixed in before the multiplication, which wraps as unsigned
// arithmetic does. Reading bytes as unsigned char keeps those above 0x7f from being sign-extended.
uint32_t fnv1a(std::string_view bytes) {
  uint32_t hash = 2166136261u;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// Why a key cannot be stored, or an empty view when it can.
std::string_view key_problem(std::string_view key) {
  if (key.empty()) return "empty key";
  for (const unsigned char c : key) {
    // The first '=' ends the key when a line is read back, and a newline inside a key would start
    // a new line.
    if (c == '=') return "contains '='";
    if (c < 0x20 || c == 0x7f) return "contains a control character";
  }
  return {};
}

// Keys go into log lines; a newline or escape sequence in one must not break or colour the log,
// and one read from a file is cut short.
std::string printable(std::string_view key) {
  if (key.size() > 40) return excerpt(key);
  std::string out;
  for (const unsigned char c : key) {
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The map's order gives the sorted, unique keys that parse() insists on. The end line's checksum
// covers the header and all entries but not the end line itself, so it is taken before that line
// is appended.
std::string serialize(const std::map<std::string, int32_t, std::less<>>& values) {
  std::string out(header_line);
  for (const auto& [key, value] : values) {
    char digits[16];
    const auto res = std::to_chars(digits, digits + sizeof digits, value);
    out += key;
    out += '=';
    out.append(digits, res.ptr);
    out += '\n';
  }
  char end[48];
  std::snprintf(end, sizeof end, "end %zu %08" PRIx32 "\n", values.size(), fnv1a(out));
  out += end;
  return out;
}

// Succeeds only if the number uses up the whole text, so "12x" fails although its start is
// readable.
template <typename T>
bool parse_whole(std::string_view text, T& out, int base) {
  if (text.empty()) return false;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// Parses a whole file into `values`. Returns why it is unusable, or nullopt when it is fine.
std::optional<std::string> parse(std::string_view text, std::map<std::string, int32_t, std::less<>>& values) {
  if (text.empty()) return "empty file";
  if (!text.starts_with(header_line)) {
    if (text.starts_with("zonefall-keys ")) return "unknown format version";
    return "not a key file";
  }
  // The end line is written last, so a save cut short can never end with one.
  if (text.back() != '\n') return "truncated, no end line";
  // npos + 1 wraps to 0 when the only line is the header, which the check below rejects.
  const size_t end_start = text.rfind('\n', text.size() - 2) + 1;
  const std::string_view end_line = text.substr(end_start, text.size() - end_start - 1);
  if (end_start < header_line.size() || !end_line.starts_with("end ")) return "truncated, no end line";

  const std::string_view fields = end_line.substr(4);
  const size_t space = fields.find(' ');
  size_t count = 0;
  uint32_t checksum = 0;
  // The checksum must have exactly eight digits. For "2 0012ab34" the space is at 1 and the length
  // is 10, so 10 - 1 - 1 = 8 passes.
  if (space == std::string_view::npos || !parse_whole(fields.substr(0, space), count, 10) ||
      fields.size() - space - 1 != 8 || !parse_whole(fields.substr(space + 1), checksum, 16)) {
    return "bad end line";
  }
  if (fnv1a(text.substr(0, end_start)) != checksum) return "checksum mismatch";

  size_t pos = header_line.size();
  int line_no = 2;
  std::string_view previous;
  for (; pos < end_start; ++line_no) {
    // A newline is always found, because end_start lies just after one and pos is still before it.
    const size_t nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    const size_t eq = line.find('=');
    const std::string where = " on line " + std::to_string(line_no);
    if (eq == std::string_view::npos) return "no '='" + where;
    const std::string_view key = line.substr(0, eq);
    if (!key_problem(key).empty()) return "bad key" + where;
    // Sorted and unique is what we write; anything else means two values could claim one key.
    if (!previous.empty() && key <= previous) return "keys out of order" + where;
    // An empty `previous` can only mean the first entry, since empty keys were refused above.
    previous = key;
    const std::string_view digits = line.substr(eq + 1);
    int32_t value = 0;
    // On overflow from_chars still moves past all the digits, so 99999999999 passes the shape test
    // and gets the range message, while "12x" stops early and counts as a bad value.
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (res.ptr != digits.data() + digits.size() || digits.empty() || res.ec == std::errc::invalid_argument) {
      return "bad value for '" + printable(key) + "'" + where;
    }
    if (res.ec == std::errc::result_out_of_range) return "value out of range for '" + printable(key) + "'" + where;
    values.emplace(key, value);
  }
  if (values.size() != count) return "key count mismatch";
  return std::nullopt;
}

}  // namespace

KeyStore::Batch::Batch(KeyStore& store) : store_(store) { ++store_.batch_depth_; }

KeyStore::Batch::~Batch() { store_.end_batch(); }

// Batches may nest: only the end of the outermost one brings the depth to 0 and saves, once for
// all the changes made within.
void KeyStore::end_batch() {
  if (--batch_depth_ == 0 && dirty_) save();
}

// State is cleared first and the text is parsed into a local map, so a damaged file leaves an
// empty store, not half of its entries.
bool KeyStore::open(const std::filesystem::path& dir, Log* log) {
  values_.clear();
  out_of_range_warned_.clear();
  dirty_ = false;
  save_count_ = 0;
  const fs::path path = dir / file_name;
  return file_.open(path, log, [&](std::string_view text) -> std::optional<std::string> {
    std::map<std::string, int32_t, std::less<>> parsed;
    const std::optional<std::string> problem = parse(text, parsed);
    if (problem) return "key store " + path.string() + " is damaged (" + *problem + "); starting from defaults";
    values_ = std::move(parsed);
    return std::nullopt;
  });
}

int32_t KeyStore::get_int(std::string_view key, int32_t default_value) const {
  const auto it = values_.find(key);
  return it == values_.end() ? default_value : it->second;
}

// The stored value is left as it is; only the result is corrected. With a range of 0 to 10, a
// stored 14 gives 10, or the replacement if there is one. The default is checked in the same way,
// and `lo` must not exceed `hi`.
int32_t KeyStore::get_int_in(std::string_view key, int32_t default_value, int32_t lo, int32_t hi,
                             std::optional<int32_t> replacement) const {
  const int32_t v = get_int(key, default_value);
  if (v >= lo && v <= hi) return v;
  const int32_t used = replacement ? *replacement : std::clamp(v, lo, hi);
  // emplace reports true only for a key not yet in the set, so each key is warned about once until
  // open() clears it.
  if (out_of_range_warned_.emplace(key).second) {
    file_.warn("key store " + file_.path().string() + ": " + printable(key) + "=" + std::to_string(v) +
               " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + "); using " +
               std::to_string(used));
  }
  return used;
}

bool KeyStore::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

bool KeyStore::accept_key(std::string_view key) const {
  const std::string_view problem = key_problem(key);
  if (problem.empty()) return true;
  file_.warn("key store: ignoring write to key '" + printable(key) + "' (" + std::string(problem) + ")");
  return false;
}

// Writing the value already held does not mark the store dirty, but changed() is still called so
// that a save that failed before gets another try.
void KeyStore::set_int(std::string_view key, int32_t value) {
  if (!accept_key(key)) return;
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(key, value);
    dirty_ = true;
  } else if (it->second != value) {
    it->second = value;
    dirty_ = true;
  }
  changed();
}

void KeyStore::delete_key(std::string_view key) {
  if (!accept_key(key)) return;
  const auto it = values_.find(key);
  if (it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
  changed();
}

void KeyStore::delete_all() {
  if (!values_.empty()) {
    values_.clear();
    dirty_ = true;
  }
  changed();
}

// Also retries an earlier failed save, since dirty_ stays set until one succeeds.
void KeyStore::changed() {
  if (batch_depth_ == 0 && dirty_) save();
}

bool KeyStore::save() {
  const bool was_dirty = dirty_;
  // Cleared before the save starts, so that a failure report or a new change arriving afterwards
  // can set it again without being overwritten.
  dirty_ = false;
  const bool sent = file_.save([this] { return serialize(values_); },
                               [this](bool ok) {
                                 if (ok)
                                   ++save_count_;
                                 else
                                   dirty_ = true;  // the next change tries again
                               });
  // The save was not taken on, so the flag goes back to what it was and unsaved changes are still
  // remembered.
  if (!sent) dirty_ = was_dirty;
  return sent;
}

}  // namespace engine
