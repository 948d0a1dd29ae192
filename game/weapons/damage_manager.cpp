#include "game/weapons/damage_manager.h"

#include "engine/core/engine.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"

namespace game {

void DamageManager::describe(engine::Describe<DamageManager>& d) {
  d.field("HitSound", &DamageManager::HitSound)
      .field("Effect", &DamageManager::Effect)
      .field("HP", &DamageManager::HP, engine::NumberRange::between(1, 1e9))
      .field("OnFireParticle", &DamageManager::on_fire_part_)
      .field("HitFlash", &DamageManager::HitFlash)
      .field("HitTint", &DamageManager::HitTint)
      .field("HitFlashGap", &DamageManager::HitFlashGap);
  d.method("End_Hit_Flash", &DamageManager::End_Hit_Flash);
}

void DamageManager::on_enable() {
  if (parts_bound_) return;
  parts_bound_ = true;
  if (OnFireParticle.is_null() && on_fire_part_.object) OnFireParticle = on_fire_part_.object->handle();
}

void DamageManager::start() {
  on_enable();
  HPmax = HP;
  set_burning(false);
}

void DamageManager::set_burning(bool on) {
  if (OnFireParticle.is_null()) return;
  engine::GameObject* fire = engine().get(OnFireParticle);
  if (!fire) return;
  if (auto* particles = fire->get_component<engine::ParticleEmitter>()) particles->emitting = on;
}

void DamageManager::ApplyDamage(int damage, engine::ObjectHandle killer) {
  // Only a negative count refuses hits: an object left at exactly 0 takes one more in the frame
  // it dies in, and runs its death again.
  if (HP < 0) return;
  if (!HitSound.empty()) {
    const int pick = engine().visual_random().range_int(0, static_cast<int>(HitSound.size()));
    engine::AudioSource::play_clip_at_point(engine(), HitSound[static_cast<size_t>(pick)], object().position());
  }
  HP -= damage;
  if (HP < static_cast<int>(static_cast<float>(HPmax) * 0.5f)) set_burning(true);
  if (HP <= 0) {
    if (auto* handler = object().get_component<FlightOnDead>()) handler->OnDead(killer);
    Dead();
  } else {
    hit_flash();
  }
}

void DamageManager::hit_flash() {
  if (HitFlash <= 0.0f) return;
  if (!flash_parts_found_) {
    flash_parts_found_ = true;
    if (const auto* models = engine().service<engine::ModelLibrary>()) find_flash_parts(*models, object());
  }
  // A flash lasts its own time and the next may begin only a gap after this one began, however fast
  // the hits come. Only parts showing their own colours are tinted: one another behaviour has
  // switched to another material (a boss's eyes) keeps it.
  const double now = engine().time().time();
  if (!flashed_.empty() || now - last_flash_ < static_cast<double>(HitFlashGap) - 1e-9) return;
  for (engine::ObjectHandle h : flash_parts_) {
    engine::GameObject* o = engine().get(h);
    if (o && o->material == 0) {
      o->flash = HitTint;
      flashed_.push_back(h);
    }
  }
  if (flashed_.empty()) return;
  last_flash_ = now;
  schedule("End_Hit_Flash", static_cast<double>(HitFlash));
}

void DamageManager::find_flash_parts(const engine::ModelLibrary& models, const engine::GameObject& o) {
  if (!o.model.empty()) {
    const engine::Model* m = models.find(o.model);
    if (m && m->materials.size() > 1) flash_parts_.push_back(o.handle());
  }
  for (const engine::GameObject* child : o.children()) find_flash_parts(models, *child);
}

void DamageManager::End_Hit_Flash() {
  for (engine::ObjectHandle h : flashed_) {
    engine::GameObject* o = engine().get(h);
    if (o) o->flash = 0.0f;
  }
  flashed_.clear();
}

void DamageManager::Dead() {
  engine::Engine& e = engine();
  if (Effect) {
    engine::GameObject& fx = e.instantiate(*Effect.get(), object().position(), object().rotation());
    e.destroy(fx, 2.0);
    engine::RigidBody* mine = object().rigid_body();
    engine::RigidBody* theirs = fx.rigid_body();
    if (mine && theirs) {
      // The wreck keeps flying the way the enemy did and tumbles; looks only.
      engine::Random& r = e.visual_random();
      theirs->velocity = mine->velocity;
      const engine::vec3 tumble = engine::euler_angles(r.rotation());
      theirs->add_torque(tumble * static_cast<float>(r.range_int(100, 2000)));
    }
  }
  e.destroy(object());
}

}  // namespace game
