#pragma once
// The common base of the launchers (the player's and the enemies') and of the projectile movers:
// who fired, what it is locked on to, and the spin a shot gives a rotating barrel.
//
// Scene-object fields are handles, so a shooter that died while its shots fly is seen as gone.
// Templates name parts of their own object for them; those part references become handles once
// the object is built (bind_parts, from on_enable, which runs right after the template's fields).

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "game/state/tags.h"

namespace game {

inline engine::ObjectHandle handle_of(const engine::PartRef& part) {
  return part.object ? part.object->handle() : engine::ObjectHandle{};
}
inline engine::ObjectHandle handle_of(const engine::GameObject* object) {
  return object ? object->handle() : engine::ObjectHandle{};
}

class WeaponBase : public engine::Behaviour {
 public:
  engine::ObjectHandle Owner;   // who fired: the killer when a shot kills
  engine::ObjectHandle Target;  // lock-on target handed to a projectile
  std::vector<std::string> TargetTag{"Enemy"};
  bool RigidbodyProjectile = false;
  engine::vec3 TorqueSpeedAxis{0.0f};  // degrees per second given to TorqueObject by each shot
  engine::ObjectHandle TorqueObject;   // a rotating barrel

  template <class T>
  static void describe_weapon_base(engine::Describe<T>& d) {
    d.field("TargetTag", &WeaponBase::TargetTag)
        .field("RigidbodyProjectile", &WeaponBase::RigidbodyProjectile)
        .field("TorqueSpeedAxis", &WeaponBase::TorqueSpeedAxis)
        .field("TorqueObject", &WeaponBase::torque_object_part_);
  }

  // The object behind a handle while it still exists (until the end of the frame it is removed in).
  engine::GameObject* live(engine::ObjectHandle h) const { return h.is_null() ? nullptr : engine().get(h); }

  void on_enable() override { bind_parts(); }

 protected:
  // Turns the part references a template set into handles; once per behaviour.
  virtual void bind_own_parts() {}
  void bind_parts() {
    if (parts_bound_) return;
    parts_bound_ = true;
    if (TorqueObject.is_null()) TorqueObject = handle_of(torque_object_part_);
    bind_own_parts();
  }

  engine::PartRef torque_object_part_;

 private:
  bool parts_bound_ = false;
};

}  // namespace game
