// Finding a behaviour by its registered class name: exactly that class, on the object asked or on
// the first active object that has one; nothing for a name never registered.

#include "game/state/lookup.h"

#include <gtest/gtest.h>

#include "engine/core/behaviour_type.h"
#include "engine/core/engine.h"
#include "game/levels/level_scripts.h"
#include "game/register.h"

namespace {

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override { game::register_behaviours(e.registry()); }
  engine::Engine e;
};

TEST_F(LookupTest, FindsExactlyTheNamedClass) {
  engine::GameObject& hidden = e.create_object("hidden");
  hidden.add_component<game::Level2>();
  hidden.set_active(false);
  engine::GameObject& o = e.create_object("controller");
  game::Level1& one = o.add_component<game::Level1>();
  game::Level2& two = o.add_component<game::Level2>();

  EXPECT_EQ(game::component_of_type_named(e, o, "Level1"), &one);
  EXPECT_EQ(game::component_of_type_named(e, o, "Level2"), &two);
  EXPECT_EQ(game::component_of_type_named(e, o, "Level3"), nullptr);
  EXPECT_EQ(game::component_of_type_named(e, o, "LevelScript"), nullptr) << "a base is not a registered class";
  EXPECT_EQ(game::component_of_type_named(e, o, "NoSuchBehaviour"), nullptr);

  EXPECT_EQ(game::find_object_of_type_named(e, "Level2"), &two) << "inactive objects are passed over";
  EXPECT_EQ(game::find_object_of_type_named(e, "Level2"), e.find_object_of_type<game::Level2>());
  EXPECT_EQ(game::find_object_of_type_named(e, "Level4"), nullptr);
}

}  // namespace
