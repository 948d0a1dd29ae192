#pragma once
// What every regular enemy shares: the ship looked up by tag, silent removal on a "DeadZone"
// contact or when the lifetime runs out, moving and spinning in the enemy's own frame, fire
// requests through the enemy's own weapon selector, ending its own life through its hit points,
// and releasing a follow-up object. Each mover, gun and emplacement builds on this, so none of them
// finds the ship, reads a removal zone or aims a shot on its own.
//
// An enemy never aims or spawns shots: it asks its WeaponControllerEnemy to fire in every frame its
// firing condition holds, and the launcher's own interval and ammunition decide what leaves.
// Enemies never read the scene-stop flag; emplacements stop with the tiles that carry them.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "game/weapons/weapon_controller_enemy.h"

namespace game {

// A part of the enemy's own model named on its template ("craft", "Head", "Wing1"), kept as a
// handle: a part with hit points of its own may be shot off while the enemy flies on.
struct EnemyPart {
  engine::ObjectHandle handle;
  engine::GameObject* get(const engine::Engine& e) const { return handle.is_null() ? nullptr : e.get(handle); }
  explicit operator bool() const { return !handle.is_null(); }
};

class EnemyBehaviour : public engine::Behaviour {
 public:
  // The removal zones' tag.
  const std::string DeadTag = "DeadZone";

  void on_trigger_begin(const engine::Contact& c) override { contact(c); }
  void on_collision_begin(const engine::Contact& c) override { contact(c); }

 protected:
  // How an enemy answers contacts. Most are removed by a removal zone; a few walls and spinners
  // answer nothing at all.
  enum class Contacts { dead_zone, none };
  explicit EnemyBehaviour(Contacts contacts = Contacts::dead_zone) : contacts_(contacts) {}

  // Called for a contact with anything but a removal zone (only for Contacts::dead_zone).
  virtual void touched(const engine::Contact& c) { (void)c; }

  // The first object tagged "Player": kept in playerTransform and playerPosition. With no ship the
  // position is the origin and the result null.
  engine::GameObject* find_player();
  // Full 3-D distance from the enemy to the ship, after a fresh lookup.
  float player_distance();

  // Removal `seconds` after now, silent like a removal zone: no death, no score, no drop.
  void remove_after(double seconds);
  void remove_self();

  // Moves along the enemy's own x and y axes (rotated with it, scale ignored) by (a, b) * dt.
  void move_by(float a, float b);
  // Turns a part about its own z axis by `degrees_per_second` * dt; positive turns +x toward +y.
  void spin(const EnemyPart& part, float degrees_per_second);
  // The same about any of the part's own axes.
  void turn(const EnemyPart& part, const engine::vec3& axis, float degrees_per_second);
  void show(const EnemyPart& part, bool shown);

  // The selector on the enemy's own object, taken once when it starts.
  void take_weapon();
  // The plain fire request, and the request to make launcher `index` current and fire it.
  void fire();
  void fire(int index);

  // 1000 damage to its own hit points with itself as the killer: the regular death (capsules and
  // follow-ups appear) with no score, unless more than 1000 hit points are left.
  void destroy_through_hit_points();

  // A follow-up object at `at` with no rotation; null when the template is unset.
  engine::GameObject* release(const engine::TemplateRef& templ, const engine::vec3& at);

  float dt() const;

  engine::Ref<WeaponControllerEnemy> weapon;
  engine::ObjectHandle playerTransform;
  engine::vec3 playerPosition{0.0f};

 private:
  void contact(const engine::Contact& c);
  Contacts contacts_;
};

}  // namespace game

namespace engine {

// An enemy part is written as a part path, like any part reference, and becomes the instance's
// own child handle.
template <>
struct FieldCodec<game::EnemyPart> {
  using Stored = std::string;
  static constexpr const char* type_name = "part path";
  static Stored parse(const toml::node& n, LoadContext& ctx) { return FieldCodec<PartRef>::parse(n, ctx); }
  static void apply(game::EnemyPart& f, const Stored& s, const InstanceContext& inst) {
    GameObject* o = s.empty() ? nullptr : inst.part(s);
    f.handle = o ? o->handle() : ObjectHandle{};
  }
};

}  // namespace engine
