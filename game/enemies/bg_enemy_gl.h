#pragma once
// The emplacement generators of the ground tiles, one per zone: when a tile starts, its generator
// lays out the guns, cacti, stone heads, eggs and flowers of the layout that the tile's number picks,
// and hangs them on the tile (`bg`, the tile itself unless the template names a part) so they ride,
// stop and go with it. A generator acts once; it holds nothing afterwards.
//
// The layouts are fixed game data: one table per generator (bg_enemy_gl.cpp), a row per placement,
// and one placing routine for them all. A placement either takes the generator's own world rotation
// ("own": a gun on a ceiling tile hangs upside down with it) or stands upright in the world ("none").

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"

namespace game {

enum class Turn { none, own };

template <class G>
struct EmplacementKind {
  const char* name;  // the template field, as tiles set it
  engine::TemplateRef G::*field;
};

template <class G>
struct EmplacementRow {
  int layout;
  engine::TemplateRef G::*field;
  engine::vec3 at;  // local position on bg
  Turn turn;
  const char* tag;
};

template <class G>
struct EmplacementTable {
  std::vector<EmplacementKind<G>> kinds;  // in the generator's declaration order
  std::vector<EmplacementRow<G>> rows;    // in placing order within each layout
};

// Hangs one emplacement on `bg`: made at bg's world position, turned as asked, made a child of bg
// keeping its world pose, tagged, then moved to its place on bg. Returns the emplacement.
engine::GameObject& place_emplacement(engine::Engine& e, const engine::Template& templ, engine::GameObject& bg,
                                      const engine::vec3& at, const engine::quat& rotation, const char* tag);
// The template error for an emplacement field a layout needs but the tile left unset.
void report_unset_emplacement(engine::Behaviour& generator, const char* field, int layout);

// What every generator shares; G names its emplacement fields, its layout numbers (kLayoutNumbers, in
// declaration order), the prefix of its operations and its table.
template <class G>
class EmplacementGenerator : public engine::Behaviour {
 public:
  engine::PartRef bg;
  int L1bg_number = 0;

  void start() override {
    for (int number : G::kLayoutNumbers) {
      if (L1bg_number == number) {
        place_layout(number);
        return;
      }
    }
  }

  // The Generate_... operations, one per layout number.
  template <int N>
  void Generate() {
    place_layout(N);
  }

  // Places every row of layout `number`; returns how many were placed.
  int place_layout(int number) {
    G& self = static_cast<G&>(*this);
    engine::GameObject& carrier = bg.object ? *bg.object : game_object();
    const engine::quat own = game_object().rotation();
    const EmplacementTable<G>& table = G::table();
    std::vector<engine::TemplateRef G::*> reported;
    int placed = 0;
    for (const EmplacementRow<G>& row : table.rows) {
      if (row.layout != number) continue;
      const engine::TemplateRef& templ = self.*row.field;
      if (!templ) {
        bool seen = false;
        for (auto f : reported) seen = seen || f == row.field;
        if (!seen) {
          reported.push_back(row.field);
          report_unset_emplacement(*this, name_of(row.field), number);
        }
        continue;
      }
      place_emplacement(engine(), *templ.get(), carrier, row.at, row.turn == Turn::own ? own : engine::quat(1, 0, 0, 0),
                        row.tag);
      ++placed;
    }
    return placed;
  }

 protected:
  static void describe_generator(engine::Describe<G>& d, const char* operation_prefix) {
    d.field("bg", &G::bg);
    for (const EmplacementKind<G>& k : G::table().kinds) d.field(k.name, k.field);
    d.field("L1bg_number", &G::L1bg_number);
    expose(d, operation_prefix, std::make_index_sequence<G::kLayoutNumbers.size()>());
  }

 private:
  template <std::size_t... I>
  static void expose(engine::Describe<G>& d, const char* prefix, std::index_sequence<I...>) {
    (d.method(prefix + std::to_string(G::kLayoutNumbers[I]), &G::template Generate<G::kLayoutNumbers[I]>), ...);
  }
  static const char* name_of(engine::TemplateRef G::*field) {
    for (const EmplacementKind<G>& k : G::table().kinds)
      if (k.field == field) return k.name;
    return "?";
  }
};

// Zone 1, the desert: guns and cacti.
class BG_EnemyGL1 : public EmplacementGenerator<BG_EnemyGL1> {
 public:
  engine::TemplateRef EnemyGun11, EnemyGun12, EnemyGun21, EnemyGun22, EnemyCatcus1, EnemyCatcus1B, EnemyCatcus2;
  static constexpr int L1BG1 = 1, L1BG2 = 2, L1BG3 = 3, L1BG4 = 4, L1BG5 = 5;
  static constexpr std::array kLayoutNumbers{L1BG1, L1BG2, L1BG3, L1BG4, L1BG5};
  static const EmplacementTable<BG_EnemyGL1>& table();
  static void describe(engine::Describe<BG_EnemyGL1>& d) { describe_generator(d, "Generate_L1BG"); }
};

// Zone 2: stone heads, with a few guns. Its layout numbers carry zone 1's names.
class BG_EnemyGL2 : public EmplacementGenerator<BG_EnemyGL2> {
 public:
  engine::TemplateRef EnemyMoai11, EnemyMoai11B, EnemyMoai12, EnemyMoai12B, EnemyMoai13, EnemyMoai14, EnemyGun21,
      EnemyGun22;
  static constexpr int L1BG1 = 1, L1BG2 = 2, L1BG3 = 3, L1BG4 = 4, L1BG5 = 5, L1BG6 = 6, L1BG7 = 7, L1BG8 = 8,
                       L1BG9 = 9;
  static constexpr std::array kLayoutNumbers{L1BG1, L1BG2, L1BG3, L1BG4, L1BG5, L1BG6, L1BG7, L1BG8, L1BG9};
  static const EmplacementTable<BG_EnemyGL2>& table();
  static void describe(engine::Describe<BG_EnemyGL2>& d) { describe_generator(d, "Generate_L1BG"); }
};

// Zone 3: a pair of guns or a single one; there is no layout 1.
class BG_EnemyGL3 : public EmplacementGenerator<BG_EnemyGL3> {
 public:
  engine::TemplateRef EnemyGun11, EnemyGun21;
  static constexpr int L3BG2 = 2, L3BG3 = 3;
  static constexpr std::array kLayoutNumbers{L3BG2, L3BG3};
  static const EmplacementTable<BG_EnemyGL3>& table();
  static void describe(engine::Describe<BG_EnemyGL3>& d) { describe_generator(d, "Generate_L3BG"); }
};

// Zone 4: guns above and below.
class BG_EnemyGL4 : public EmplacementGenerator<BG_EnemyGL4> {
 public:
  engine::TemplateRef EnemyGun11, EnemyGun12, EnemyGun13, EnemyGun13B, EnemyGun14, EnemyGun21, EnemyGun22;
  static constexpr int L4BG1 = 1, L4BG2 = 2, L4BG3 = 3, L4BG4 = 4, L4BG5 = 5;
  static constexpr std::array kLayoutNumbers{L4BG1, L4BG2, L4BG3, L4BG4, L4BG5};
  static const EmplacementTable<BG_EnemyGL4>& table();
  static void describe(engine::Describe<BG_EnemyGL4>& d) { describe_generator(d, "Generate_L4BG"); }
};

// Zone 5: living ground: cell guns, eggs (scenery until they hatch), flowers and burners.
class BG_EnemyGL5 : public EmplacementGenerator<BG_EnemyGL5> {
 public:
  engine::TemplateRef EnemyCgun11, EnemyCgun12, EnemyCgunS, EnemyEgg11, EnemyEgg12, EnemyGun3, EnemyGun33,
      EnemyFlower11;
  static constexpr int L5BG1 = 1, L5BG2 = 2, L5BG3 = 3, L5BG4 = 4, L5BG5 = 5, L5BG6 = 6, L5BG10 = 10;
  static constexpr std::array kLayoutNumbers{L5BG1, L5BG2, L5BG3, L5BG4, L5BG5, L5BG6, L5BG10};
  static const EmplacementTable<BG_EnemyGL5>& table();
  static void describe(engine::Describe<BG_EnemyGL5>& d) { describe_generator(d, "Generate_L5BG"); }
};

// Zone 6: zone 5's layouts 1 to 6, set a little further back.
class BG_EnemyGL6 : public EmplacementGenerator<BG_EnemyGL6> {
 public:
  engine::TemplateRef EnemyCgun11, EnemyCgun12, EnemyEgg11, EnemyEgg12, EnemyGun3, EnemyGun33, EnemyFlower11;
  static constexpr int L6BG1 = 1, L6BG2 = 2, L6BG3 = 3, L6BG4 = 4, L6BG5 = 5, L6BG6 = 6;
  static constexpr std::array kLayoutNumbers{L6BG1, L6BG2, L6BG3, L6BG4, L6BG5, L6BG6};
  static const EmplacementTable<BG_EnemyGL6>& table();
  static void describe(engine::Describe<BG_EnemyGL6>& d) { describe_generator(d, "Generate_L6BG"); }
};

}  // namespace game
