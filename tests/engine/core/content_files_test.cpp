// Reading a content folder: what is not a plain file under a *.toml name is named as what it is,
// never skipped without a word, and an empty file is an empty table.

#include "engine/core/content_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each case plants one odd.toml in a fresh temporary folder and reads it. The text in says is
// compared on both paths: after a read that succeeds it must be empty, and after a ContentError it
// must equal the whole message.
TEST(ContentFiles, OddThingsInAContentFolderAreNamed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& at)> make;  // makes content/models/odd.toml
    const char* says;                              // "" when the folder reads
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       "content/models/odd.toml: is a FIFO, not a file"},
      {"dangling link", [](const fs::path& at) { fs::create_symlink("gone.toml", at); },
       "content/models/odd.toml: is a link to nothing (gone.toml)"},
      {"loop of links", [](const fs::path& at) { fs::create_symlink("odd.toml", at); },
       "content/models/odd.toml: is a loop of links"},
      {"folder", [](const fs::path& at) { fs::create_directory(at); },
       "content/models/odd.toml: is a folder, not a file"},
      {"link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
       "content/models/odd.toml: is a device, not a file"},
      {"link to a file",
       [](const fs::path& at) {
         std::ofstream(at.parent_path() / "real.txt") << "[a]\n";
         // A relative target is resolved from the link's own folder, so real.txt beside it is
         // found. It has no .toml ending and is not listed itself, hence the one file expected
         // below.
         fs::create_symlink("real.txt", at);
       },
       ""},
      {"empty file", [](const fs::path& at) { std::ofstream{at}; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir temp;
    // The folders must be named content/models, because names and messages are expected to start
    // at content, without the temporary path before it.
    const fs::path models = fs::path(temp.path()) / "content" / "models";
    fs::create_directories(models);
    c.make(models / "odd.toml");
    try {
      const std::vector<ContentFile> files = read_content_files(models);
      EXPECT_EQ(std::string(c.says), "") << "read without complaint";
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0].name, "content/models/odd.toml");
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
}

TEST(ContentFiles, AnEmptyTemplateOrSceneFileLoadsAsNothing) {
  testing_support::TempDir temp;
  const fs::path content = fs::path(temp.path()) / "content";
  fs::create_directories(content / "templates");
  fs::create_directories(content / "scenes");
  // Opening the stream creates the file and nothing is written, so it stays at zero bytes.
  std::ofstream(content / "templates" / "none.toml").flush();
  std::ofstream(content / "scenes" / "Empty.toml").flush();
  Engine e;
  e.templates().load_content(content.string(), e.registry());
  // The scene goes by its file name without the ending, as nothing inside the file could name it.
  // It must be registered with no objects, not left out.
  ASSERT_NE(e.templates().find_scene("Empty"), nullptr);
  EXPECT_TRUE(e.templates().find_scene("Empty")->objects.empty());
}

}  // namespace
}  // namespace engine
