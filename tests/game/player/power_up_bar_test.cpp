// The power-up bar: capsules move the highlight round the six slots, the bar button spends it, and a
// slot that cannot be spent keeps its highlight and stays silent. Capsules drift, expire, count once
// and vanish in the removal zones.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/player/bounce_move.h"
#include "ship_scene.h"

namespace ship_testing {
namespace {

// Adds nothing to ShipScene. Most bar tests write bounce_cnt straight into game::run_state instead
// of collecting capsules, call the ship's method, then compare the stored state with the lit slot,
// the captions and the sounds. That state is global, so the expected counts hold only if a test
// starts with nothing held.
class PowerUpBarTest : public ShipScene {};

// The seventh capsule is the one that matters: it must take the highlight from 6 back to 1, not to
// 7 or to an unlit 0, and it sounds like the others.
TEST_F(PowerUpBarTest, CapsulesWalkTheHighlightRoundTheSixSlots) {
  Ship& s = start_ship();
  for (int slot : {1, 2, 3, 4, 5, 6, 1}) {
    s.Bounce_Add1();
    EXPECT_EQ(game::run_state.ship.bounce_cnt, slot);
    EXPECT_EQ(lit_slot(), slot);
  }
  EXPECT_EQ(played("s_bounce"), 7);
}

// A spending that is refused changes nothing at all: no state, no highlight, no sound.
struct Refusal {
  const char* name;
  int slot;
  // A plain function pointer, so a setup lambda can capture nothing and reaches only global state
  // such as game::run_state.
  void (*setup)();
};

TEST_F(PowerUpBarTest, ARefusedSlotKeepsItsHighlightAndPlaysNothing) {
  // Apart from the two slots that are off the bar, each row sets just the one thing that blocks
  // its slot: a limit already reached (8 speed-ups, 4 options) or a weapon already held.
  const Refusal cases[] = {
      {"nothing lit", 0, [] {}},
      {"a value off the bar", 7, [] {}},
      {"every speed-up taken", 1, [] { game::run_state.ship.speed_cnt = 8; }},
      {"missiles held", 2, [] { game::run_state.ship.ismissile = true; }},
      {"double shot held", 3, [] { game::run_state.ship.isdouble = true; }},
      {"laser held", 4, [] { game::run_state.ship.islaser = true; }},
      {"four options", 5, [] { game::run_state.ship.magicb_cnt = 4; }},
  };
  Ship& s = start_ship();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before c.setup(), or it could wipe what the case has just prepared.
    reset_statics();
    c.setup();
    game::run_state.ship.bounce_cnt = c.slot;
    // Writing bounce_cnt does not go through the HUD, so the slot is lit by hand; otherwise there
    // would be no highlight for the refusal to keep.
    ui().Show_Bounce(c.slot);
    // The total number of sounds is compared, not one sound by name, so a refusal that plays
    // anything at all fails.
    const auto sounds = audio.played.size();
    const float speed = s.speed_forware;
    const int speeds = game::run_state.ship.speed_cnt, options = game::run_state.ship.magicb_cnt;
    const bool missile = game::run_state.ship.ismissile, twin = game::run_state.ship.isdouble,
               laser = game::run_state.ship.islaser;
    s.But_Bounces();
    EXPECT_EQ(game::run_state.ship.bounce_cnt, c.slot);
    // Slots 0 and 7 have no image to light, so both expect 0; slot 5, for example, expects 5.
    EXPECT_EQ(lit_slot(), c.slot >= 1 && c.slot <= 6 ? c.slot : 0);
    EXPECT_EQ(audio.played.size(), sounds);
    EXPECT_EQ(s.speed_forware, speed);
    EXPECT_EQ(game::run_state.ship.speed_cnt, speeds);
    EXPECT_EQ(game::run_state.ship.magicb_cnt, options);
    EXPECT_EQ(game::run_state.ship.ismissile, missile);
    EXPECT_EQ(game::run_state.ship.isdouble, twin);
    EXPECT_EQ(game::run_state.ship.islaser, laser);
    EXPECT_FALSE(s.is_shield);
  }
}

TEST_F(PowerUpBarTest, SpeedUpsBlankTheirCaptionAfterTheSeventhAndStopAtEight) {
  Ship& s = start_ship();
  for (int n = 1; n <= 8; ++n) {
    // Set again in each round because a successful spending puts it back to 0.
    game::run_state.ship.bounce_cnt = 1;
    s.But_Bounces();
    EXPECT_EQ(game::run_state.ship.speed_cnt, n);
    EXPECT_EQ(game::run_state.ship.bounce_cnt, 0);
    EXPECT_EQ(lit_slot(), 0);
    // The caption goes blank one step before the limit: after the seventh spending it is empty,
    // yet the eighth is still accepted.
    EXPECT_EQ(caption(1), n >= 7 ? "" : "SPEEDUP") << n;
  }
  // 6 + 8 * 1.5 = 18, the same figure the captured log line must show.
  EXPECT_FLOAT_EQ(s.speed_forware, 6.0f + 8 * 1.5f);
  EXPECT_EQ(played("s_speedup"), 8);
  EXPECT_TRUE(capture_has("speed_forware:18"));
  game::run_state.ship.bounce_cnt = 1;
  s.But_Bounces();
  EXPECT_EQ(game::run_state.ship.speed_cnt, 8) << "the ninth is refused";
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 1);
}

TEST_F(PowerUpBarTest, DoubleAndLaserReplaceEachOther) {
  Ship& s = start_ship();
  game::run_state.ship.bounce_cnt = Ship::kDouble;
  s.But_Bounces();
  EXPECT_TRUE(game::run_state.ship.isdouble);
  EXPECT_FALSE(game::run_state.ship.islaser);
  EXPECT_EQ(caption(3), "");
  EXPECT_EQ(caption(4), "LASER");
  // Double shot is still held here, so this spending must both grant the laser and drop the other
  // weapon.
  game::run_state.ship.bounce_cnt = Ship::kLaser;
  s.But_Bounces();
  EXPECT_FALSE(game::run_state.ship.isdouble);
  EXPECT_TRUE(game::run_state.ship.islaser);
  EXPECT_EQ(caption(3), "DOUBLE") << "the dropped double shot is on offer again";
  EXPECT_EQ(caption(4), "");
  EXPECT_EQ(played("s_double"), 1);
  EXPECT_EQ(played("s_laser"), 1);
}

TEST_F(PowerUpBarTest, MissilesOnceAndOptionsUpToFour) {
  Ship& s = start_ship();
  game::run_state.ship.bounce_cnt = Ship::kMissile;
  s.But_Bounces();
  EXPECT_TRUE(game::run_state.ship.ismissile);
  EXPECT_EQ(caption(2), "");
  // Unlike the speed-up caption, this one stays until the limit itself: options 1 to 3 leave
  // "OPTION" showing and the fourth blanks it.
  for (int n = 1; n <= 4; ++n) {
    game::run_state.ship.bounce_cnt = Ship::kOption;
    s.But_Bounces();
    EXPECT_EQ(game::run_state.ship.magicb_cnt, n);
    EXPECT_TRUE(option_shown(n));
    EXPECT_EQ(caption(5), n == 4 ? "" : "OPTION");
  }
  EXPECT_EQ(played("s_option"), 4);
}

TEST_F(PowerUpBarTest, TheShieldEndsAtTheFirstReleaseEvenWhenSpentAgain) {
  Ship& s = start_ship();
  // Taken before the spending with no frame in between, so it is also the moment the shield
  // starts.
  const double t0 = e.time().time();
  game::run_state.ship.bounce_cnt = Ship::kShield;
  s.But_Bounces();
  EXPECT_TRUE(s.is_shield);
  EXPECT_TRUE(part("bubble").active_self());
  EXPECT_EQ(caption(6), "");
  // The second spending falls inside the first shield. If it restarted the timer, the shield would
  // last until t0 + 26 and the check just after 16 s would fail.
  run_until(t0 + 10.0);
  game::run_state.ship.bounce_cnt = Ship::kShield;
  s.But_Bounces();
  EXPECT_EQ(played("s_shield"), 2) << "the shield is never refused";
  run_until(t0 + 15.9);
  EXPECT_TRUE(s.is_shield);
  run_until(t0 + 16.05);
  EXPECT_FALSE(s.is_shield) << "16 s after the first spending, not the second";
  EXPECT_FALSE(part("bubble").active_self());
  EXPECT_EQ(caption(6), "SHIELD");
  EXPECT_TRUE(capture_has("Release shield"));
}

TEST_F(PowerUpBarTest, TheFullPowerCapsuleGivesOptionsAndMissilesOnly) {
  Ship& s = start_ship();
  // Slot 3, double shot and two speed-ups are values that differ from a fresh start, so a capsule
  // that reset or raised them would be noticed.
  game::run_state.ship.bounce_cnt = 3;
  game::run_state.ship.isdouble = true;
  game::run_state.ship.speed_cnt = 2;
  s.Bounce_AddAll();
  EXPECT_EQ(game::run_state.ship.magicb_cnt, 4);
  EXPECT_TRUE(game::run_state.ship.ismissile);
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(option_shown(n));
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 3) << "the highlight stays";
  EXPECT_EQ(lit_slot(), 3);
  EXPECT_TRUE(game::run_state.ship.isdouble);
  EXPECT_FALSE(game::run_state.ship.islaser);
  EXPECT_EQ(game::run_state.ship.speed_cnt, 2);
  EXPECT_EQ(caption(2), "");
  EXPECT_EQ(caption(5), "");
  // One capsule sound covers the whole grant, however many options it adds.
  EXPECT_EQ(played("s_bounce"), 1);
  EXPECT_TRUE(capture_has("Bounce_AddAll"));
}

// --- capsules ------------------------------------------------------------------------------------

TEST_F(PowerUpBarTest, ACapsuleDriftsLeftAndExpiresUnlessPlacedToStay) {
  // The ship is parked in the lower left, away from both capsules, so that they are not collected
  // during the run.
  start_ship(vec3(-14, -7, 0));
  // Handles are kept instead of references because a capsule may be destroyed during the run;
  // get() then gives nullptr.
  const engine::ObjectHandle drifting = e.instantiate("T_Capsule", vec3(10, 5, 0)).handle();
  const engine::ObjectHandle still = e.instantiate("T_CapsuleStill", vec3(10, 3, 0)).handle();
  run_for(1.0);
  // From x 10 to 5 in one second is 5 units per second. The tolerance of 0.1 leaves room for one
  // frame's step, 5 / 60 or about 0.083.
  EXPECT_NEAR(e.get(drifting)->position().x, 5.0f, 0.1f);
  EXPECT_EQ(e.get(still)->position().x, 10.0f);
  // Brings the total to 13.2 s, just past the 13 s lifetime.
  run_for(12.2);
  EXPECT_EQ(e.get(drifting), nullptr) << "gone 13 s after it started";
  // An ASSERT, since the next line dereferences the result.
  ASSERT_NE(e.get(still), nullptr);
  EXPECT_EQ(e.get(still)->position().x, 10.0f);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 0);
}

TEST_F(PowerUpBarTest, ARemovalZoneTakesACapsuleWithoutEffect) {
  start_ship(vec3(-14, -7, 0));
  engine::GameObject& zone = thing("DeadZone", vec3(5, 5, 0));
  zone.collider()->set_trigger(true);
  // The capsule that does not drift is used so that it stays inside the zone.
  const engine::ObjectHandle capsule = e.instantiate("T_CapsuleStill", vec3(5, 5, 0)).handle();
  frame();
  frame();
  EXPECT_EQ(e.get(capsule), nullptr);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 0);
  EXPECT_EQ(played("s_bounce"), 0);
}

TEST_F(PowerUpBarTest, ACapsuleTouchingTheShipWithTwoCollidersCountsOnce) {
  start_ship(vec3(0, 0, 0));
  engine::ColliderDesc wing;
  wing.radius = 0.4f;
  // The wing reaches from x -0.1 to 0.7 around the ship, so a capsule at 0.2 lies within it as
  // well as close to the ship's centre. Counting per contact would give bounce_cnt 2.
  wing.offset = {0.3f, 0.0f};
  ship_object().add_collider(wing);
  e.instantiate("T_Capsule", vec3(0.2f, 0, 0));
  // Kept 20 units away at first, so that the checks on the ordinary capsule are not mixed with the
  // full one's effect.
  e.instantiate("T_CapsuleFull", vec3(-20, 0, 0));
  frame();
  frame();
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 1);
  EXPECT_EQ(played("s_bounce"), 1);
  EXPECT_EQ(count("T_Capsule"), 0);
  // The full one, brought to the ship.
  for (engine::GameObject* o : e.objects())
    if (o->source_template() && o->source_template()->name == "T_CapsuleFull") o->set_position(vec3(0, 0, 0));
  frame();
  frame();
  EXPECT_EQ(game::run_state.ship.magicb_cnt, 4);
  // Still 1 from the first capsule: the full one adds options without moving the highlight.
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 1);
}

TEST_F(PowerUpBarTest, ACapsuleThatAppearedWhileTheShipWasLostStillCounts) {
  start_ship(vec3(0, 0, 0));
  ship_object().set_active(false);
  const engine::ObjectHandle capsule = e.instantiate("T_CapsuleStill", vec3(0, 0, 0)).handle();
  // This frame lets the capsule run while the ship is inactive. Without it the capsule would first
  // run with the ship already back, and the case would not be tested.
  frame();
  ship_object().set_active(true);
  frame();
  frame();
  EXPECT_EQ(e.get(capsule), nullptr);
  EXPECT_EQ(game::run_state.ship.bounce_cnt, 1);
}

}  // namespace
}  // namespace ship_testing
