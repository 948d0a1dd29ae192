/*
 * Checks how Paths picks the data and config folders from the environment, and how it creates
 * folders. The fixture saves three variables before each test and restores them afterwards, since
 * the environment is shared by the whole process. One table of environment states is run against
 * both resolvers, comparing the path and also the note, which is empty unless the
 * working-directory fallback was used. The folder-creation test needs no variables of its own and
 * works in a temporary directory instead.
 */
#include "engine/platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Every test changes the environment; put it back exactly, including "was unset".
class PathsTest : public ::testing::Test {
 protected:
  static constexpr const char* vars[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};

  void SetUp() override {
    for (const char* name : vars) {
      // The value is copied into a string at once, because a later setenv or unsetenv may
      // invalidate the pointer getenv returned.
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    // saved_ was filled in the order of vars, so the index pairs each value with its name.
    for (size_t i = 0; i < saved_.size(); ++i) set_env(vars[i], saved_[i]);
  }
  // No value removes the variable, while an empty string sets it to empty. The cases below rely on
  // that difference.
  static void set_env(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(PathsTest, ResolvesXdgThenHomeThenWorkingDirectory) {
  enum class From { xdg, home, fallback };
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    From expected;
  };
  // Only absolute paths count. With "rel/base" and "/home/pilot", data_dir must give
  // /home/pilot/.local/share/zonefall; when home is relative too, the working directory is all
  // that remains.
  const Case cases[] = {
      {"xdg wins over home", "/xdg/base", "/home/pilot", From::xdg},
      {"xdg alone", "/xdg/base", std::nullopt, From::xdg},
      {"xdg unset", std::nullopt, "/home/pilot", From::home},
      {"xdg empty counts as unset", "", "/home/pilot", From::home},
      {"relative xdg is ignored", "rel/base", "/home/pilot", From::home},
      {"nothing set", std::nullopt, std::nullopt, From::fallback},
      {"empty home", std::nullopt, "", From::fallback},
      {"relative home", "rel/base", "home/pilot", From::fallback},
  };
  struct Dir {
    const char* var;
    const char* other_var;
    const char* home_suffix;
    const char* fallback;
    // A plain function pointer lets the same checks run for both resolvers.
    Paths::Location (*resolve)();
  };
  const Dir dirs[] = {
      {"XDG_DATA_HOME", "XDG_CONFIG_HOME", ".local/share", "zonefall-data", &Paths::data_dir},
      {"XDG_CONFIG_HOME", "XDG_DATA_HOME", ".config", "zonefall-config", &Paths::config_dir},
  };
  const fs::path cwd = fs::current_path();

  for (const Dir& dir : dirs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dir.var) + ": " + c.name);
      set_env(dir.var, c.xdg);
      set_env(dir.other_var, "/the/other/xdg/dir");  // data and config must not borrow each other's
      set_env("HOME", c.home);

      const Paths::Location got = dir.resolve();
      switch (c.expected) {
        case From::xdg:
          EXPECT_EQ(got.path, fs::path(*c.xdg) / "zonefall");
          EXPECT_EQ(got.note, "");
          break;
        case From::home:
          EXPECT_EQ(got.path, fs::path(*c.home) / dir.home_suffix / "zonefall");
          EXPECT_EQ(got.note, "");
          break;
        case From::fallback:
          EXPECT_EQ(got.path, cwd / dir.fallback);
          // The note has to name both the variable to set and the folder used instead, so a player
          // can find the files and change the place.
          EXPECT_NE(got.note.find(dir.var), std::string::npos) << got.note;
          EXPECT_NE(got.note.find(got.path.string()), std::string::npos) << got.note;
          break;
      }
    }
  }
}

TEST_F(PathsTest, SettingsFileSitsInConfigDirAndKeepsItsNote) {
  set_env("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(Paths::settings_file().path, fs::path("/cfg/zonefall/settings.toml"));
  EXPECT_EQ(Paths::settings_file().note, "");

  // Both variables must go: with HOME still set the result would be the home folder and the note
  // would stay empty.
  set_env("XDG_CONFIG_HOME", std::nullopt);
  set_env("HOME", std::nullopt);
  const Paths::Location fallback = Paths::settings_file();
  // Compared with config_dir() rather than a literal, as the fallback depends on where the tests
  // run.
  EXPECT_EQ(fallback.path, Paths::config_dir().path / "settings.toml");
  EXPECT_FALSE(fallback.note.empty());
}

TEST(PathsEnsureDir, CreatesParentsAndReportsWhatBlocksIt) {
  std::string tmpl = (fs::temp_directory_path() / "zonefall-paths-XXXXXX").string();
  // mkdtemp replaces the X characters in place, which is why tmpl is a mutable string and root is
  // taken from it only afterwards.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path root = tmpl;

  const fs::path nested = root / "a" / "b" / "c";
  EXPECT_EQ(Paths::ensure_dir(nested), "");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(Paths::ensure_dir(nested), "") << "an existing directory is fine";

  const fs::path plain = root / "plain";
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // loop starts.
  std::ofstream(plain) << "not a directory";
  // The first path is itself a file, the second has a file as its parent. Either way the error
  // must name the path that was asked for.
  for (const fs::path& blocked : {plain, plain / "below"}) {
    SCOPED_TRACE(blocked.string());
    const std::string error = Paths::ensure_dir(blocked);
    EXPECT_NE(error.find(blocked.string()), std::string::npos) << error;
  }

  fs::remove_all(root);
}

}  // namespace
}  // namespace engine
