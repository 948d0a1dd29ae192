// The zone's cards: the title with the zone's own name or the number alone, the boss's warning and
// health bar whatever boss it is, the clear card with the score, and nothing over a dialog.

#include "game/play/zone_cards.h"

#include <gtest/gtest.h>

#include "game/weapons/enemy_dead.h"
#include "tests/game/play/play_scene.h"

namespace {

using engine::GuiCommand;
using game::ZoneCards;

class ZoneCardsTest : public play_testing::PlayScene {
 protected:
  // Zone 1's script names its zone (play_scene.h), the others do not.
  ZoneCards& start_with_cards(int zone) {
    game::run_state.menu.which_zone = zone;
    start_scene();
    frame();
    return *e.find_object_of_type<ZoneCards>();
  }
  bool drew(const std::string& text) const {
    for (const GuiCommand& c : gui.commands()) {
      if (c.text == text) return true;
    }
    return false;
  }
  engine::GameObject& boss(int hp, int zone) {
    engine::GameObject& b = e.create_object("SomeBoss");
    b.add_component<game::DamageManager>().HP = hp;
    game::EnemyDead& d = b.add_component<game::EnemyDead>();
    d.is_boss1 = zone == 1;
    d.is_boss5 = zone == 5;
    return b;
  }
};

TEST_F(ZoneCardsTest, TheTitleCardShowsTheZonesNameOrTheNumberAlone) {
  struct Case {
    int zone;
    const char* name;
  };
  for (const Case c : {Case{1, "THE DESERT"}, Case{5, ""}}) {
    SCOPED_TRACE(c.zone);
    ZoneCards& cards = start_with_cards(c.zone);
    EXPECT_TRUE(cards.title_shown());
    EXPECT_EQ(cards.title(), "ZONE " + std::to_string(c.zone));
    EXPECT_TRUE(drew(cards.title()));
    if (*c.name) EXPECT_TRUE(drew(c.name));
    else EXPECT_EQ(cards.subtitle(), "");
    run_for(static_cast<double>(cards.TitleTime) + 0.1);
    EXPECT_FALSE(cards.title_shown());
    EXPECT_FALSE(drew(cards.title()));
    for (engine::GameObject* o : e.objects()) e.destroy(*o);
    frame();
  }
}

TEST_F(ZoneCardsTest, AnyBossGetsTheWarningAndAHealthBarThatFollowsItsHitPoints) {
  ZoneCards& cards = start_with_cards(5);
  EXPECT_FALSE(cards.warning_shown());
  EXPECT_FALSE(cards.boss_bar_shown());
  engine::GameObject& b = boss(900, 5);
  frame();
  frame();
  EXPECT_TRUE(cards.warning_shown());
  EXPECT_TRUE(drew("WARNING"));
  // The boss came within the zone title's seconds: the warning is not drawn over the zone's name.
  EXPECT_FALSE(cards.title_shown());
  EXPECT_FALSE(drew(cards.title()));
  EXPECT_TRUE(cards.boss_bar_shown());
  EXPECT_FLOAT_EQ(cards.boss_health(), 1.0f);
  b.get_component<game::DamageManager>()->ApplyDamage(300, nullptr);
  frame();
  EXPECT_NEAR(cards.boss_health(), 2.0f / 3.0f, 1e-4f);
  run_for(static_cast<double>(cards.WarningTime) + 0.1);
  EXPECT_FALSE(cards.warning_shown()) << "the banner goes, the bar stays";
  EXPECT_TRUE(cards.boss_bar_shown());

  // A dialog covers play: the cards wait under it.
  ui().Pause_But();
  frame();
  EXPECT_FALSE(drew("BOSS"));
}

TEST_F(ZoneCardsTest, TheClearCardShowsTheScoreAfterTheBlastAndBeforeTheNextZone) {
  ZoneCards& cards = start_with_cards(1);
  boss(500, 1);
  frame();
  keeper().AddScore(12340);
  ui().Boss_Dead(1);
  frame();
  EXPECT_FALSE(cards.clear_shown()) << "the blast is seen first";
  EXPECT_FALSE(cards.boss_bar_shown());
  run_for(static_cast<double>(cards.ClearDelay) + 0.05);
  EXPECT_TRUE(cards.clear_shown());
  EXPECT_TRUE(drew("ZONE 1 CLEAR"));
  EXPECT_TRUE(drew("SCORE  12340"));
  EXPECT_EQ(e.scene_name(), "snake1");
}

}  // namespace
