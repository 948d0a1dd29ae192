// Replays end to end: a run played with scripted keys, touches and a pause is recorded through the
// real input path, and the program plays it back to the same log and the same final state; one
// input changed makes --verify fail at the second it shows; and every damaged or foreign file gets
// its one-line reason and status 2.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/replay_files.h"
#include "app/session.h"
#include "engine/input/input.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/run_keeper.h"
#include "game/play/game_ui.h"
#include "game/state/run_state.h"
#include "helpers/files.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using testing_support::read_bytes;
using testing_support::write_bytes;

struct Result {
  int status = -1;
  std::string out, err;
};

Result run(const std::string& args, const std::string& dir) {
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ZONEFALL_BINARY) + " " + args +
                          " >" + dir + "/out.txt 2>" + dir + "/err.txt";
  Result r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_bytes(dir + "/out.txt");
  r.err = read_bytes(dir + "/err.txt");
  return r;
}

// The same replay with its header or one event changed, as a program would have written it.
std::string rewritten(const std::string& bytes, const std::function<void(engine::ReplayHeader&)>& header,
                      const std::function<void(InputEvent&)>& event) {
  std::string error;
  const auto file = engine::read_replay(bytes, error);
  EXPECT_TRUE(file) << error;
  if (!file) return {};
  engine::ReplayWriter w;
  engine::ReplayCursor cursor(*file);
  engine::ReplayFrame f;
  while (cursor.next(f)) {
    w.begin_frame(f.delta);
    for (engine::ReplayEvent e : f.events) {
      if (e.is_focus) {
        w.focus(e.focused);
        continue;
      }
      event(e.input);
      w.event(e.input, e.feed == 0 ? std::string() : file->feeds[static_cast<size_t>(e.feed - 1)]);
    }
    if (f.check) w.check(f.check->time, f.check->parts);
  }
  engine::ReplayHeader h = file->header;
  header(h);
  return w.finish(h, file->parts);
}

// Zone 1 flown by hand for 14 s: the ship pushed right and up with keys, fire held, the bar spent,
// a drag on the joystick, and a pause and a resume in between.
class ReplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game::run_state.reset();
    dir_ = new testing_support::TempDir();
    const std::string d = dir_->path();
    app::Options o = testing_support::headless_options(d + "/data");
    o.scene = "snake1";
    o.zone = 1;
    o.pilot = "player";
    o.seed = 11;
    o.invincible = true;  // nothing ends the flight early
    o.seconds = 14.0;
    o.trace = {"spawns"};
    o.log = d + "/played.log";
    o.record = d + "/played.replay";
    auto session = std::make_unique<app::Session>(o);
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    // By frame, at 60 a second: game time stands still under the pause dialog, frames go on.
    session->presentation().feed_input = [frame = 0](engine::Input& in) mutable {
      const auto at = [&](double seconds) { return frame == static_cast<int>(seconds * 60); };
      if (at(0.5)) in.press_key(SDL_SCANCODE_D);
      if (at(4.0)) in.release_key(SDL_SCANCODE_D);
      if (at(1.0)) in.press_key(SDL_SCANCODE_SPACE);
      if (at(6.5)) in.release_key(SDL_SCANCODE_SPACE);
      if (at(5.5)) in.press_key(SDL_SCANCODE_UP);
      if (at(7.0)) in.release_key(SDL_SCANCODE_UP);
      if (at(8.0)) in.press_key(SDL_SCANCODE_X);
      if (at(8.1)) in.release_key(SDL_SCANCODE_X);
      if (at(9.0)) in.touch_begin(1, {300, 400});
      if (frame > 9 * 60 && frame < 10.5 * 60) in.touch_move(1, {300 + static_cast<float>(frame % 90), 400 - static_cast<float>(frame % 60)});
      if (at(10.5)) in.touch_end(1, {390, 340});
      // Paused for a second, then resumed.
      if (at(11.0) || at(12.0)) in.press_key(SDL_SCANCODE_ESCAPE);
      if (at(11.1) || at(12.1)) in.release_key(SDL_SCANCODE_ESCAPE);
      ++frame;
    };
    std::ostringstream run_err;
    ASSERT_EQ(session->run_headless(run_err), 0) << run_err.str();
    ASSERT_TRUE(session->finish_recording(run_err)) << run_err.str();
    session.reset();
    game::run_state.reset();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path(const std::string& name) { return dir_->path() + "/" + name; }
  static testing_support::TempDir* dir_;
};
testing_support::TempDir* ReplayTest::dir_ = nullptr;

TEST_F(ReplayTest, PlaysBackToTheSameLogAndState) {
  const std::string played = read_bytes(path("played.log"));
  ASSERT_NE(played.find("spawn"), std::string::npos);
  // Every check matches, the last one being the state at the end of the run.
  const Result v = run("--verify " + path("played.replay"), dir_->path());
  EXPECT_EQ(v.status, 0) << v.err;
  EXPECT_NE(v.out.find("every state check matches: 13 checks over 841 frames, to 13 s"), std::string::npos) << v.out;
  const Result r = run("--replay " + path("played.replay") + " --headless --trace spawns --log " + path("again.log"),
                       dir_->path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_bytes(path("again.log")), played);
  // The data folder kept the run as its last one.
  int runs = 0;
  for (const auto& e : fs::directory_iterator(path("data/replays"))) runs += e.path().extension() == ".replay";
  EXPECT_EQ(runs, 1);
}

TEST_F(ReplayTest, OneChangedInputFailsAtTheSecondItShows) {
  // Down instead of Up at 5.5 s: the ship is elsewhere at the next check.
  const std::string altered = rewritten(
      read_bytes(path("played.replay")), [](engine::ReplayHeader&) {},
      [](InputEvent& e) {
        if (e.kind == InputEvent::Kind::key_down && e.a == SDL_SCANCODE_UP) e.a = SDL_SCANCODE_DOWN;
      });
  write_bytes(path("altered.replay"), altered);
  const Result v = run("--verify " + path("altered.replay"), dir_->path());
  EXPECT_EQ(v.status, 1);
  EXPECT_NE(v.err.find("altered.replay: the run differs from its recording at 6.000 s"), std::string::npos) << v.err;
  EXPECT_NE(v.err.find(": objects"), std::string::npos) << v.err;
}

TEST_F(ReplayTest, BadFilesGetTheirReasonAndStatusTwo) {
  const std::string good = read_bytes(path("played.replay"));
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x04);
  std::string version = good;
  version[8] = 9;
  write_bytes(path("empty.replay"), "");
  write_bytes(path("truncated.replay"), good.substr(0, good.size() * 2 / 3));
  write_bytes(path("flipped.replay"), flipped);
  write_bytes(path("version.replay"), version);
  write_bytes(path("foreign.replay"), read_bytes(path("played.log")));
  write_bytes(path("content.replay"),
              rewritten(good, [](engine::ReplayHeader& h) { h.set("content", "0123456789abcdef"); }, [](InputEvent&) {}));
  fs::resize_file(path("empty.replay"), 0);
  {
    // Sparse: larger than any replay, without the bytes.
    write_bytes(path("huge.replay"), "ZFREPLAY");
    fs::resize_file(path("huge.replay"), engine::kReplayMaxBytes + 1);
  }
  const struct {
    const char* file;
    std::string reason;
  } cases[] = {
      {"empty.replay", "empty, not a replay"},
      {"truncated.replay", "truncated: " + std::to_string(good.size() * 2 / 3) + " of its " +
                               std::to_string(good.size()) + " bytes"},
      {"flipped.replay", "damaged: its checksum does not match its bytes"},
      {"version.replay", "replay format version 9; this build reads version 1 (re-record it with this build)"},
      {"content.replay", "recorded with other content (its content hash 0123456789abcdef, this content's "},
      {"huge.replay", std::to_string(engine::kReplayMaxBytes + 1) + " bytes"},
      {"foreign.replay", "not a replay (it does not begin with the mark ZFREPLAY)"},
      {"missing.replay", "no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* how : {"--verify ", "--headless --replay "}) {
      const Result r = run(how + path(c.file), dir_->path());
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err.find("zonefall: " + path(c.file) + ": "), 0u) << r.err;
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

}  // namespace

namespace {

TEST(ReplayFolder, KeepsTheLastFewRunsWithinItsBytesAndEveryKeptOne) {
  testing_support::TempDir dir;
  std::string written;
  ASSERT_EQ(app::keep_run(dir.path(), "kept", written).filename(), "kept-1.replay") << written;
  for (int i = 0; i < app::kLastRuns + 2; ++i) ASSERT_EQ(app::keep_last_run(dir.path(), "run " + std::to_string(i), written), "");
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(app::replays_folder(dir.path()))) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<std::string> now = names();
  ASSERT_EQ(now.size(), static_cast<size_t>(app::kLastRuns) + 1);
  EXPECT_EQ(now.front(), "kept-1.replay");
  EXPECT_EQ(read_bytes(written), "run " + std::to_string(app::kLastRuns + 1)) << "the newest is kept";
  EXPECT_EQ(read_bytes(app::replays_folder(dir.path()) / now[1]), "run 2") << "the oldest went first";

  // Past the bytes allowed, only the newest stays, however large.
  const std::string big(app::kLastRunsBytes / 2 + 1, 'x');
  ASSERT_EQ(app::keep_last_run(dir.path(), big, written), "");
  ASSERT_EQ(app::keep_last_run(dir.path(), big, written), "");
  now = names();
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(now.front(), "kept-1.replay");
}

TEST(ReplayFolder, AKeptRunPlaysBackAsFarAsItWasKept) {
  game::run_state.reset();
  testing_support::TempDir dir;
  app::Options o = testing_support::headless_options(dir.path());
  o.scene = "snake1";
  o.zone = 2;
  o.pilot = "auto";
  auto session = std::make_unique<app::Session>(o);
  std::ostringstream err;
  ASSERT_LT(session->boot(err), 0) << err.str();
  session->presentation().start_headless(engine::Screen::fit(1280, 720));
  session->start_replay();
  engine::RunKeeper* keeper = session->engine().service<engine::RunKeeper>();
  ASSERT_NE(keeper, nullptr);
  for (int i = 0; i < 200; ++i) {
    session->engine().frame(1.0 / 60.0);
    ASSERT_TRUE(session->end_frame(err));
  }
  const std::string kept = keeper->keep_run();
  EXPECT_EQ(fs::path(kept).filename(), "kept-1.replay");
  session.reset();
  game::run_state.reset();
  const Result v = run("--verify " + kept, dir.path());
  EXPECT_EQ(v.status, 0) << v.err;
  EXPECT_NE(v.out.find("3 checks over 200 frames"), std::string::npos) << v.out;
}

}  // namespace

namespace {

// The game-over dialog's "Keep replay", worked from the keys as a player without a pointer would:
// the first arrow shows the focus on "Main menu", the second takes it down, then Enter.
TEST(ReplayFolder, TheGameOverDialogKeepsTheRun) {
  game::run_state.reset();
  testing_support::TempDir dir;
  auto session = testing_support::boot_invincible_zone(dir.path(), 1);
  ASSERT_NE(session, nullptr);
  session->presentation().start_headless(engine::Screen{});
  session->start_replay();
  std::function<void(engine::Input&)> next;
  session->presentation().feed_input = [&](engine::Input& in) {
    if (next) next(in);
    next = nullptr;
  };
  engine::Engine& e = session->engine();
  const auto key = [&](SDL_Scancode k) {
    next = [k](engine::Input& in) { in.press_key(k); };
    e.frame(1.0 / 60.0);
    next = [k](engine::Input& in) { in.release_key(k); };
    e.frame(1.0 / 60.0);
  };
  for (int i = 0; i < 60; ++i) e.frame(1.0 / 60.0);
  e.find_object_of_type<game::GameUI>()->Goto_Mode4();
  e.frame(1.0 / 60.0);
  key(SDL_SCANCODE_DOWN);
  key(SDL_SCANCODE_DOWN);
  testing_support::draw_frame(*session, "game_over_keep.png");
  key(SDL_SCANCODE_RETURN);
  const game::GameUI* ui = e.find_object_of_type<game::GameUI>();
  ASSERT_NE(ui, nullptr) << "Enter took \"Main menu\"";
  EXPECT_EQ(ui->Mode, game::GameUI::kGameOver) << "the dialog stays";
  const fs::path kept = app::replays_folder(dir.path()) / "kept-1.replay";
  ASSERT_TRUE(fs::exists(kept));
  testing_support::draw_frame(*session, "game_over_kept.png");
  session.reset();
  game::run_state.reset();
  const Result v = run("--verify " + kept.string(), dir.path());
  EXPECT_EQ(v.status, 0) << v.err;
}

}  // namespace
