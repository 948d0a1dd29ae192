// zonefall --check-content on the shipped content and on broken copies of it, and the zones'
// completeness as their tests require it. The copies are edited wherever the line to break lives,
// so the tests hold however the content folder is laid out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/content.h"
#include "app/session.h"
#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out, err;
};

RunResult run(const std::string& args) {
  testing_support::TempDir scratch;
  const std::string out = scratch.path() + "/out.txt", err = scratch.path() + "/err.txt";
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) + " " + args +
                          " >" + out + " 2>" + err + " </dev/null";
  RunResult r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = testing_support::read_bytes(out);
  r.err = testing_support::read_bytes(err);
  return r;
}

// A copy of the shipped content in which the first line starting with `line` (in whichever file
// holds it) reads `instead`. Returns the file changed and the line's number, 1-based.
struct Broken {
  std::string file;
  int line = 0;
};
Broken break_line(const std::string& copy, const std::string& line, const std::string& instead) {
  fs::copy(app::find_content_dir(""), copy, fs::copy_options::recursive);
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(copy))
    if (entry.is_regular_file() && entry.path().extension() == ".toml") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::istringstream in(testing_support::read_bytes(path));
    std::string text, l;
    int number = 0, found = 0;
    while (std::getline(in, l)) {
      ++number;
      if (!found && l.rfind(line, 0) == 0) {
        found = number;
        l = instead;
      }
      text += l + "\n";
    }
    if (found) {
      testing_support::write_bytes(path, text);
      return {path.filename().string(), found};
    }
  }
  ADD_FAILURE() << "no content file has a line starting " << line;
  return {};
}

// Every zone of the shipped content is either complete or has no waves yet (a zone being built is
// never left half done), and the summary counts them.
TEST(CheckContent, ShippedContentLoadsAndEachZoneIsCompleteOrHasNoWavesYet) {
  const RunResult r = run("--check-content");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("zone 1 (Level1): complete\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    L1BossB x1 (phase 4): L1_Boss = \"L1_Boss\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  tables: yposion 54 of 54 read, y2posion 43 of 43 read, y3posion 25 of 25 read\n"),
            std::string::npos)
      << r.out;
  int complete = 0;
  for (int zone = 1; zone <= 7; ++zone) {
    const std::string z = "zone " + std::to_string(zone) + " (Level" + std::to_string(zone) + "): ";
    const bool done = r.out.find(z + "complete\n") != std::string::npos;
    const bool empty = r.out.find(z + "no waves yet\n") != std::string::npos;
    EXPECT_TRUE(done || empty) << z << "\n" << r.out;
    complete += done ? 1 : 0;
  }
  const std::string summary = std::to_string(complete) + " of 7 zones complete";
  EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
  EXPECT_EQ(complete, 7) << "every zone has landed";
}

// What zone 1's tests require from now on, and each later zone's test once its content lands.
TEST(CheckContent, Zone1IsComplete) {
  const std::vector<std::string> problems = app::zone_problems(1);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(CheckContent, BrokenContentIsAClearErrorWithFileLineAndColumn) {
  const struct {
    const char* what;
    const char* line;
    const char* instead;
    const char* says;
  } cases[] = {
      {"a timeline calling a spawner that does not exist", "  { at = 2, call = \"L1BossB\" }",
       "  { at = 2, call = \"L1BossX\" },", "Level1 has no call named \"L1BossX\""},
      {"a field naming a template that does not exist", "Dragon1 = ", "Dragon1 = \"NoSuchDragon\"",
       "NoSuchDragon"},
  };
  for (const auto& c : cases) {
    testing_support::TempDir scratch;
    const std::string copy = scratch.path() + "/content";
    const Broken at = break_line(copy, c.line, c.instead);
    const RunResult r = run("--check-content --content " + copy);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
    const std::string where = at.file + ":" + std::to_string(at.line) + ":";
    EXPECT_NE(r.err.find(where), std::string::npos) << c.what << ": expected " << where << " in\n" << r.err;
    EXPECT_EQ(r.out.find("zone 1"), std::string::npos) << c.what << "\n" << r.out;
  }
}

TEST(CheckContent, AZoneWithWavesThatLacksSomethingFailsTheCheck) {
  // Zone 1 without its boss call still loads and plays, but never ends.
  testing_support::TempDir scratch;
  const std::string copy = scratch.path() + "/content";
  break_line(copy, "  { at = 2, call = \"L1BossB\" }", "");
  const RunResult r = run("--check-content --content " + copy);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("zone 1 (Level1): 1 problem\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    - no phase calls L1BossB: the zone never ends\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("1 zone is incomplete"), std::string::npos) << r.err;
}

}  // namespace
