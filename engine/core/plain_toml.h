#pragma once
// A quick reader for the plain TOML most content files are written in, used ahead of the full
// reader where a file's tables are all its loader needs (a model file: no positions are kept once
// it is read). The full reader builds every value with its source position and reads each number
// through a string stream; this one reads the same text in a fraction of the time.
//
// It knows only this much of TOML, all in ASCII, with "\n" line ends:
//   # comments, at the end of any line too
//   [table]  and  [[table.list]]      (bare names)
//   key = value                       (a bare key)
//   values: "strings" without escapes, integers and decimals (-12, 0.25) and arrays of values,
//   which may run over several lines with comments between their items
// Anything else in a file, and anything TOML forbids (a key given twice, a table defined twice),
// makes it give up: the caller then reads the file with the full reader, which says what is wrong
// and where. What it does read is the table the full reader would give (without positions).

#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

struct PlainField;

// A value as the quick reader reads it. Strings point into the text read, which must outlive it.
struct PlainValue {
  enum class Type : uint8_t { string, integer, real, array, table };
  Type type = Type::table;
  bool header_list = false;  // an array of tables made by [[ ]] headers
  int64_t integer = 0;
  double real = 0;
  std::string_view string;
  std::vector<PlainValue> items;   // an array's
  std::vector<PlainField> fields;  // a table's, in the file's order

  // A table's field, or null.
  const PlainValue* get(std::string_view key) const;
  PlainValue* get(std::string_view key);
  bool is_number() const { return type == Type::integer || type == Type::real; }
  double number() const { return type == Type::integer ? static_cast<double>(integer) : real; }
};

struct PlainField {
  std::string_view key;
  PlainValue value;
};

// The file's root table, or nothing when the file is not plain TOML (or not TOML).
std::optional<PlainValue> read_plain(std::string_view text);

// A table the quick reader read, as the full reader's table (without positions).
toml::table to_toml_table(const PlainValue& table);

// read_plain, as the full reader's table: what the quick reader is checked by.
std::optional<toml::table> read_plain_toml(std::string_view text);

}  // namespace engine
