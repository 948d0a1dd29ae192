#include "engine/core/content_error.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string in_quotes(std::string_view name) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string(name).
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('"');
  out.append(name);
  out.push_back('"');
  return out;
}

std::string excerpt(std::string_view text, size_t most) {
  size_t cut = std::min(text.size(), most);
  // Never halfway through a UTF-8 character.
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string out = "\"";
  for (const unsigned char c : text.substr(0, cut)) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, c == '"' || c == '\\' ? "\\%c" : "\\x%02x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (cut < text.size()) return out + "...\" (" + std::to_string(text.size()) + " bytes)";
  return out + "\"";
}

}  // namespace engine
