// The manual page is written from the option table --help prints: every option the program takes is
// on the page, under the same names, and the page is well-formed roff.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/options.h"

namespace {

std::string run(const char* flag) {
  const char* argv[] = {"zonefall", flag};
  app::Options o;
  std::ostringstream out, err;
  EXPECT_EQ(app::parse_options(2, argv, o, out, err), 0) << err.str();
  return out.str();
}

// "--seconds", "-h", "--help" as --help lists them at the start of a line.
std::set<std::string> help_names(const std::string& help) {
  std::set<std::string> names;
  const std::regex line(R"(^  ((?:-[A-Za-z0-9],)?--[a-z0-9-]+))");
  std::istringstream in(help);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    std::istringstream parts(m[1].str());
    for (std::string n; std::getline(parts, n, ',');) names.insert(n);
  }
  return names;
}

// The names in the tag line after each .TP of the OPTIONS section, unescaped.
std::set<std::string> page_names(const std::string& page) {
  std::set<std::string> names;
  const size_t from = page.find(".SH OPTIONS\n"), to = page.find(".SH ", from + 1);
  std::istringstream in(page.substr(from, to - from));
  const std::regex name(R"((?:^|, )((?:\\-){1,2}[a-z0-9\\-]+))");
  bool tag = false;
  for (std::string l; std::getline(in, l);) {
    if (l == ".TP") {
      tag = true;
      continue;
    }
    if (!tag) continue;
    tag = false;
    const std::string names_part = l.substr(3, l.find("\\fR") - 3);  // inside "\fB...\fR"
    for (std::sregex_iterator it(names_part.begin(), names_part.end(), name), end; it != end; ++it)
      names.insert(std::regex_replace((*it)[1].str(), std::regex(R"(\\-)"), "-"));
  }
  return names;
}

TEST(ManualPage, ListsEveryOptionOfTheHelpAndNoOther) {
  const std::set<std::string> help = help_names(run("--help"));
  const std::set<std::string> page = page_names(run("--help-man"));
  EXPECT_GE(help.size(), 20u) << "the help's options were not read";
  EXPECT_EQ(page, help);
  EXPECT_EQ(help.count("--help-man"), 0u) << "the page's own option stays hidden";
}

TEST(ManualPage, IsASection6PageWithTheUsualSections) {
  const std::string page = run("--help-man");
  EXPECT_TRUE(page.starts_with(".TH ZONEFALL 6 \"\" \"zonefall " ZONEFALL_VERSION "\" \"Games\"\n")) << page.substr(0, 80);
  size_t at = 0;
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES"}) {
    const size_t found = page.find(std::string(".SH ") + section + "\n");
    ASSERT_NE(found, std::string::npos) << section;
    EXPECT_GT(found, at) << section << " out of order";
    at = found;
  }
  // Text lines never begin with a control character, and option names carry escaped minus signs.
  std::istringstream in(page);
  for (std::string l; std::getline(in, l);) {
    if (l.starts_with("'")) ADD_FAILURE() << l;
    if (l.starts_with(".") && !std::regex_search(l, std::regex(R"(^\.(TH|SH|TP|PP|B|BR|I|br)( |$))")))
      ADD_FAILURE() << "unknown request: " << l;
    if (l.find(" --") != std::string::npos || l.starts_with("\\fB--")) ADD_FAILURE() << "unescaped option: " << l;
  }
}

}  // namespace
