// The replay file on its own: what a writer puts down a cursor gives back, frame for frame, and a
// file damaged in any of the ways a disk or a hand can damage it is refused with its reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/replay/replay_file.h"

namespace {

using engine::InputEvent;
using K = InputEvent::Kind;

// Writes a fixed set of frames with ReplayWriter, reads the bytes back, and checks both the good
// file and damaged copies of it. Written is the plain form of one frame: sample_frames lists them,
// sample_file feeds them to the writer, and the round trip test walks the same list beside a
// ReplayCursor. Both sides number the checks from 1 in the same way, so the expected times and
// values need no storing. A frame's feed applies to all its input events, and its focus change
// comes after them.
struct Written {
  double delta;
  std::vector<InputEvent> events;
  std::string feed;
  int focus = -1;  // -1 none, else the focus change after the events
  bool check = false;
};

std::vector<Written> sample_frames() {
  // The screen and the actions are set on the event after make, because they don't travel in its
  // number arguments. The frames mix bare ones, runs of equal deltas, changes of delta, negative
  // and fractional values, and a check with and without events beside it.
  InputEvent screen = InputEvent::make(K::screen);
  screen.screen = engine::Screen::fit(1920, 1200);
  InputEvent fire = InputEvent::make(K::action_press);
  fire.action = engine::Tag::of("fire");
  InputEvent unfire = InputEvent::make(K::action_release);
  unfire.action = engine::Tag::of("fire");
  return {
      {0.0, {screen}, "", -1, false},
      {1.0 / 60, {}, "", -1, false},
      {1.0 / 60, {}, "", -1, false},
      {1.0 / 60, {}, "", -1, true},  // a check at the end of a run of quiet frames
      {1.0 / 60, {InputEvent::make(K::key_down, SDL_SCANCODE_UP), InputEvent::make(K::touch_begin, -1, 0, 10.5f, 700.25f)}, "", -1, false},
      {0.021, {InputEvent::make(K::touch_move, -1, 0, -3.0f, 4.0f), InputEvent::make(K::stick, 0, 0, -0.5f, 1.0f)}, "autopilot", -1, false},
      {0.021, {fire, InputEvent::make(K::pad_added), InputEvent::make(K::pad_button, 0, 1, 1.0f)}, "", 0, true},
      {0.021, {InputEvent::make(K::pad_axis, 0, 1, -0.75f), InputEvent::make(K::pad_removed, 0), unfire}, "", 1, false},
      {0.1, {InputEvent::make(K::release_all), InputEvent::make(K::touch_end, 7, 0, 1, 2), InputEvent::make(K::key_up, SDL_SCANCODE_UP)}, "", -1, false},
      {0.1, {}, "", -1, true},
  };
}

// The header is taken by value, so setting the seed leaves the caller's copy alone. Each frame is
// begun before its events, focus change and check are added. The two numbers in each check match
// the two part names given to finish: the second check is at time 2 with values 2 and 6.
std::string sample_file(engine::ReplayHeader header = {}) {
  engine::ReplayWriter w;
  uint64_t n = 0;
  for (const Written& f : sample_frames()) {
    w.begin_frame(f.delta);
    for (const InputEvent& e : f.events) w.event(e, f.feed);
    if (f.focus >= 0) w.focus(f.focus == 1);
    if (f.check) {
      ++n;
      w.check(static_cast<double>(n), {n, n * 3});
    }
  }
  header.set("seed", "7");
  return w.finish(header, {"objects", "score"});
}

TEST(ReplayFile, GivesBackEveryFrameEventAndCheckAsWritten) {
  std::string error;
  const auto file = engine::read_replay(sample_file(), error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->header.get("seed"), "7");
  EXPECT_EQ(file->parts, (std::vector<std::string>{"objects", "score"}));
  const std::vector<Written> want = sample_frames();
  EXPECT_EQ(file->frames, static_cast<int64_t>(want.size()));
  EXPECT_EQ(file->checks, 3);

  engine::ReplayCursor cursor(*file);
  // One frame object is reused for the whole walk, so next has to clear what the last call left.
  // The event count shows it: frame 1 has one event and frame 2 has none.
  engine::ReplayFrame got;
  uint64_t n = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    ASSERT_TRUE(cursor.next(got)) << cursor.error();
    EXPECT_EQ(got.delta, want[i].delta);
    const size_t focus = want[i].focus >= 0 ? 1 : 0;
    ASSERT_EQ(got.events.size(), want[i].events.size() + focus);
    for (size_t j = 0; j < want[i].events.size(); ++j) {
      const InputEvent& a = want[i].events[j];
      const InputEvent& b = got.events[j].input;
      EXPECT_EQ(b.kind, a.kind);
      EXPECT_EQ(b.a, a.a);
      EXPECT_EQ(b.b, a.b);
      EXPECT_EQ(b.x, a.x);
      EXPECT_EQ(b.y, a.y);
      EXPECT_EQ(b.action, a.action);
      EXPECT_TRUE(engine::same_screen(b.screen, a.screen));
      // A feed number of 0 means no feeder; the others count from 1, so feeder 1 is feeds[0].
      EXPECT_EQ(got.events[j].feed == 0 ? std::string() : file->feeds[static_cast<size_t>(got.events[j].feed - 1)],
                want[i].feed);
    }
    if (focus) {
      EXPECT_TRUE(got.events.back().is_focus);
      EXPECT_EQ(got.events.back().focused, want[i].focus == 1);
    }
    ASSERT_EQ(got.check.has_value(), want[i].check);
    if (got.check) {
      ++n;
      EXPECT_EQ(got.check->time, static_cast<double>(n));
      EXPECT_EQ(got.check->parts, (std::vector<uint64_t>{n, n * 3}));
    }
  }
  EXPECT_FALSE(cursor.next(got));
  // next returns false both at the end and on bad data, and the empty error is what marks a proper
  // end.
  EXPECT_EQ(cursor.error(), "");
}

TEST(ReplayFile, QuietFramesTakeAFewBytes) {
  engine::ReplayWriter w;
  for (int i = 0; i < 100000; ++i) w.begin_frame(1.0 / 60);
  // At even one byte a frame this would be 100000 bytes, so equal quiet frames have to be stored
  // as a run.
  EXPECT_LT(w.finish({}, {}).size(), 100u);
}

TEST(ReplayFile, StopsTakingFramesPastItsCap) {
  engine::ReplayWriter w(2000);
  for (int i = 0; i < 10000; ++i) {
    w.begin_frame(1.0 / 60);
    // The stick value changes from each frame to the next, so the frames can't fold into one quiet
    // run and the writer reaches its cap. The loop goes on calling after that, and the finished
    // file must still read back with just the frames the writer counted.
    w.event(InputEvent::make(K::stick, 0, 0, static_cast<float>(i % 7) / 7.0f, 0), "autopilot");
  }
  EXPECT_TRUE(w.full());
  std::string error;
  const auto file = engine::read_replay(w.finish({}, {}), error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->frames, w.frames());
  EXPECT_LT(file->frames, 10000);
}

// Each way a file goes wrong, and the reason a player reads.
TEST(ReplayFile, RefusesDamagedFilesWithTheirReason) {
  const std::string good = sample_file();
  // Changes one byte in a copy and leaves the checksum as it was, so a case made this way also has
  // a checksum that doesn't match.
  const auto with = [&](size_t at, char byte) {
    std::string s = good;
    s[at] = byte;
    return s;
  };
  // The reasons also fix the order of the reader's tests. The changed version and flags have a
  // stale checksum too, yet must be reported as themselves, so they are looked at first. The huge
  // file is all Z and lacks the mark, but its size is what counts. The mark fills bytes 0 to 7, so
  // byte 8 falls in the version and byte 12 in the flags.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty, not a replay"},
      {"foreign", "[audio]\nmusic_volume = 1.0\n", "not a replay (it does not begin with the mark ZFREPLAY)"},
      {"only part of the mark", "ZFRE", "truncated: 4 bytes"},
      {"truncated", good.substr(0, good.size() / 2), "truncated: "},
      {"cut before its checksum", good.substr(0, good.size() - 1), "truncated: "},
      {"one byte flipped", with(good.size() / 2, static_cast<char>(good[good.size() / 2] ^ 0x10)),
       "damaged: its checksum does not match its bytes"},
      {"another version", with(8, 2), "replay format version 2; this build reads version 1"},
      {"unknown flags", with(12, 1), "damaged: unknown flags 1"},
      {"bytes after its end", good + "x", "damaged: 1 bytes after its end"},
      {"huge", std::string(engine::kReplayMaxBytes + 1, 'Z'), "bytes, more than the"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(engine::read_replay(c.bytes, error));
    // Looks for the reason anywhere in the message, since some messages carry byte counts that the
    // table leaves out.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
