/*
 * Carries out what follows an enemy's death. DamageManager calls OnDead before it destroys the
 * object, so position and tag can still be read; then score, boss ending, capsule, follow-up
 * objects and the paired object are handled in that order. OnDead can run twice in one frame when
 * hit points stand at exactly 0, and only_one_bounce keeps the capsule decision to the first run.
 */
#include "game/weapons/enemy_dead.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/levels/level_scripts.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/play/zone_cards.h"
#include "game/weapons/weapon_base.h"

namespace game {

void EnemyDead::describe(engine::Describe<EnemyDead>& d) {
  d.field("ScoreAdd", &EnemyDead::ScoreAdd, engine::NumberRange::at_least(0))
      .field("has_kill5bouns", &EnemyDead::has_kill5bouns)
      .field("has_kill1bouns", &EnemyDead::has_kill1bouns)
      .field("has_sub_e_1", &EnemyDead::has_sub_e_1)
      .field("has_sub_e_2", &EnemyDead::has_sub_e_2)
      .field("has_sub_e_3", &EnemyDead::has_sub_e_3)
      .field("Bouns_Obj", &EnemyDead::Bouns_Obj)
      .field("SubE1_Obj", &EnemyDead::SubE1_Obj)
      .field("SubE2_Obj", &EnemyDead::SubE2_Obj)
      .field("SubE3_Obj", &EnemyDead::SubE3_Obj)
      .field("destroy_main", &EnemyDead::destroy_main)
      .field("main_obj", &EnemyDead::main_obj_part_)
      .field("is_boss1", &EnemyDead::is_boss1)
      .field("is_boss2", &EnemyDead::is_boss2)
      .field("is_boss3", &EnemyDead::is_boss3)
      .field("is_boss4", &EnemyDead::is_boss4)
      .field("is_boss5", &EnemyDead::is_boss5)
      .field("is_boss6", &EnemyDead::is_boss6)
      .field("is_boss7", &EnemyDead::is_boss7);
}

void EnemyDead::start() {
  if (!(is_boss1 || is_boss2 || is_boss3 || is_boss4 || is_boss5 || is_boss6 || is_boss7)) return;
  ZoneCards* cards = engine().find_object_of_type<ZoneCards>();
  engine::Ref<DamageManager> hp = object().get_component<DamageManager>();
  if (!cards || !hp) return;
  // HPmax is still 0 if the DamageManager has not started yet, so the larger of the two counts is
  // taken. The 1 keeps the division below from ever dividing by zero.
  const int full = std::max({hp->HPmax, hp->HP, 1});
  // The callback holds a reference to the hit points, not to this part, and reports 0 once they
  // are gone. With 100 full and 25 left it gives 0.25.
  cards->Boss_Arrived(object().handle(), [hp, full] {
    const DamageManager* h = hp.get();
    return h ? static_cast<float>(h->HP) / static_cast<float>(std::max(full, h->HPmax)) : 0.0f;
  });
}

void EnemyDead::on_enable() {
  if (main_obj_part_.object) {
    // A main_obj that is already set wins over the one from the template fields.
    if (main_obj.is_null()) main_obj = main_obj_part_.object->handle();
    main_obj_part_.object = nullptr;
  }
}

namespace {
template <class L>
L* level(engine::Engine& e) {
  return e.find_object_of_type<L>();
}
}  // namespace

void EnemyDead::boss_dead(int zone) {
  engine::Engine& e = engine();
  // The UI is told before the level script; either one is skipped when it is not found.
  if (auto* ui = e.find_object_of_type<GameUI>()) ui->Boss_Dead(zone);
  switch (zone) {
    case 1: if (auto* l = level<Level1>(e)) l->L1B_Dead(); break;
    case 2: if (auto* l = level<Level2>(e)) l->L2B_Dead(); break;
    case 3: if (auto* l = level<Level3>(e)) l->L3B_Dead(); break;
    case 4: if (auto* l = level<Level4>(e)) l->L4B_Dead(); break;
    case 5: if (auto* l = level<Level5>(e)) l->L5B_Dead(); break;
    case 6: if (auto* l = level<Level6>(e)) l->L6B_Dead(); break;
    case 7: if (auto* l = level<Level7>(e)) l->L7B_Dead(); break;
    default: break;
  }
}

void EnemyDead::OnDead(engine::ObjectHandle killer_handle) {
  engine::Engine& e = engine();
  // A shot whose shooter is gone changes nothing at all.
  const engine::GameObject* killer = killer_handle.is_null() ? nullptr : e.get(killer_handle);
  if (!killer) return;
  const GameTags& t = GameTags::get();
  // Only the score depends on who killed: everything below runs for any shooter that still exists.
  if (killer->compare_tag(t.Player) || killer->compare_tag(t.MagicBall)) {
    if (auto* score = e.find_object_of_type<GameManager>()) score->AddScore(ScoreAdd);
  }

  // The index gives the zone: is_boss3 sits at index 2 and ends zone 3. The first flag set wins
  // and the others are ignored.
  const bool bosses[7] = {is_boss1, is_boss2, is_boss3, is_boss4, is_boss5, is_boss6, is_boss7};
  for (int i = 0; i < 7; ++i) {
    if (bosses[i]) {
      boss_dead(i + 1);
      break;
    }
  }

  const engine::vec3 here = object().position();
  if (!only_one_bounce) {
    // Set even when nothing drops, so this records that the decision was made, not that a capsule
    // exists.
    only_one_bounce = true;
    bool drop = false;
    // The formation rule comes first: has_kill1bouns counts only when has_kill5bouns is off.
    if (has_kill5bouns) {
      // The dying member is still counted until the frame ends: 1 means it is the last.
      std::vector<engine::GameObject*> formation;
      // Every object found with this tag counts, so a formation needs the tag to itself while it
      // lives.
      e.find_all_with_tag(object().tag(), formation);
      drop = formation.size() == 1;
    } else {
      drop = has_kill1bouns;
    }
    if (drop && Bouns_Obj) e.instantiate(*Bouns_Obj.get(), here);
  }

  const bool subs[3] = {has_sub_e_1, has_sub_e_2, has_sub_e_3};
  const engine::TemplateRef* sub_objs[3] = {&SubE1_Obj, &SubE2_Obj, &SubE3_Obj};
  for (int i = 0; i < 3; ++i) {
    // Flag and template pair up by index and both are needed. All that qualify appear at the same
    // spot.
    if (subs[i] && *sub_objs[i]) e.instantiate(*sub_objs[i]->get(), here);
  }

  if (destroy_main) {
    // Destroyed directly and not through ApplyDamage, so this step gives no score and calls no
    // death handler for it.
    if (engine::GameObject* main = main_obj.is_null() ? nullptr : e.get(main_obj)) e.destroy(*main);
  }
}

}  // namespace game
