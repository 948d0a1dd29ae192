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

#include <optional>
#include <string_view>

namespace engine {

std::optional<toml::table> read_plain_toml(std::string_view text);

}  // namespace engine
