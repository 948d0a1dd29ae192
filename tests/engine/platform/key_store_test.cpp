/*
 * Drives KeyStore, which keeps integers under text keys in keys.txt, against real files in a
 * temporary directory. A typical test prepares or damages the file, opens a store on its folder,
 * then compares values, bytes on disk and captured log entries. A second store opened on the same
 * folder shows what really reached the disk. Expected and deliberately wrong files get their end
 * line from a local checksum helper. The last test forks a child that saves without pause, kills
 * it at varied moments and checks that one whole batch survives.
 */
#include "engine/platform/key_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/save_writer.h"
#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::read_bytes;
using testing_support::write_bytes;
using testing_support::all_lines;

// Written independently of the store so the tests pin down the file format, not just agree with it.
std::string with_end_line(std::string_view body, size_t count) {
  // 32-bit FNV-1a over the whole body, header line included. The loop reads unsigned char because
  // a signed byte above 0x7f would sign-extend and change the upper bits of the hash; the
  // multiplication wraps modulo 2^32 by design.
  uint32_t hash = 2166136261u;
  for (const unsigned char c : body) hash = (hash ^ c) * 16777619u;
  // The longest end line is 4 + 20 + 1 + 8 + 1 characters plus the terminator, 35 in all, so 48
  // cannot truncate it.
  char end[48];
  std::snprintf(end, sizeof end, "end %zu %08" PRIx32 "\n", count, hash);
  return std::string(body) + end;
}

class KeyStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_ / "keys.txt"; }

  testing_support::TempDir temp_;
  // Initialised from temp_, so temp_ has to stay declared above it: members are built in
  // declaration order.
  const fs::path dir_{temp_.path()};
  Log log_;
};

TEST_F(KeyStoreTest, FreshDirectoryReadsDefaultsQuietly) {
  LogCapture capture(log_);
  KeyStore store;
  EXPECT_TRUE(store.open(dir_, &log_));
  EXPECT_EQ(store.path(), file());
  EXPECT_EQ(store.get_int("high_score", 7), 7);
  EXPECT_FALSE(store.has_key("high_score"));
  EXPECT_FALSE(fs::exists(file())) << "opening alone must not write";
  EXPECT_TRUE(capture.entries().empty()) << all_lines(capture);
}

TEST_F(KeyStoreTest, EveryChangeIsOnDiskForTheNextStore) {
  // Both int32_t limits are here because they are the last values the parser may accept; the
  // damaged-file test tries one past each.
  const std::pair<std::string, int32_t> values[] = {
      {"zero", 0},
      {"minus_one", -1},
      {"max", std::numeric_limits<int32_t>::max()},
      {"min", std::numeric_limits<int32_t>::min()},
      {"hi score \xe2\x98\x86 zone 2", 123456},  // spaces and UTF-8 are fine in keys
      {"weird:[]{}#;\"'\\", 42},
  };
  {
    KeyStore store;
    // None of these folders exist yet. Opening must still succeed, and the first set_int has to
    // create the whole chain.
    ASSERT_TRUE(store.open(dir_ / "created" / "on" / "first" / "save", &log_));
    for (const auto& [key, value] : values) store.set_int(key, value);
    store.set_int("gone", 5);
    store.delete_key("gone");
  }
  KeyStore reread;
  ASSERT_TRUE(reread.open(dir_ / "created" / "on" / "first" / "save", &log_));
  EXPECT_EQ(reread.size(), std::size(values));
  EXPECT_FALSE(reread.has_key("gone"));
  // The default 99 is not among the stored values, so a lost key cannot pass by returning its
  // default.
  for (const auto& [key, value] : values) EXPECT_EQ(reread.get_int(key, 99), value) << key;

  // No save() call follows: delete_all must write through by itself, which the third store
  // confirms.
  reread.delete_all();
  KeyStore emptied;
  ASSERT_TRUE(emptied.open(dir_ / "created" / "on" / "first" / "save", &log_));
  EXPECT_EQ(emptied.size(), 0u);
}

TEST_F(KeyStoreTest, FileIsSortedTextWithCountAndChecksum) {
  KeyStore store;
  ASSERT_TRUE(store.open(dir_, &log_));
  store.set_int("b", 2);
  store.set_int("B", 3);  // bytewise order puts capitals first
  store.set_int("a", -1);
  // The keys went in as b, B, a, so a file in insertion order would fail here. The count is 3
  // entries; the header line is hashed but not counted.
  EXPECT_EQ(read_bytes(file()), with_end_line("zonefall-keys 1\nB=3\na=-1\nb=2\n", 3));
}

TEST_F(KeyStoreTest, BatchKeepsChangesInMemoryAndSavesOnceAtTheOutermostEnd) {
  KeyStore store;
  ASSERT_TRUE(store.open(dir_, &log_));
  store.set_int("before", 1);
  ASSERT_EQ(store.save_count(), 1u);
  const std::string before = read_bytes(file());
  {
    // The batch object marks the span: its destructor ends the batch, so the closing braces below
    // are what trigger, or hold back, the save.
    auto outer = store.batch();
    store.set_int("score", 100);
    store.set_int("before", 2);
    {
      auto inner = store.batch();
      store.set_int("medals", 3);
      // Deletes a key that was set in the outer batch and never saved, so "score" must not appear
      // on disk at all.
      store.delete_key("score");
    }
    EXPECT_EQ(store.get_int("medals", 0), 3) << "reads see batched writes at once";
    EXPECT_EQ(store.save_count(), 1u) << "the inner batch must not save";
    EXPECT_EQ(read_bytes(file()), before);
  }
  // Four changes in two nested batches add exactly one save, from 1 to 2.
  EXPECT_EQ(store.save_count(), 2u);
  KeyStore reread;
  ASSERT_TRUE(reread.open(dir_, &log_));
  EXPECT_EQ(reread.get_int("before", 0), 2);
  EXPECT_EQ(reread.get_int("medals", 0), 3);
  EXPECT_FALSE(reread.has_key("score"));

  { auto idle = store.batch(); }
  EXPECT_EQ(store.save_count(), 2u) << "a batch that changed nothing has nothing to save";
}

TEST_F(KeyStoreTest, RejectsBadKeysByName) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "''"},
      {"a=b", "'a=b'"},
      {"tab\there", "'tab\\x09here'"},
      {"line\nbreak", "'line\\x0abreak'"},
      {"bell\x7f", "'bell\\x7f'"},
  };
  KeyStore store;
  ASSERT_TRUE(store.open(dir_, &log_));
  for (const auto& [key, shown] : cases) {
    SCOPED_TRACE(shown);
    LogCapture capture(log_);
    store.set_int(key, 1);
    store.delete_key(key);
    // One warning comes from set_int and one from delete_key, so both entry points must check the
    // key. Control bytes have to be shown escaped, a tab as \x09, so that a key cannot break up
    // the log line.
    ASSERT_EQ(capture.count_at_least(LogLevel::warning), 2) << all_lines(capture);
    EXPECT_NE(capture.entries()[0].message.find(shown), std::string::npos) << all_lines(capture);
    EXPECT_FALSE(store.has_key(key));
  }
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(KeyStoreTest, DamagedFileGivesDefaultsOneWarningAndIsKeptAside) {
  // The valid file that several cases below are cut from, so each differs from it by one known
  // defect.
  const std::string good = with_end_line("zonefall-keys 1\na=5\nb=6\n", 2);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The garbage string passes its length, 14, because it starts with a zero byte and would
  // otherwise be read as empty. "bad checksum" joins a body with b=7 to the end line computed for
  // b=6. From "count disagrees" on, the checksum is correct for the body, so the parser gets past
  // it and must find the named fault itself. A repeated key is reported as out of order because
  // keys must strictly increase.
  const Case cases[] = {
      {"garbage bytes", std::string("\x00\xff\x13 garbage\n\x89\n", 14), "not a key file"},
      {"empty file", "", "empty file"},
      {"truncated mid-line", good.substr(0, good.find("b=6") + 2), "truncated"},
      {"end line cut short", good.substr(0, good.size() - 3), "truncated"},
      {"bad checksum", "zonefall-keys 1\na=5\nb=7\n" + good.substr(good.find("end")), "checksum mismatch"},
      {"count disagrees", with_end_line("zonefall-keys 1\na=5\nb=6\n", 3), "count"},
      {"value too big", with_end_line("zonefall-keys 1\na=2147483648\n", 1), "out of range"},
      {"value too small", with_end_line("zonefall-keys 1\na=-2147483649\n", 1), "out of range"},
      {"value not a number", with_end_line("zonefall-keys 1\na=12x\n", 1), "bad value"},
      {"line without =", with_end_line("zonefall-keys 1\na5\n", 1), "no '='"},
      {"repeated key", with_end_line("zonefall-keys 1\na=1\na=2\n", 2), "out of order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case keeps the numbering independent, so the kept copy is damaged-1 each time.
    const fs::path dir = dir_ / c.name;
    fs::create_directory(dir);
    write_bytes(dir / "keys.txt", c.bytes);
    const std::string file_name = (dir / "keys.txt").string();
    const fs::path kept = dir / "keys.txt.damaged-1";

    LogCapture capture(log_);
    KeyStore store;
    EXPECT_FALSE(store.open(dir, &log_));
    ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
    const LogEntry& entry = capture.entries()[0];
    EXPECT_EQ(entry.level, LogLevel::warning);
    EXPECT_NE(entry.message.find("key store " + file_name + " is damaged"), std::string::npos) << entry.message;
    EXPECT_NE(entry.message.find(c.reason), std::string::npos) << entry.message;
    EXPECT_NE(entry.message.find("kept as " + kept.string()), std::string::npos) << entry.message;

    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.get_int("a", -7), -7);
    EXPECT_EQ(read_bytes(kept), c.bytes);
    // The damaged file is moved, not copied; otherwise the next start would meet it again.
    EXPECT_FALSE(fs::exists(dir / "keys.txt"));

    // The store goes on working, and its saves leave the damaged copy alone.
    store.set_int("fresh", 1);
    EXPECT_EQ(read_bytes(kept), c.bytes);
    KeyStore reread;
    EXPECT_TRUE(reread.open(dir, &log_));
    EXPECT_EQ(reread.get_int("fresh", 0), 1);
  }
}

TEST_F(KeyStoreTest, SecondDamageIsKeptUnderTheNextFreeNumber) {
  write_bytes(file(), "first damage");
  KeyStore store;
  EXPECT_FALSE(store.open(dir_, &log_));
  // The first open moved the file away, so this creates a new keys.txt while damaged-1 is still
  // taken.
  write_bytes(file(), "second damage");
  LogCapture capture(log_);
  EXPECT_FALSE(store.open(dir_, &log_));
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_NE(capture.entries()[0].message.find("keys.txt.damaged-2"), std::string::npos);
  EXPECT_EQ(read_bytes(dir_ / "keys.txt.damaged-1"), "first damage");
  EXPECT_EQ(read_bytes(dir_ / "keys.txt.damaged-2"), "second damage");
}

TEST_F(KeyStoreTest, LeftoverTempFileIsIgnoredAndRemoved) {
  {
    KeyStore store;
    ASSERT_TRUE(store.open(dir_, &log_));
    store.set_int("a", 1);
  }
  const fs::path tmp = dir_ / "keys.txt.tmp";
  // The pass with the real file must come first, since the second pass deletes that file.
  for (const bool with_real_file : {true, false}) {
    SCOPED_TRACE(with_real_file ? "beside keys.txt" : "alone");
    if (!with_real_file) fs::remove(file());
    write_bytes(tmp, "zonefall-keys 1\na=2\nb=");  // an interrupted save of newer values

    LogCapture capture(log_);
    KeyStore store;
    EXPECT_TRUE(store.open(dir_, &log_));
    EXPECT_EQ(capture.count_at_least(LogLevel::warning), 0) << all_lines(capture);
    // The temporary says a=2, so neither expected result, 1 from the real file or the default 0,
    // can come from reading it.
    EXPECT_EQ(store.get_int("a", 0), with_real_file ? 1 : 0);
    EXPECT_FALSE(store.has_key("b"));
    EXPECT_FALSE(fs::exists(tmp));
  }
}

TEST_F(KeyStoreTest, UnreadableLocationWarnsOnceAndKeepsValuesInMemory) {
  const fs::path not_a_dir = dir_ / "file";
  // A plain file where the folder should be makes any path below it fail with ENOTDIR.
  write_bytes(not_a_dir, "player notes");

  LogCapture capture(log_);
  KeyStore store;
  EXPECT_FALSE(store.open(not_a_dir, &log_));
  store.set_int("a", 3);
  store.set_int("a", 4);
  EXPECT_EQ(store.get_int("a", 0), 4);
  // The single entry is the one from open(); the two set_int calls after it must not add more.
  ASSERT_EQ(capture.entries().size(), 1u) << all_lines(capture);
  EXPECT_NE(capture.entries()[0].message.find((not_a_dir / "keys.txt").string()), std::string::npos);
  EXPECT_NE(capture.entries()[0].message.find(std::strerror(ENOTDIR)), std::string::npos)
      << capture.entries()[0].message;
  EXPECT_EQ(read_bytes(not_a_dir), "player notes");
}

TEST_F(KeyStoreTest, FailedSavesWarnOnceKeepValuesAndRecover) {
  const fs::path dir = dir_ / "saves";
  KeyStore store;
  ASSERT_TRUE(store.open(dir, &log_));
  store.set_int("a", 1);

  // Something takes the folder's place while the game runs.
  fs::remove_all(dir);
  // The store opened this folder successfully, so only the saves fail from here on, unlike the
  // test above where open() itself fails.
  write_bytes(dir, "in the way");
  LogCapture capture(log_);
  store.set_int("a", 2);
  store.set_int("b", 3);
  EXPECT_FALSE(store.save());
  // Three saves have failed by now, two from set_int and one explicit, yet only the first may
  // warn.
  ASSERT_EQ(capture.count_at_least(LogLevel::warning), 1) << all_lines(capture);
  EXPECT_NE(capture.entries()[0].message.find("could not be saved ("), std::string::npos)
      << capture.entries()[0].message;
  EXPECT_EQ(store.get_int("a", 0), 2);

  // With the obstacle gone the folder is still missing, so the next save has to create it again.
  fs::remove(dir);
  store.set_int("c", 4);  // the next write-through carries every change held in memory
  KeyStore reread;
  ASSERT_TRUE(reread.open(dir, &log_));
  EXPECT_EQ(reread.get_int("a", 0), 2);
  EXPECT_EQ(reread.get_int("b", 0), 3);
  EXPECT_EQ(reread.get_int("c", 0), 4);
}

TEST_F(KeyStoreTest, WorksWithoutALog) {
  write_bytes(file(), "junk");
  KeyStore store;
  // The damaged file and the rejected key below would each be logged; with a null log both must
  // still be handled, just silently.
  EXPECT_FALSE(store.open(dir_, nullptr));
  store.set_int("bad=key", 1);
  store.set_int("good", 1);
  EXPECT_TRUE(fs::exists(dir_ / "keys.txt.damaged-1"));
  KeyStore unopened;  // never opened: memory only
  unopened.set_int("x", 1);
  EXPECT_EQ(unopened.get_int("x", 0), 1);
  // Without a path there is nowhere to write, so save() reports failure while the value stays
  // readable.
  EXPECT_FALSE(unopened.save());
}

// Writes batch after batch until killed: batch i sets "a".."p" and "counter" to i, continuing from
// whatever the file already holds so values only ever grow across trials.
// With `through_writer` the saves go off the loop's thread, as in the game.
[[noreturn]] void write_batches_forever(const fs::path& dir, pid_t parent, bool through_writer) {
  // Built in the child, after the fork, because threads of the parent do not carry over into a
  // forked process.
  SaveWriter writer;
  KeyStore store;
  if (through_writer) store.set_writer(&writer);
  store.open(dir, nullptr);
  // A parent that dies or hangs must not leave this running.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // getppid() changes once the parent dies and the child is adopted, which ends the loop. With no
  // file yet, the first batch is number 1.
  for (int32_t i = store.get_int("counter", 0) + 1; ::getppid() == parent; ++i) {
    if (std::chrono::steady_clock::now() > give_up) break;
    // Ends with each pass of the loop, so the 17 changes below become one save.
    auto batch = store.batch();
    for (char k = 'a'; k <= 'p'; ++k) store.set_int(std::string(1, k), i);
    store.set_int("counter", i);
  }
  ::_exit(0);
}

TEST_F(KeyStoreTest, KillAtAnyMomentLeavesTheOldOrTheNewBatch) {
  for (const bool through_writer : {false, true}) {
    SCOPED_TRACE(through_writer ? "saves through the background writer" : "saves on the caller's thread");
    // Starts each mode from an empty folder; the counter of the first mode would otherwise carry
    // into the second.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> sleep_us(0, 3000);
    const pid_t parent = ::getpid();
    bool file_seen = false;
    int32_t last_counter = 0;
    int interrupted_saves = 0;

    for (int trial = 0; trial < 300; ++trial) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      // Does not return, so the child never runs the assertions below.
      if (child == 0) write_batches_forever(dir_, parent, through_writer);
      std::this_thread::sleep_for(std::chrono::microseconds(sleep_us(rng)));
      ASSERT_EQ(::kill(child, SIGKILL), 0);
      int status = 0;
      // Waiting until the child is gone means nothing can write to the folder during the checks
      // that follow.
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer stopped by itself";

      SCOPED_TRACE("trial " + std::to_string(trial));
      // A kill before the first save completes leaves no file, which is fine only until one has
      // been seen.
      if (!fs::exists(file())) {
        ASSERT_FALSE(file_seen) << "the file vanished after it had been written";
        continue;
      }
      file_seen = true;
      // Must be looked at before the store is opened, since open() removes a leftover temporary.
      if (fs::exists(dir_ / "keys.txt.tmp")) ++interrupted_saves;
      LogCapture capture(log_);
      KeyStore store;
      ASSERT_TRUE(store.open(dir_, &log_));
      ASSERT_EQ(capture.count_at_least(LogLevel::warning), 0) << all_lines(capture);
      // Sixteen keys "a" to "p" plus "counter".
      ASSERT_EQ(store.size(), 17u);
      const int32_t counter = store.get_int("counter", -1);
      // Equal is allowed: if the last file held 40 and the child dies before batch 41 is in place,
      // 40 is read again.
      ASSERT_GE(counter, last_counter) << "a completed save was lost";
      // Each batch writes one number everywhere, so a single differing key would reveal a mix of
      // two batches.
      for (char k = 'a'; k <= 'p'; ++k) ASSERT_EQ(store.get_int(std::string(1, k), -1), counter) << k;
      last_counter = counter;
    }
    // Without kills landing inside a save (roughly every other one does) the test would prove nothing.
    EXPECT_GT(last_counter, 0) << "the writer never got a batch out";
    EXPECT_GT(interrupted_saves, 0) << "no kill landed inside a save";
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace engine
