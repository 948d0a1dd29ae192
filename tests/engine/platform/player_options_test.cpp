// The player's choices as settings.toml keeps them: read and applied at start, what the game does
// not know warned about with file and line while the rest still applies, every choice written back
// at once, and bindings rebound and reset.

#include "engine/platform/player_options.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/presentation.h"
#include "engine/platform/settings.h"
#include "helpers/files.h"
#include "helpers/temp_dir.h"

namespace engine {
namespace {

// Runs PlayerOptions against a real settings.toml in a temporary folder. start() stands for
// launching the game: it throws away the previous Settings, Presentation and PlayerOptions and
// builds them again from what the file holds, so a second start() in a test shows what reached the
// disk. The engine and the log capture outlive those runs, so messages pile up across them unless
// a test clears the capture. The tests write the file or change options, restart, then compare the
// choices, the presentation's state and the warnings.
class PlayerOptionsTest : public ::testing::Test {
 protected:
  std::string file() const { return temp.path() + "/settings.toml"; }
  // A fresh run on the settings file as it stands.
  void start() {
    // Dependents go first: the options are built from references to the other two, and the
    // presentation is attached to the settings. The old Settings dies in the assignment below,
    // before the new one opens the file.
    options.reset();
    presentation.reset();
    settings = std::make_unique<Settings>();
    settings->open(file(), &e.log());
    presentation = std::make_unique<Presentation>(e);
    presentation->attach(settings.get());
    options = std::make_unique<PlayerOptions>(*settings, *presentation, e.log());
  }

  testing_support::TempDir temp;
  Engine e;
  // Listens to the engine's log, so it must be declared after the engine. At teardown the three
  // below it go first, the options before the presentation and the settings.
  LogCapture capture{e.log()};
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Presentation> presentation;
  std::unique_ptr<PlayerOptions> options;
};

TEST_F(PlayerOptionsTest, WhatTheGameDoesNotKnowIsWarnedWithItsPlaceAndTheRestApplies) {
  testing_support::write_bytes(file(), R"([audio]
music_volume = "loud"
effects_volume = 0.5
[window]
fullscreen = true
colour = "red"
[controls]
touch_buttons = "never"
[sound]
volume = 1
)");
  start();
  const std::string said = testing_support::all_lines(capture);
  EXPECT_NE(said.find("settings.toml:2:16"), std::string::npos) << "the wrong type, by place: " << said;
  EXPECT_NE(said.find("settings.toml:6:10: unknown key \"window.colour\""), std::string::npos) << said;
  EXPECT_NE(said.find("settings.toml:9:1: unknown table \"sound\""), std::string::npos) << said;
  EXPECT_FLOAT_EQ(options->choices().music_volume, 1.0f) << "the default stands in for the wrong value";
  EXPECT_FLOAT_EQ(options->choices().effects_volume, 0.5f);
  EXPECT_FLOAT_EQ(presentation->audio().effects_volume(), 0.5f) << "applied";
  EXPECT_TRUE(options->choices().fullscreen);
  EXPECT_EQ(presentation->input().touch_buttons(), Input::TouchButtons::never);
}

TEST_F(PlayerOptionsTest, ChoicesAndBindingsAreWrittenAtOnceAndReadBackByTheNextRun) {
  start();
  PlayerChoices c = options->choices();
  c.music_volume = 0.3f;
  c.vsync = false;
  c.pause_on_focus_loss = false;
  c.touch_buttons = Input::TouchButtons::always;
  c.render_scale = 0.75f;
  // No save is called here or after rebind(); the restart below can find the values only if both
  // wrote the file themselves.
  options->choose(c);
  options->rebind("bar", {"B", "pad:y"});
  EXPECT_EQ(presentation->input().binding_names("bar"), (std::vector<std::string>{"B", "pad:y"}));

  start();  // the next run
  EXPECT_FLOAT_EQ(options->choices().music_volume, 0.3f);
  EXPECT_FLOAT_EQ(presentation->audio().music_volume(), 0.3f);
  EXPECT_FALSE(options->choices().vsync);
  EXPECT_FALSE(options->choices().pause_on_focus_loss);
  EXPECT_EQ(options->choices().touch_buttons, Input::TouchButtons::always);
  EXPECT_FLOAT_EQ(options->choices().render_scale, 0.75f);
  EXPECT_FLOAT_EQ(presentation->render_scale().scale(), 0.75f);
  EXPECT_EQ(presentation->input().binding_names("bar"), (std::vector<std::string>{"B", "pad:y"}));
  // The capture has listened since before the first start(), so this covers both runs and the
  // writes between them.
  EXPECT_EQ(capture.count_at_least(LogLevel::warning), 0) << testing_support::all_lines(capture);

  options->reset_bindings();
  start();
  // With the player's binding gone, the names are the defaults a fresh presentation gives "bar".
  EXPECT_EQ(presentation->input().binding_names("bar"),
            (std::vector<std::string>{"Left Alt", "X", "Left Shift", "Right Shift", "pad:x"}));
  EXPECT_EQ(testing_support::read_bytes(file()).find("[bindings]"), std::string::npos) << "the table is gone";
}

TEST_F(PlayerOptionsTest, TheRenderScaleIsAutoOrAFixedScaleAndAnythingElseIsWarnedWithItsPlace) {
  struct Case {
    const char* value;
    float fixed;         // 0: automatic
    const char* warned;  // "" when it is fine
  };
  const Case cases[] = {
      {"\"auto\"", 0.0f, ""},
      {"0.6", 0.6f, ""},
      {"1", 1.0f, ""},
      {"0.25", 0.0f, "settings.toml:2:16: window.render_scale should be \"auto\" or a number from 0.5 to 1.0, not 0.25"},
      {"\"half\"", 0.0f, "settings.toml:2:16: window.render_scale should be \"auto\" or a number from 0.5 to 1.0, not \"half\""},
      {"true", 0.0f, "settings.toml:2:16: window.render_scale should be"},
  };
  for (const Case& c : cases) {
    capture.clear();
    testing_support::write_bytes(file(), std::string("[window]\nrender_scale = ") + c.value + "\n");
    start();
    const std::string said = testing_support::all_lines(capture);
    EXPECT_FLOAT_EQ(options->choices().render_scale, c.fixed) << c.value;
    // A refused value falls back to automatic, not to the nearest allowed scale: 0.25 is not
    // raised to 0.5.
    EXPECT_EQ(presentation->render_scale().automatic(), c.fixed == 0.0f) << c.value;
    if (c.fixed > 0.0f) {
      EXPECT_FLOAT_EQ(presentation->render_scale().scale(), c.fixed) << c.value;
    }
    if (*c.warned) {
      EXPECT_NE(said.find(c.warned), std::string::npos) << said;
    } else {
      EXPECT_EQ(capture.count_at_least(LogLevel::warning), 0) << c.value << ": " << said;
    }
  }
}

}  // namespace
}  // namespace engine
