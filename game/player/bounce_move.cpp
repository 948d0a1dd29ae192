#include "game/player/bounce_move.h"

#include "engine/core/engine.h"
#include "game/player/player_controller1.h"
#include "game/state/tags.h"

namespace game {

void BounceMove::describe(engine::Describe<BounceMove>& d) {
  d.field("dont_move", &BounceMove::dont_move).field("full_power", &BounceMove::full_power);
}

void BounceMove::start() {
  dead_tag_ = engine::Tag::of(DeadTag);
  if (!dont_move) engine().destroy(object(), static_cast<double>(Lifetime));
  playc = engine().find_object_of_type<PlayerController1>();
}

void BounceMove::update() {
  if (dont_move) return;
  object().translate(engine::vec3(-Speed * time().delta(), 0.0f, 0.0f), engine::Space::self);
}

void BounceMove::contact(const engine::Contact& c) {
  const engine::Tag player = GameTags::get().Player;
  if (dead_tag_.empty()) dead_tag_ = engine::Tag::of(DeadTag);
  if (c.other_tag == dead_tag_) {
    engine().destroy(object());
    return;
  }
  if (c.other_tag != player || only_one_bounce) return;
  only_one_bounce = true;
  engine().destroy(object());
  // A capsule that appeared while the ship was lost found no ship when it started; the ship that
  // touches it now is the one.
  if (!playc && c.other) playc = c.other->get_component<PlayerController1>();
  if (PlayerController1* ship = playc.get()) {
    if (full_power)
      ship->Bounce_AddAll();
    else
      ship->Bounce_Add1();
  }
}

}  // namespace game
