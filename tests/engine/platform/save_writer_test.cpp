// The background writer: saves reach the disk in the order they were made, a waiting save of a file
// gives way to a newer one, faults come back on the frame's thread, and flush() leaves nothing on
// its way.

#include "engine/platform/save_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/key_store.h"
#include "engine/platform/settings.h"
#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using testing_support::read_bytes;

TEST(SaveWriterTest, SavesLandInOrderAndTheNewestOfAFileWins) {
  testing_support::TempDir temp;
  const fs::path a = fs::path(temp.path()) / "a.txt", b = fs::path(temp.path()) / "b.txt";
  std::vector<std::string> told;
  {
    SaveWriter writer;
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "a" + std::to_string(i).
    const auto named = [](char file, int i, const std::string& tail = {}) {
      std::string out(1, file);
      out += std::to_string(i);
      out += tail;
      return out;
    };
    for (int i = 0; i < 200; ++i) {
      writer.submit(a, named('a', i), [&told, &named, i](const std::string& e) { told.push_back(named('a', i, e)); });
      writer.submit(b, named('b', i), [&told, &named, i](const std::string& e) { told.push_back(named('b', i, e)); });
    }
    EXPECT_TRUE(told.empty()) << "outcomes come only from deliver()";
    writer.flush();
    EXPECT_EQ(writer.pending(), 0u);
    EXPECT_EQ(read_bytes(a), "a199");
    EXPECT_EQ(read_bytes(b), "b199");
    writer.deliver();
  }
  ASSERT_EQ(told.size(), 400u) << "every save is answered, those that gave way included";
  // Each file's saves are answered in the order they were made.
  int last_a = -1, last_b = -1;
  for (const std::string& t : told) {
    int& last = t[0] == 'a' ? last_a : last_b;
    const int n = std::stoi(t.substr(1));
    EXPECT_GT(n, last) << t;
    last = n;
  }
  EXPECT_FALSE(fs::exists(a.string() + ".tmp"));
}

TEST(SaveWriterTest, TheStoreSavesThroughTheWriterAndFaultsComeBackOnDeliver) {
  testing_support::TempDir temp;
  const fs::path dir = fs::path(temp.path()) / "data";
  Log log;
  SaveWriter writer;
  KeyStore store;
  store.set_writer(&writer);
  ASSERT_TRUE(store.open(dir, &log));
  for (int i = 1; i <= 50; ++i) store.set_int("score", i);
  store.finish_saves();
  EXPECT_GE(store.save_count(), 1u);
  EXPECT_LE(store.save_count(), 50u);
  {
    KeyStore reread;
    ASSERT_TRUE(reread.open(dir, &log));
    EXPECT_EQ(reread.get_int("score", 0), 50);
  }

  // The folder turns into a file: the save fails on the writer's thread, the warning comes once,
  // on this one.
  fs::remove_all(dir);
  std::ofstream(dir) << "in the way";
  LogCapture capture(log);
  store.set_int("score", 51);
  store.set_int("score", 52);
  writer.flush();
  EXPECT_TRUE(capture.entries().empty()) << "nothing is logged from the writer's thread";
  writer.deliver();
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_NE(capture.entries()[0].message.find("could not be saved"), std::string::npos);
  fs::remove(dir);
  store.set_int("score", 53);
  store.finish_saves();
  ASSERT_EQ(capture.entries().size(), 2u);
  EXPECT_NE(capture.entries()[1].message.find("saved again"), std::string::npos);
  KeyStore reread;
  ASSERT_TRUE(reread.open(dir, &log));
  EXPECT_EQ(reread.get_int("score", 0), 53);
}

TEST(SaveWriterTest, AStoreGoingAwayFinishesItsSaves) {
  testing_support::TempDir temp;
  SaveWriter writer;
  {
    Settings settings;
    settings.set_writer(&writer);
    settings.open(fs::path(temp.path()) / "settings.toml", nullptr);
    settings.set_int("window.width", 800);
    EXPECT_TRUE(settings.save());
  }
  EXPECT_EQ(writer.pending(), 0u);
  EXPECT_NE(read_bytes(fs::path(temp.path()) / "settings.toml").find("width = 800"), std::string::npos);
}

}  // namespace
}  // namespace engine
