#pragma once
// The manual page, zonefall(6), written from the same option table as --help (zonefall --help-man,
// run by the build), so the page and the program never disagree about an option.

#include <string>

namespace CLI {
class App;
}

namespace app {

// The page in roff (man(7)) for `cli`, the program's own parser; hidden options stay out of it.
std::string manual_page(const CLI::App& cli);

}  // namespace app
