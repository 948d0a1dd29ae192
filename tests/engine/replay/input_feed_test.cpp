// What a recording hears from Input: the calls that came from outside the game, once each and not
// what they set off (a key's bound actions), tagged with the feeder whose turn it was; and in a
// replay, a feeder's own calls change nothing while its recorded ones are applied at its turn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace {

using engine::Input;
using engine::InputEvent;
using engine::Tag;

TEST(InputFeed, ARecordingHearsOutsideCallsOnceWithTheirFeeder) {
  Input in;
  std::vector<std::pair<InputEvent::Kind, std::string>> heard;
  in.on_event = [&](const InputEvent& e, std::string_view feed) { heard.emplace_back(e.kind, std::string(feed)); };
  in.press_key(SDL_SCANCODE_SPACE);  // fire and ui_confirm follow from it
  {
    const Input::Feed feed(in, "autopilot");
    in.press_action(Tag::of("bar"));
    in.set_stick(0.5f, 0.0f);
  }
  in.release_all();  // it lets go of fire and the bar too
  const std::vector<std::pair<InputEvent::Kind, std::string>> want = {{InputEvent::Kind::key_down, ""},
                                                                       {InputEvent::Kind::action_press, "autopilot"},
                                                                       {InputEvent::Kind::stick, "autopilot"},
                                                                       {InputEvent::Kind::release_all, ""}};
  EXPECT_EQ(heard, want);
  EXPECT_FALSE(in.action_held(Tag::of("fire")));
}

TEST(InputFeed, AReplayedFeederGetsItsRecordingInPlaceOfItsOwnCalls) {
  Input in;
  int turns = 0;
  in.replay_feed = [&](Input& i, std::string_view feed) {
    ++turns;
    EXPECT_EQ(feed, "autopilot");
    i.apply(InputEvent::make(InputEvent::Kind::stick, 0, 0, 0.25f, -1.0f));
  };
  {
    const Input::Feed feed(in, "autopilot");
    in.set_stick(-1.0f, 1.0f);
    in.press_action(Tag::of("bar"));
  }
  EXPECT_EQ(turns, 1);
  EXPECT_FLOAT_EQ(in.joystick().horizontal, 0.25f);
  EXPECT_FLOAT_EQ(in.joystick().vertical, -1.0f);
  EXPECT_FALSE(in.action_held(Tag::of("bar")));
  // Outside the feeder's turn, calls count again.
  in.press_action(Tag::of("bar"));
  EXPECT_TRUE(in.action_held(Tag::of("bar")));
}

}  // namespace
