// Bad numbers in every kind of content file: each is refused when the content loads, with a message
// naming the place, the field and what the field takes, rather than reaching the physics or a
// reservation during play.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/sound_bank.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/render/model.h"
#include "engine/render/ui_assets.h"
#include "game/register.h"

namespace {

using engine::ContentError;

// Feeds small TOML snippets, each with one bad number, to the content loaders and compares the
// complete error text. A case's kind picks the loader, the loader throws ContentError, and
// load_error hands its text back as a string, so refusals and successful loads are checked the
// same way. Templates and scenes are read against one behaviour registry, filled once before the
// first test. The loaders themselves are made anew for each call, so no case sees content left by
// another.
class ContentNumbersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::register_engine_behaviours(registry());
    game::register_behaviours(registry());
  }
  static engine::BehaviourRegistry& registry() {
    // Built on the first call and kept until the program ends. It is handed out by reference, so
    // what SetUpTestSuite registers is still there when load_error passes it to a loader.
    static engine::BehaviourRegistry r;
    return r;
  }
  // The message a load of `text` as `kind` fails with, or "" when it loads.
  static std::string load_error(const std::string& kind, const std::string& text) {
    // Only ContentError counts as a refusal. Another exception leaves the function and fails the
    // test, so a crash deeper in the loader cannot pass for a proper message.
    try {
      if (kind == "template") {
        engine::TemplateLibrary lib;
        lib.load_templates_text(text, "t.toml", registry());
      } else if (kind == "scene") {
        engine::TemplateLibrary lib;
        lib.load_scene_text(text, "s.toml", registry());
      } else if (kind == "model") {
        engine::ModelLibrary lib;
        lib.load_text("[m]\ncolors = [\"c\"]\nmaterials = [[\"#808080\"]]\n[[m.shape]]\ncolor = \"c\"\n" + text,
                      "m.toml");
      } else if (kind == "sound") {
        engine::SoundBank bank;
        bank.load_text(text, "snd.toml");
      } else if (kind == "ui") {
        engine::UiAssets ui;
        ui.load_text(text, "ui.toml");
      } else {
        // This marks the test failed but does not leave the function, which goes on to return "".
        // Without it a mistyped kind would look like a clean load to TheEdgesOfARangeLoad.
        ADD_FAILURE() << "no such kind " << kind;
      }
    } catch (const ContentError& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(ContentNumbersTest, BadNumbersAreRefusedWithTheirRange) {
  struct Case {
    const char* kind;
    // For a model this is only the tail of the file; for the other kinds it is the whole file.
    const char* text;
    const char* message;  // the whole message, file, line and column first
  };
  // Columns count from 1 and point at the value, not the key: in "direction = [1, nan, 0]" the nan
  // starts at column 17. "Too large for this field" and "out of range" are different refusals:
  // 1000000000 particles fit the integer but pass the limit of 4096, while 3000000000 hit points
  // do not fit a 32-bit int at all. Likewise 1e39 is finite as a double but beyond a float's
  // largest value, about 3.4e38.
  const Case cases[] = {
      // A plain number field: any finite value that fits a float.
      {"template", "[A.ParticleEmitter]\nspeed = nan\n",
       "t.toml:2:9: speed: nan is not a number (expected a finite number)"},
      {"template", "[A.ParticleEmitter]\nspeed = -inf\n",
       "t.toml:2:9: speed: -inf is not a finite number (expected a finite number)"},
      {"template", "[A.ParticleEmitter]\nspeed = 1e39\n",
       "t.toml:2:9: speed: 1e+39 is too large for this field (expected a finite number)"},
      {"template", "[A.ParticleEmitter]\ndirection = [1, nan, 0]\n",
       "t.toml:2:17: direction: nan is not a number (expected a finite number)"},
      // Declared ranges: counts, reservations, times, sizes, hit points.
      {"template", "[A.ParticleEmitter]\nburst = -1\n",
       "t.toml:2:9: burst: -1 is out of range (expected an integer from 0 to 4096)"},
      {"template", "[A.ParticleEmitter]\nmax_particles = 1000000000\n",
       "t.toml:2:17: max_particles: 1000000000 is out of range (expected an integer from 0 to 4096)"},
      {"template", "[A.ParticleEmitter]\nlifetime = -1\n",
       "t.toml:2:12: lifetime: -1 is out of range (expected a number from 0 to 3600)"},
      {"template", "[A.ParticleEmitter]\nrate = inf\n",
       "t.toml:2:8: rate: inf is not a finite number (expected a number from 0 to 100000)"},
      {"template", "[A.DamageManager]\nHP = 0\n",
       "t.toml:2:6: HP: 0 is out of range (expected an integer from 1 to 1000000000)"},
      {"template", "[A.DamageManager]\nHP = -1\n",
       "t.toml:2:6: HP: -1 is out of range (expected an integer from 1 to 1000000000)"},
      {"template", "[A.DamageManager]\nHP = 3000000000\n",
       "t.toml:2:6: HP: 3000000000 is too large for this field (expected an integer from 1 to 1000000000)"},
      {"template", "[A.UiLabel]\nfont_size = -1\n",
       "t.toml:2:13: font_size: -1 is out of range (expected an integer from 1 to 512)"},
      {"template", "[A.UiImage]\nsize = [100, -5]\n",
       "t.toml:2:14: size: -5 is out of range (expected a number from 0 to 100000)"},
      {"template", "[A.Camera]\nsize = 0\n", "t.toml:2:8: size: 0 is out of range (expected a number above 0)"},
      {"template", "[A.StarField]\nlayers = 0\n",
       "t.toml:2:10: layers: 0 is out of range (expected an integer from 1 to 64)"},
      // The object's own keys.
      {"template", "[A]\nposition = [nan, 0.5, 0]\n",
       "t.toml:2:13: position: nan is not a number (expected a finite number)"},
      {"template", "[A]\nscale = inf\n", "t.toml:2:9: scale: inf is not a finite number (expected a finite number)"},
      {"template", "[A]\ncolliders = [{ circle = nan }]\n",
       "t.toml:2:25: circle: nan is not a number (expected a finite number)"},
      {"template", "[A]\nbody = { mass = 0 }\n", "t.toml:2:17: mass must be positive"},
      {"template", "[A]\nrotation = [0, 0, 1e39]\n",
       "t.toml:2:19: rotation: 1e+39 is too large for this field (expected a finite number)"},
      // Scenes, models, sounds and UI files.
      {"scene", "[[object]]\nposition = [nan, 0.5, 0]\n",
       "s.toml:2:13: position: nan is not a number (expected a finite number)"},
      {"model", "kind = \"box\"\nsize = [1, nan, 1]\n",
       "m.toml:7:12: size: nan is not a number (expected a number from -10000 to 10000)"},
      {"model", "kind = \"glow\"\nradius = 1e39\n",
       "m.toml:7:10: radius: 1e+39 is too large for this field (expected a number from -10000 to 10000)"},
      {"model", "kind = \"box\"\nsize = [1, 1, 1]\nposition = [0, -inf, 0]\n",
       "m.toml:8:16: position: -inf is not a finite number (expected a number from -10000 to 10000)"},
      {"sound", "[s]\nfreq = nan\n", "snd.toml:2:8: s: freq must be a finite number"},
      {"sound", "[s]\nsustain = inf\n", "snd.toml:2:11: s: sustain must be a finite number"},
      {"ui", "[sprite.a]\nsize = [0, 10]\n", "ui.toml:2:9: sprite.a.size: must lie between 1 and 4096"},
      {"ui", "[sprite.a]\nsize = [10, 10]\nborder_width = nan\n",
       "ui.toml:3:16: sprite.a.border_width: nan is not a number (expected a finite number)"},
      {"ui", "[skin.a]\nfont_size = -1\n", "ui.toml:2:13: skin.a.font_size: must lie between 0 and 512"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.text);
    // EXPECT rather than ASSERT, so one wrong message does not hide the cases after it. The left
    // side is a std::string, so the texts are compared and not the pointers.
    EXPECT_EQ(load_error(c.kind, c.text), c.message);
  }
}

TEST_F(ContentNumbersTest, TheEdgesOfARangeLoad) {
  // The limits themselves belong to the range: burst sits at its lowest, max_particles and
  // lifetime at their highest. The speed has no declared range, and -3e38 is close to the most
  // negative value a float can hold.
  EXPECT_EQ(
      load_error("template", "[A.ParticleEmitter]\nburst = 0\nmax_particles = 4096\nlifetime = 3600\nspeed = -3e38\n"),
      "");
  EXPECT_EQ(load_error("template", "[A.DamageManager]\nHP = 1\n"), "");
  // An image may have no size at all, since its range starts at 0, whereas a camera's size of 0 is
  // refused above.
  EXPECT_EQ(load_error("template", "[A.UiImage]\nfill_amount = 1\nsize = [0, 0]\n"), "");
}

}  // namespace
