#pragma once
// The base of the damage parts carried by projectiles and explosions.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/template.h"

namespace game {

class DamageBase : public engine::Behaviour {
 public:
  engine::TemplateRef Effect;  // spawned where the part goes off
  float LifeTimeEffect = 3.0f;
  engine::ObjectHandle Owner;  // who fired; the killer handed to ApplyDamage
  int Damage = 20;             // hit points removed per hit
  std::vector<std::string> TargetTag{"Enemy"};  // kept for templates; the game's rules go by tag tables

  template <class T>
  static void describe_damage_base(engine::Describe<T>& d) {
    d.field("Effect", &DamageBase::Effect)
        .field("LifeTimeEffect", &DamageBase::LifeTimeEffect)
        .field("Damage", &DamageBase::Damage)
        .field("TargetTag", &DamageBase::TargetTag);
  }
};

}  // namespace game
