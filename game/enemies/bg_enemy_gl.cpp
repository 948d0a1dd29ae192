/*
 * Holds the placement tables of six tile generators and the two helpers that their shared
 * place_layout calls. Each table is read in two ways: describe_generator walks its kinds to expose
 * the template fields, and place_layout walks its rows, keeping those whose layout equals the
 * number it was given. A row whose template is set goes to place_emplacement, which makes the
 * object and hangs it on bg; a row whose template is unset is skipped, and
 * report_unset_emplacement logs the field. A table is built on first use and only read afterwards,
 * so a zone's tiles share one copy.
 */
#include "game/enemies/bg_enemy_gl.h"

#include <string>

#include "engine/core/engine.h"

namespace game {

// The order of the steps fixes the pose: rotation is a world rotation, given at creation and kept
// through the change of parent, while at is local to bg and can be set only once bg is the parent.
// With bg turned half a turn about z and unscaled, an at of {-9, 1, -0.1} ends 9 units to the
// right of bg and 1 below it, yet under the identity rotation the object itself still stands
// upright.
engine::GameObject& place_emplacement(engine::Engine& e, const engine::Template& templ, engine::GameObject& bg,
                                      const engine::vec3& at, const engine::quat& rotation, const char* tag) {
  engine::GameObject& made = e.instantiate(templ, bg.position(), rotation);
  // Passing true keeps the world pose. If the rotation were carried over as a local one instead,
  // bg's own turn would come on top of it, and an upright gun on a ceiling tile would hang upside
  // down.
  made.set_parent(&bg, true);
  // The row's tag replaces any tag the object brought from its template.
  made.set_tag(tag);
  // Replaces the position the object was made at, which served only until here; bg's turn and
  // scale apply to the offset, and the object's rotation is left alone.
  made.set_local_position(at);
  return made;
}

// Only logs; place_layout does the skipping and calls this once per unset field in a run, however
// many rows use that field. In zone 1's layout 4 an unset EnemyCatcus2 gives one message for three
// empty places, and the layout's EnemyGun22 is still placed, so place_layout returns 1.
void report_unset_emplacement(engine::Behaviour& generator, const char* field, int layout) {
  const engine::GameObject& tile = generator.game_object();
  // Names the template the tile was made from where there is one, since many tiles can share it
  // and its unset field; a tile without one goes by its own name.
  const std::string where = tile.source_template() ? tile.source_template()->name : tile.name();
  generator.log().error("template error: " + where + ": " + generator.type().name() + "." + field +
                        " is not set; layout " + std::to_string(layout) + " leaves those places empty");
}

// The layouts. Positions are in bg's own units; "own" takes the generator's world rotation.

const EmplacementTable<BG_EnemyGL1>& BG_EnemyGL1::table() {
  using G = BG_EnemyGL1;
  using enum Turn;
  // A row points at its template through a member pointer, and name_of finds the field's name by
  // comparing that pointer with those in kinds. A field used by a row must therefore be listed in
  // kinds too: otherwise describe_generator would not expose it, and the error about it would call
  // it "?". Every row here is upright, so these guns and cacti ignore the tile's turn, though
  // their places still follow bg.
  static const EmplacementTable<G> t{{{"EnemyGun11", &G::EnemyGun11},
                                      {"EnemyGun12", &G::EnemyGun12},
                                      {"EnemyGun21", &G::EnemyGun21},
                                      {"EnemyGun22", &G::EnemyGun22},
                                      {"EnemyCatcus1", &G::EnemyCatcus1},
                                      {"EnemyCatcus1B", &G::EnemyCatcus1B},
                                      {"EnemyCatcus2", &G::EnemyCatcus2}},
                                     {
                                         {L1BG1, &G::EnemyGun11, {-9, 1, -0.1f}, none, "Enemy"},
                                         {L1BG1, &G::EnemyGun11, {33, 1, -0.1f}, none, "Enemy"},
                                         {L1BG1, &G::EnemyGun21, {10, 1, -0.1f}, none, "Enemy"},
                                         {L1BG2, &G::EnemyGun12, {35, 3, -0.1f}, none, "Enemy"},
                                         {L1BG2, &G::EnemyGun12, {-10, 3, -0.1f}, none, "Enemy"},
                                         {L1BG2, &G::EnemyGun22, {2, 1.5f, -0.1f}, none, "Enemy"},
                                         {L1BG3, &G::EnemyCatcus1, {-12, 2, 0.1f}, none, "Enemy"},
                                         {L1BG3, &G::EnemyGun21, {19, 1, -0.1f}, none, "Enemy"},
                                         {L1BG3, &G::EnemyCatcus1B, {2, 2, 0.1f}, none, "Enemy"},
                                         {L1BG3, &G::EnemyCatcus1, {37, 2, 0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyCatcus2, {41, 1.5f, 0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyCatcus2, {24, 1.5f, 0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyCatcus2, {2, 1.5f, -0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyGun22, {-8, 1.5f, -0.1f}, none, "Enemy"},
                                         {L1BG5, &G::EnemyCatcus2, {3, 12, 0.1f}, none, "Enemy"},
                                         {L1BG5, &G::EnemyCatcus1, {-4, -10, 0.1f}, none, "Enemy"},
                                         {L1BG5, &G::EnemyCatcus1B, {16, -10, 0.1f}, none, "Enemy"},
                                     }};
  // The table is a function-local static, so it is built by the first call, whichever code makes
  // it, and the reference stays good until the program exits.
  return t;
}

// The turn is set row by row. EnemyMoai12 and EnemyMoai12B take the generator's rotation wherever
// they appear, while EnemyMoai13 takes it in layouts 2, 7 and 9 but not in 3, 4 and 6. Layout 8
// shows the effect: on a tile turned half a turn about z, its first head stays upright and its
// second hangs upside down; on an unturned tile both stand alike.
const EmplacementTable<BG_EnemyGL2>& BG_EnemyGL2::table() {
  using G = BG_EnemyGL2;
  using enum Turn;
  // Height goes with the kind of head: EnemyMoai11 stands at y 2, EnemyMoai12 and EnemyMoai12B at
  // 3, EnemyMoai13 and EnemyMoai14 at -1, below bg's origin. Layout 7 is layout 2 with
  // EnemyMoai12B in place of EnemyMoai12 and one more EnemyMoai13 at x 10, but the two are
  // separate rows and must be changed separately.
  static const EmplacementTable<G> t{{{"EnemyMoai11", &G::EnemyMoai11},
                                      {"EnemyMoai11B", &G::EnemyMoai11B},
                                      {"EnemyMoai12", &G::EnemyMoai12},
                                      {"EnemyMoai12B", &G::EnemyMoai12B},
                                      {"EnemyMoai13", &G::EnemyMoai13},
                                      {"EnemyMoai14", &G::EnemyMoai14},
                                      {"EnemyGun21", &G::EnemyGun21},
                                      {"EnemyGun22", &G::EnemyGun22}},
                                     {
                                         {L1BG1, &G::EnemyMoai11, {-9, 2, -0.1f}, none, "Enemy"},
                                         {L1BG1, &G::EnemyMoai12B, {7, 3, -0.1f}, own, "Enemy"},
                                         {L1BG1, &G::EnemyMoai11, {20, 2, -0.1f}, none, "Enemy"},
                                         {L1BG2, &G::EnemyMoai11, {-5, 2, -0.1f}, none, "Enemy"},
                                         {L1BG2, &G::EnemyMoai12, {9, 3, -0.1f}, own, "Enemy"},
                                         {L1BG2, &G::EnemyMoai13, {-7, -1, -0.1f}, own, "Enemy"},
                                         {L1BG3, &G::EnemyMoai14, {0, -1, -0.1f}, none, "Enemy"},
                                         {L1BG3, &G::EnemyMoai13, {11, -1, -0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyMoai11, {-14, 2, -0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyMoai12, {0, 3, -0.1f}, own, "Enemy"},
                                         {L1BG4, &G::EnemyMoai11, {20, 2, -0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyMoai12B, {10, 3, -0.1f}, own, "Enemy"},
                                         {L1BG4, &G::EnemyMoai14, {-8, -1, -0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyMoai13, {3, -1, -0.1f}, none, "Enemy"},
                                         {L1BG4, &G::EnemyMoai13, {16, -1, -0.1f}, none, "Enemy"},
                                         {L1BG5, &G::EnemyMoai11, {-9, 2, -0.1f}, none, "Enemy"},
                                         {L1BG5, &G::EnemyMoai12, {7, 3, -0.1f}, own, "Enemy"},
                                         {L1BG5, &G::EnemyMoai11, {14, 2, -0.1f}, none, "Enemy"},
                                         {L1BG5, &G::EnemyGun21, {21, 1, -0.1f}, none, "Enemy"},
                                         {L1BG6, &G::EnemyMoai14, {0, -1, -0.1f}, none, "Enemy"},
                                         {L1BG6, &G::EnemyGun22, {11, -1, -0.1f}, none, "Enemy"},
                                         {L1BG6, &G::EnemyMoai13, {20, -1, -0.1f}, none, "Enemy"},
                                         {L1BG7, &G::EnemyMoai11, {-5, 2, -0.1f}, none, "Enemy"},
                                         {L1BG7, &G::EnemyMoai12B, {9, 3, -0.1f}, own, "Enemy"},
                                         {L1BG7, &G::EnemyMoai13, {-7, -1, -0.1f}, own, "Enemy"},
                                         {L1BG7, &G::EnemyMoai13, {10, -1, -0.1f}, own, "Enemy"},
                                         {L1BG8, &G::EnemyMoai11, {-2.5f, 2, -0.1f}, none, "Enemy"},
                                         {L1BG8, &G::EnemyMoai11, {2.5f, 2, -0.1f}, own, "Enemy"},
                                         {L1BG9, &G::EnemyMoai13, {2.5f, -1, -0.1f}, own, "Enemy"},
                                         {L1BG9, &G::EnemyMoai14, {-2.5f, -1, -0.1f}, own, "Enemy"},
                                     }};
  return t;
}

// A tile numbered 1, or left at the default 0, matches nothing in start and stays bare without a
// message. The same holds in the other generators for a number missing from kLayoutNumbers. Rows
// for a new layout therefore have no effect until its number joins that list, which both start and
// the Generate operations are made from.
const EmplacementTable<BG_EnemyGL3>& BG_EnemyGL3::table() {
  using G = BG_EnemyGL3;
  using enum Turn;
  // Traced for layout 2 on an unscaled tile that is its own bg and is turned half a turn about z:
  // the row at x -3 lands 3 to the right and 0.6 below the origin, still upright, and the row at x
  // 3 lands 3 to the left, upside down.
  static const EmplacementTable<G> t{{{"EnemyGun11", &G::EnemyGun11}, {"EnemyGun21", &G::EnemyGun21}},
                                     {
                                         {L3BG2, &G::EnemyGun11, {-3, 0.6f, -0.1f}, none, "Enemy"},
                                         {L3BG2, &G::EnemyGun11, {3, 0.6f, -0.1f}, own, "Enemy"},
                                         {L3BG3, &G::EnemyGun21, {0, 0.6f, -0.1f}, none, "Enemy"},
                                     }};
  return t;
}

// Here the turn belongs to the place and not to the kind: EnemyGun13B follows the generator in
// layout 1 but stands upright in 3 and 4, and EnemyGun21 follows it in layout 1 but not in 4 and
// 5.
const EmplacementTable<BG_EnemyGL4>& BG_EnemyGL4::table() {
  using G = BG_EnemyGL4;
  using enum Turn;
  // All rows sit at z 0, where the guns of zones 1 to 3 use -0.1. In the EnemyGun14 pairs of
  // layouts 3 and 4 the one at x -3 is upright and the one at x 3 follows the generator.
  static const EmplacementTable<G> t{{{"EnemyGun11", &G::EnemyGun11},
                                      {"EnemyGun12", &G::EnemyGun12},
                                      {"EnemyGun13", &G::EnemyGun13},
                                      {"EnemyGun13B", &G::EnemyGun13B},
                                      {"EnemyGun14", &G::EnemyGun14},
                                      {"EnemyGun21", &G::EnemyGun21},
                                      {"EnemyGun22", &G::EnemyGun22}},
                                     {
                                         {L4BG1, &G::EnemyGun13, {-5, 2, 0}, none, "Enemy"},
                                         {L4BG1, &G::EnemyGun13B, {6, 2, 0}, own, "Enemy"},
                                         {L4BG1, &G::EnemyGun21, {0, 2, 0}, own, "Enemy"},
                                         {L4BG2, &G::EnemyGun14, {-4, -3.5f, 0}, none, "Enemy"},
                                         {L4BG2, &G::EnemyGun22, {4, -2, 0}, own, "Enemy"},
                                         {L4BG3, &G::EnemyGun14, {-3, -3.5f, 0}, none, "Enemy"},
                                         {L4BG3, &G::EnemyGun14, {3, -3.5f, 0}, own, "Enemy"},
                                         {L4BG3, &G::EnemyGun13B, {7, 2, 0}, none, "Enemy"},
                                         {L4BG3, &G::EnemyGun13, {-6, 2, 0}, none, "Enemy"},
                                         {L4BG4, &G::EnemyGun14, {-3, -4.5f, 0}, none, "Enemy"},
                                         {L4BG4, &G::EnemyGun14, {3, -4.8f, 0}, own, "Enemy"},
                                         {L4BG4, &G::EnemyGun13B, {-4, 2.8f, 0}, none, "Enemy"},
                                         {L4BG4, &G::EnemyGun21, {0, 2.5f, 0}, none, "Enemy"},
                                         {L4BG5, &G::EnemyGun22, {3, -3.5f, 0}, none, "Enemy"},
                                         {L4BG5, &G::EnemyGun21, {0, 3.5f, 0}, none, "Enemy"},
                                     }};
  return t;
}

// The layout numbers jump from 6 to 10, so a tile numbered 7, 8 or 9 gets nothing. Rows are placed
// in table order, not from left to right: layout 1 runs through x -13, 14, 30, 42 and 7. Its
// EnemyCgun11 rows at 30 and 42 turn with the generator while the one at 7 stays upright.
const EmplacementTable<BG_EnemyGL5>& BG_EnemyGL5::table() {
  using G = BG_EnemyGL5;
  using enum Turn;
  // The eggs are scenery ("Scene") until they hatch.
  static const EmplacementTable<G> t{{{"EnemyCgun11", &G::EnemyCgun11},
                                      {"EnemyCgun12", &G::EnemyCgun12},
                                      {"EnemyCgunS", &G::EnemyCgunS},
                                      {"EnemyEgg11", &G::EnemyEgg11},
                                      {"EnemyEgg12", &G::EnemyEgg12},
                                      {"EnemyGun3", &G::EnemyGun3},
                                      {"EnemyGun33", &G::EnemyGun33},
                                      {"EnemyFlower11", &G::EnemyFlower11}},
                                     {
                                         {L5BG1, &G::EnemyCgunS, {-13, 2, -1}, none, "Enemy"},
                                         {L5BG1, &G::EnemyEgg11, {14, 2, 0}, none, "Scene"},
                                         {L5BG1, &G::EnemyCgun11, {30, 2, -1}, own, "Enemy"},
                                         {L5BG1, &G::EnemyCgun11, {42, 2, -1}, own, "Enemy"},
                                         {L5BG1, &G::EnemyCgun11, {7, 2, -1}, none, "Enemy"},
                                         {L5BG2, &G::EnemyEgg12, {-9, 0.5f, -1}, none, "Scene"},
                                         {L5BG2, &G::EnemyEgg12, {14, 0.5f, 0}, none, "Scene"},
                                         {L5BG2, &G::EnemyCgun12, {30, 0.5f, -1}, own, "Enemy"},
                                         {L5BG2, &G::EnemyCgun12, {42, 0.5f, -1}, own, "Enemy"},
                                         {L5BG2, &G::EnemyCgun12, {7, 0.5f, -1}, none, "Enemy"},
                                         {L5BG3, &G::EnemyEgg11, {-8, 2, 0}, none, "Scene"},
                                         {L5BG3, &G::EnemyCgun11, {5, 2, -1}, own, "Enemy"},
                                         {L5BG3, &G::EnemyCgun11, {14, 2, -1}, own, "Enemy"},
                                         {L5BG4, &G::EnemyEgg11, {-6, 2, 0}, none, "Scene"},
                                         {L5BG4, &G::EnemyCgun11, {-13, 2, -1}, own, "Enemy"},
                                         {L5BG4, &G::EnemyCgun11, {3, 2, -1}, own, "Enemy"},
                                         {L5BG5, &G::EnemyGun3, {-12, 1, -1}, none, "Enemy"},
                                         {L5BG5, &G::EnemyFlower11, {-5, 2.5f, 0}, own, "Enemy"},
                                         {L5BG5, &G::EnemyFlower11, {-2, 2.5f, 0}, own, "Enemy"},
                                         {L5BG5, &G::EnemyFlower11, {27, 2.5f, 0}, own, "Enemy"},
                                         {L5BG5, &G::EnemyFlower11, {29, 2.5f, 0}, own, "Enemy"},
                                         {L5BG5, &G::EnemyFlower11, {31, 2.5f, 0}, own, "Enemy"},
                                         {L5BG6, &G::EnemyEgg12, {15, 0.5f, 0}, none, "Scene"},
                                         {L5BG6, &G::EnemyGun33, {43, 1, 0}, own, "Enemy"},
                                         {L5BG10, &G::EnemyFlower11, {-2, 2.5f, 0}, own, "Enemy"},
                                         {L5BG10, &G::EnemyFlower11, {1.5f, 2.5f, 0}, own, "Enemy"},
                                         {L5BG10, &G::EnemyFlower11, {5, 2.5f, 0}, own, "Enemy"},
                                     }};
  return t;
}

// This table stands on its own, so a change to a zone 5 row does not reach it. Layout 1 opens with
// EnemyCgun11 where zone 5 has EnemyCgunS, a field this class lacks, and further back means a z of
// -1 instead of 0. A tile numbered 10 stays bare here.
const EmplacementTable<BG_EnemyGL6>& BG_EnemyGL6::table() {
  using G = BG_EnemyGL6;
  using enum Turn;
  // Zone 5's layouts 1 to 6 but for three things: layout 1 opens with a plain cell gun, layout 5's
  // flowers and layout 6's egg and burner stand one unit further back.
  static const EmplacementTable<G> t{{{"EnemyCgun11", &G::EnemyCgun11},
                                      {"EnemyCgun12", &G::EnemyCgun12},
                                      {"EnemyEgg11", &G::EnemyEgg11},
                                      {"EnemyEgg12", &G::EnemyEgg12},
                                      {"EnemyGun3", &G::EnemyGun3},
                                      {"EnemyGun33", &G::EnemyGun33},
                                      {"EnemyFlower11", &G::EnemyFlower11}},
                                     {
                                         {L6BG1, &G::EnemyCgun11, {-13, 2, -1}, none, "Enemy"},
                                         {L6BG1, &G::EnemyEgg11, {14, 2, 0}, none, "Scene"},
                                         {L6BG1, &G::EnemyCgun11, {30, 2, -1}, own, "Enemy"},
                                         {L6BG1, &G::EnemyCgun11, {42, 2, -1}, own, "Enemy"},
                                         {L6BG1, &G::EnemyCgun11, {7, 2, -1}, none, "Enemy"},
                                         {L6BG2, &G::EnemyEgg12, {-9, 0.5f, -1}, none, "Scene"},
                                         {L6BG2, &G::EnemyEgg12, {14, 0.5f, 0}, none, "Scene"},
                                         {L6BG2, &G::EnemyCgun12, {30, 0.5f, -1}, own, "Enemy"},
                                         {L6BG2, &G::EnemyCgun12, {42, 0.5f, -1}, own, "Enemy"},
                                         {L6BG2, &G::EnemyCgun12, {7, 0.5f, -1}, none, "Enemy"},
                                         {L6BG3, &G::EnemyEgg11, {-8, 2, 0}, none, "Scene"},
                                         {L6BG3, &G::EnemyCgun11, {5, 2, -1}, own, "Enemy"},
                                         {L6BG3, &G::EnemyCgun11, {14, 2, -1}, own, "Enemy"},
                                         {L6BG4, &G::EnemyEgg11, {-6, 2, 0}, none, "Scene"},
                                         {L6BG4, &G::EnemyCgun11, {-13, 2, -1}, own, "Enemy"},
                                         {L6BG4, &G::EnemyCgun11, {3, 2, -1}, own, "Enemy"},
                                         {L6BG5, &G::EnemyGun3, {-12, 1, -1}, none, "Enemy"},
                                         {L6BG5, &G::EnemyFlower11, {-5, 2.5f, -1}, own, "Enemy"},
                                         {L6BG5, &G::EnemyFlower11, {-2, 2.5f, -1}, own, "Enemy"},
                                         {L6BG5, &G::EnemyFlower11, {27, 2.5f, -1}, own, "Enemy"},
                                         {L6BG5, &G::EnemyFlower11, {29, 2.5f, -1}, own, "Enemy"},
                                         {L6BG5, &G::EnemyFlower11, {31, 2.5f, -1}, own, "Enemy"},
                                         {L6BG6, &G::EnemyEgg12, {15, 0.5f, -1}, none, "Scene"},
                                         {L6BG6, &G::EnemyGun33, {43, 1, -1}, own, "Enemy"},
                                     }};
  return t;
}

}  // namespace game
