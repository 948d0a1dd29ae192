#pragma once
// The enemies' death handler: score for a kill by the ship or an option, the capsule (for a single
// kill, or for the last living member of a formation), follow-up objects, a second object removed
// with this one, and for a boss the end of its zone.

#include "engine/core/template.h"
#include "game/weapons/damage_manager.h"

namespace game {

class EnemyDead : public FlightOnDead {
 public:
  int ScoreAdd = 250;
  bool has_kill5bouns = false;  // the capsule only for the last of the formation (its tag)
  bool has_kill1bouns = false;
  bool has_sub_e_1 = false;
  bool has_sub_e_2 = false;
  bool has_sub_e_3 = false;
  engine::TemplateRef Bouns_Obj;
  engine::TemplateRef SubE1_Obj;
  engine::TemplateRef SubE2_Obj;
  engine::TemplateRef SubE3_Obj;
  bool destroy_main = false;
  engine::ObjectHandle main_obj;
  bool is_boss1 = false;
  bool is_boss2 = false;
  bool is_boss3 = false;
  bool is_boss4 = false;
  bool is_boss5 = false;
  bool is_boss6 = false;
  bool is_boss7 = false;

  static void describe(engine::Describe<EnemyDead>& d);
  void on_enable() override;
  // A boss shows itself to the zone's cards: the warning and its health bar.
  void start() override;
  void OnDead(engine::ObjectHandle killer) override;

  bool capsule_decided() const { return only_one_bounce; }

 private:
  void boss_dead(int zone);
  bool only_one_bounce = false;
  engine::PartRef main_obj_part_;
};

}  // namespace game
