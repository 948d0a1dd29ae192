#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

void ParticleEmitter::describe(Describe<ParticleEmitter>& d) {
  d.field("rate", &ParticleEmitter::rate);
  d.field("burst", &ParticleEmitter::burst);
  d.field("lifetime", &ParticleEmitter::lifetime);
  d.field("lifetime_jitter", &ParticleEmitter::lifetime_jitter);
  d.field("speed", &ParticleEmitter::speed);
  d.field("speed_jitter", &ParticleEmitter::speed_jitter);
  d.field("spread", &ParticleEmitter::spread);
  d.field("direction", &ParticleEmitter::direction);
  d.field("size_start", &ParticleEmitter::size_start);
  d.field("size_end", &ParticleEmitter::size_end);
  d.field("color_start", &ParticleEmitter::color_start);
  d.field("color_end", &ParticleEmitter::color_end);
  d.field("gravity", &ParticleEmitter::gravity);
  d.field("drag", &ParticleEmitter::drag);
  d.field("additive", &ParticleEmitter::additive);
  d.field("emitting", &ParticleEmitter::emitting);
  d.field("max_particles", &ParticleEmitter::max_particles);
}

void ParticleEmitter::start() {
  particles_.reserve(static_cast<size_t>(std::max(max_particles, 0)));
  if (burst > 0) emit(burst);
}

void ParticleEmitter::emit(int count) {
  Random& r = engine().visual_random();
  const GameObject& o = game_object();
  const vec3 origin = o.position();
  const quat rot = o.rotation();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < max_particles; ++i) {
    const float angle = glm::radians(r.range_float(-spread, spread));
    const vec3 dir = rot * (angle_axis(glm::degrees(angle), vec3(0, 0, 1)) * direction);
    Particle p;
    p.position = origin;
    p.velocity = dir * speed * (1.0f + r.range_float(-speed_jitter, speed_jitter));
    p.life = std::max(0.05f, lifetime * (1.0f + r.range_float(-lifetime_jitter, lifetime_jitter)));
    p.size = size_start;
    particles_.push_back(p);
  }
}

void ParticleEmitter::update() {
  const float dt = time().delta();
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    if (drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.position += p.velocity * dt;
    const float t = std::min(p.age / p.life, 1.0f);
    p.size = size_start + (size_end - size_start) * t;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (emitting && rate > 0.0f) {
    carry_ += rate * dt;
    const int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    emit(n);
  }
}

void StarField::describe(Describe<StarField>& d) {
  d.field("stars", &StarField::stars);
  d.field("layers", &StarField::layers);
  d.field("speed", &StarField::speed);
  d.field("color", &StarField::color);
}

void StarField::update() { scroll_ += speed * time().delta(); }

}  // namespace engine
