#include "engine/core/content_error.h"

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

}  // namespace engine
