// The program as a player or a script runs it: options, exit statuses, the log, determinism,
// broken content and screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/platform/window.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out, err;
};

// `env` comes before the program, as `env` takes it ("-u DISPLAY SDL_VIDEODRIVER=").
RunResult run(const std::string& args, const std::string& env = "SDL_VIDEODRIVER=dummy") {
  static testing_support::TempDir scratch;
  const std::string out = scratch.path() + "/out.txt", err = scratch.path() + "/err.txt";
  const std::string cmd = "env " + env + " SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) + " " + args +
                          " >" + out + " 2>" + err + " </dev/null";
  RunResult r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

class Cli : public ::testing::Test {
 protected:
  testing_support::TempDir data;
  std::string data_arg() const { return " --data-dir " + data.path() + " --config-dir " + data.path(); }
};

TEST_F(Cli, WrongValuesExitWithStatus2AndSayWhatWasWrong) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--headless --seconds abc", "--seconds"},
      {"--headless --seconds -3", "--seconds"},
      {"--headless --seconds inf", "--seconds"},
      {"--headless --frames 3 --screenshot x.png --at 1e999", "--at"},
      {"--headless --frames 0", "--frames"},
      {"--headless --seed banana", "--seed"},
      {"--headless --log", "--log"},
      {"--headless --frames 5 --seconds 5", "excludes"},
      {"--headless --trace everything", "--trace"},
      {"--headless --screenshot x.png", "--at"},
      {"--headless --frames 3 --stats", "--stats"},
      {"--headless --no-such-option", "no-such-option"},
      {"--headless --scene NoSuchScene --frames 1", "NoSuchScene"},
      {"--headless --view 1280", "--view"},
      {"--headless --view 0x720", "--view"},
      {"--headless --view 1280x-720", "--view"},
      {"--headless --view wide", "--view"},
      {"--headless --view 1280x720x3", "--view"},
      {"--headless --view 99999x720", "--view"},
      {"--headless --demo --scene Demo", "excludes"},
      {"--headless --phase 4 --frames 1", "--zone"},
  };
  for (const auto& c : cases) {
    const RunResult r = run(std::string(c.args) + data_arg());
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " printed: " << r.err;
  }
}

// Without a display the window would open on a driver that shows nothing and the game run on unseen:
// it says so, names --headless and stops. The debug log stays off the terminal unless --log asks.
TEST_F(Cli, NoDisplaySaysSoAndTheTerminalHearsOnlyWarnings) {
  const RunResult r = run("--frames 5" + data_arg(), "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  const RunResult quiet = run("--headless --zone 1 --frames 30" + data_arg());
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "") << "no debug lines on standard error";
  EXPECT_EQ(quiet.out, "");
}

TEST_F(Cli, HelpAndVersion) {
  const RunResult help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--headless", "--seconds", "--frames", "--seed", "--log", "--data-dir", "settings.toml",
                           "zonefall", "--demo", "--view", "--screenshot", "--stats", "--content",
                           "--check-content"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const RunResult version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zonefall ", 0), 0u) << version.out;
}

TEST_F(Cli, HeadlessRunLogsStampedLinesAndRepeatsItselfForOneSeed) {
  const RunResult a = run("--headless --demo --seconds 4 --seed 7 --trace spawns --log -" + data_arg());
  const RunResult b = run("--headless --demo --seconds 4 --seed 7 --trace spawns --log -" + data_arg());
  const RunResult c = run("--headless --demo --seconds 4 --seed 8 --trace spawns --log -" + data_arg());
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_FALSE(a.out.empty());
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  const std::regex line(R"(^\d+\.\d{3} spawn \S+ -?\d+\.\d{3} -?\d+\.\d{3} -?\d+\.\d{3} \S+$)");
  std::istringstream in(a.out);
  int spawns = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.find(" spawn ") == std::string::npos) continue;
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    ++spawns;
  }
  EXPECT_GT(spawns, 5);
}

TEST_F(Cli, FramesOptionStopsAfterThatManyFrames) {
  const RunResult r = run("--headless --frames 61 --trace spawns --log -" + data_arg());
  ASSERT_EQ(r.status, 0) << r.err;
  // 61 frames end at game time 1.000 (the first frame is at 0); nothing is stamped later.
  std::istringstream in(r.out);
  std::string last;
  for (std::string l; std::getline(in, l);) last = l;
  ASSERT_FALSE(last.empty());
  EXPECT_LE(std::stod(last.substr(0, last.find(' '))), 1.0 + 1e-9) << last;
}

// Nobody answers the continue offer in a headless run: once the idle ship is lost, game time stands
// still under the dialog, yet --seconds still ends the run, and --at, counted the same way, takes a
// picture of the dialog instead of waiting for a game time that never comes.
TEST_F(Cli, AGameStandingStillUnderADialogStillEnds) {
  const std::string lost = "--headless --zone 1 --phase 4 --pilot idle --log -" + data_arg();
  const RunResult r = run(lost + " --seconds 40");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("player life=4"), std::string::npos) << "the ship was lost";
  const std::string png = data.path() + "/dialog.png";
  const RunResult shot = run(lost + " --screenshot " + png + " --at 100");
  ASSERT_EQ(shot.status, 0) << shot.err;
  EXPECT_TRUE(std::filesystem::exists(png));
  const size_t logged = shot.out.find(" screenshot " + png);
  ASSERT_NE(logged, std::string::npos) << shot.out;
  // Logged at the game time the dialog holds, well before 100.
  const size_t line = shot.out.rfind('\n', logged);
  EXPECT_LT(std::stod(shot.out.substr(line == std::string::npos ? 0 : line + 1)), 40.0) << shot.out;
}

TEST_F(Cli, BrokenContentNamesFileLineAndColumn) {
  const struct {
    const char* templates;
    const char* says;
  } cases[] = {
      {"[Thing]\ntag = \"Enemy\"\n\n[Thing.NoSuchBehaviour]\nx = 1\n", "things.toml:4:"},
      // No content/models folder: no model exists, so naming one is a mistake caught at load.
      {"[Thing]\ntag = \"Enemy\"\nmodel = \"ghost\"\n", "things.toml:3:"},
  };
  for (const auto& c : cases) {
    testing_support::TempDir content;
    fs::create_directories(content.path() + "/templates");
    fs::create_directories(content.path() + "/scenes");
    std::ofstream(content.path() + "/boot.toml") << "first_scene = \"Demo\"\n";
    std::ofstream(content.path() + "/scenes/Demo.toml") << "[[object]]\ntemplate = \"Thing\"\n";
    std::ofstream(content.path() + "/templates/things.toml") << c.templates;
    // The window loads its content on another thread while it opens: the fault is told the same.
    for (const char* mode : {"--headless --frames 1", "--frames 1"}) {
      const RunResult r = run(std::string(mode) + " --content " + content.path() + data_arg());
      EXPECT_EQ(r.status, 2) << mode << ": " << c.templates;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << mode << ": " << r.err;
    }
  }
}

// Content without its boot.toml is incomplete, whichever scene the command line names.
TEST_F(Cli, AMissingBootFileIsAnErrorWhicheverSceneIsAsked) {
  testing_support::TempDir content;
  fs::create_directories(content.path() + "/templates");
  fs::create_directories(content.path() + "/scenes");
  std::ofstream(content.path() + "/scenes/Demo.toml") << "[[object]]\nname = \"x\"\n";
  for (const char* args :
       {"--headless --frames 1", "--headless --frames 1 --scene Demo", "--headless --frames 1 --demo"}) {
    const RunResult r = run(std::string(args) + " --content " + content.path() + data_arg());
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("boot.toml: is missing"), std::string::npos) << args << ": " << r.err;
  }
}

TEST_F(Cli, ScreenshotIsAPngOfTheViewSize) {
  const std::string png = data.path() + "/shot.png";
  for (const char* view : {"", " --view 1920x1080"}) {
    const RunResult r = run("--headless --demo --screenshot " + png + " --at 1" + view + data_arg());
    ASSERT_EQ(r.status, 0) << r.err;
    engine::Picture p;
    std::string why;
    ASSERT_TRUE(engine::load_picture(png, p, why)) << why;
    EXPECT_EQ(p.width, *view ? 1920 : 1280);
    EXPECT_EQ(p.height, *view ? 1080 : 720);
  }
  // Asked for a moment the run never reaches, it says so, headless or in the window.
  for (const char* mode : {"--headless", "--demo"}) {
    const RunResult late = run(std::string(mode) + " --frames 10 --screenshot " + png + " --at 5" + data_arg());
    EXPECT_EQ(late.status, 1) << mode;
    EXPECT_NE(late.err.find("ended before --at 5"), std::string::npos) << mode << ": " << late.err;
  }
}

// The icon's scene draws the ship on a see-through sky; the letterbox bands of its square picture
// are see-through too, where any other scene's stay opaque black.
TEST_F(Cli, IconSceneIsTheShipOnASeeThroughSquare) {
  const std::string png = data.path() + "/icon.png";
  const auto shot = [&](const std::string& scene) {
    const RunResult r = run("--headless " + scene + " --view 256x256 --screenshot " + png + " --at 0" + data_arg());
    EXPECT_EQ(r.status, 0) << r.err;
    engine::Picture p;
    std::string why;
    EXPECT_TRUE(engine::load_picture(png, p, why)) << why;
    return p;
  };
  const engine::Picture icon = shot("--scene Icon");
  ASSERT_EQ(icon.width, 256);
  const auto alpha = [&](int x, int y) { return icon.at(x, y) >> 24; };
  for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {128, 10}, {10, 128}})
    EXPECT_EQ(alpha(x, y), 0u) << x << "," << y;
  int opaque = 0, left = 256, right = -1;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      if (alpha(x, y) == 255) ++opaque, left = std::min(left, x), right = std::max(right, x);
  EXPECT_GT(right - left, 200) << "the ship spans the icon";
  EXPECT_GT(opaque, 256 * 256 / 10);
  EXPECT_LT(opaque, 256 * 256 / 2);

  const engine::Picture demo = shot("--demo");
  EXPECT_EQ(demo.at(128, 10), 0xff000000u) << "an ordinary scene's band stays opaque black";
}

// In the window (SDL's dummy video driver here) the shot is what the window shows, at the window's
// size, letterbox bars and all; --view sets that size, a tall phone's here.
TEST_F(Cli, WindowScreenshotIsTheWholeWindowAtItsSize) {
  const std::string png = data.path() + "/window.png";
  const RunResult r = run("--demo --view 720x1560 --screenshot " + png + " --at 0.5 --log -" + data_arg());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("screenshot " + png), std::string::npos) << r.out;
  engine::Picture p;
  std::string why;
  ASSERT_TRUE(engine::load_picture(png, p, why)) << why;
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 1560);
  // The 16:9 view, 405 pixels high, sits in the middle between black bars.
  EXPECT_EQ(p.at(360, 100) & 0xffffff, 0u) << "top bar";
  EXPECT_EQ(p.at(360, 1500) & 0xffffff, 0u) << "bottom bar";
  int lit = 0;
  for (int x = 0; x < 720; x += 8) lit += (p.at(x, 780) & 0xffffff) != 0 ? 1 : 0;
  EXPECT_GT(lit, 45) << "the view is drawn";
}

// The frame report, headless and in the window. The window keeps a 60 a second pace when nothing
// else paces it (the dummy driver has no vsync): unpaced, its 90 frames would take a quarter of a
// second here; paced after the first run or two of 15, a second.
TEST_F(Cli, StatsReportTheRun) {
  const std::string file = data.path() + "/stats.txt";
  const RunResult headless = run("--headless --frames 30 --stats " + file + data_arg());
  ASSERT_EQ(headless.status, 0) << headless.err;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* line : {"frames 30\n", "renderer none (headless)\n", "mean fps ", "slowest second fps ",
                           "slowest frame ms ", "work per frame ms mean ", "first frame ms "})
    EXPECT_NE(text.str().find(line), std::string::npos) << line << " in\n" << text.str();

  const RunResult window = run("--demo --frames 90 --stats -" + data_arg());
  ASSERT_EQ(window.status, 0) << window.err;
  EXPECT_NE(window.out.find("frames 90\n"), std::string::npos) << window.out;
  EXPECT_NE(window.out.find("renderer software\n"), std::string::npos) << window.out;
  std::smatch wall;
  ASSERT_TRUE(std::regex_search(window.out, wall, std::regex(R"(wall seconds (\d+\.\d+))"))) << window.out;
  EXPECT_GT(std::stod(wall[1]), 0.5) << window.out;

  const RunResult unwritable =
      run("--headless --frames 3 --stats " + data.path() + "/no/such/folder/s.txt" + data_arg());
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("frame report"), std::string::npos) << unwritable.err;
}

}  // namespace

// Numbers on the command line: decimal only, never NaN or infinity, and runs bounded, each refusal
// saying what the option expects. Parsed in-process: the rules are the parser's.
TEST(CliNumbers, OnlyDecimalNumbersInRangeAreTaken) {
  const struct {
    const char* args;
    const char* says;  // "" when the line is taken
  } cases[] = {
      {"--step nan", "--step: expects a decimal number of seconds from 0.0001 to 0.1, got 'nan'"},
      {"--step 0x0.01", "--step: expects a decimal number of seconds from 0.0001 to 0.1, got '0x0.01'"},
      {"--step 1", "--step: expects a decimal number of seconds from 0.0001 to 0.1, got '1'"},
      {"--seconds nan", "--seconds: expects a decimal number of seconds above 0 and at most 1000000, got 'nan'"},
      {"--seconds 1e308", "--seconds: expects a decimal number of seconds above 0 and at most 1000000, got '1e308'"},
      {"--seconds 0x10", "--seconds: expects a decimal number of seconds above 0 and at most 1000000, got '0x10'"},
      {"--seconds 0", "--seconds: expects a decimal number of seconds above 0"},
      {"--frames 99999999999999999999999", "--frames: expects a number of frames, a whole number from 1 to 100000000"},
      {"--frames 1e3", "--frames: expects a number of frames, a whole number from 1 to 100000000, got '1e3'"},
      {"--frames 0x10", "--frames: expects a number of frames, a whole number from 1 to 100000000, got '0x10'"},
      {"--zone 1.5", "--zone: expects a zone, a whole number from 1 to 7, got '1.5'"},
      {"--zone 8", "--zone: expects a zone, a whole number from 1 to 7, got '8'"},
      {"--zone -1", "--zone"},
      {"--phase 0x2", "--phase: expects a phase, a whole number from 1 to 4, got '0x2'"},
      {"--seed -1", "--seed: expects a seed, a whole number from 0 to 18446744073709551615, got '-1'"},
      {"--seed 18446744073709551616", "--seed: expects a seed"},
      {"--screenshot x.png --at nan", "--at: expects a decimal number of seconds from 0 to 1000000, got 'nan'"},
      {"--seconds 1000000", ""},
      {"--seconds .5", ""},
      {"--frames 100000000", ""},
      {"--seed 18446744073709551615", ""},
      {"--step 0.0001", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::vector<std::string> words{"zonefall", "--headless"};
    std::istringstream in(c.args);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    app::Options o;
    std::ostringstream out, err;
    const int status = app::parse_options(static_cast<int>(argv.size()), argv.data(), o, out, err);
    if (std::string(c.says).empty()) {
      EXPECT_EQ(status, -1) << err.str();
    } else {
      EXPECT_EQ(status, 2);
      EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
  }
}

TEST(CliNumbers, LeadingZerosAreDecimal) {
  const char* argv[] = {"zonefall", "--headless", "--zone", "07", "--seed", "010", "--frames", "010"};
  app::Options o;
  std::ostringstream out, err;
  ASSERT_EQ(app::parse_options(8, argv, o, out, err), -1) << err.str();
  EXPECT_EQ(o.zone, 7);
  EXPECT_EQ(o.seed, 10u);
  EXPECT_EQ(*o.frames, 10);
}
