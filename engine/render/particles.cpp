/*
 * Emits and moves an object's particles, and lays out and scrolls a star field. A particle
 * emitter's start reserves its storage and fires the burst; each update then ages the live
 * particles, drops the dead ones and emits what the rate owes. A drawn run keeps full particles,
 * while an undrawn run keeps only ages and lives. Both paths must make the same tests and take the
 * same random numbers in the same order, because the visual stream they draw on is shared by other
 * emitters and by the star field's layout.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

namespace {
// An emitter holds its particles in one reservation made when it starts: what a template may ask
// for is bounded, so a typo cannot reserve gigabytes.
constexpr double kMostParticles = 4096;
constexpr double kMostParticlesPerSecond = 100000;
}  // namespace

void ParticleEmitter::describe(Describe<ParticleEmitter>& d) {
  d.field("rate", &ParticleEmitter::rate, NumberRange::between(0, kMostParticlesPerSecond));
  d.field("burst", &ParticleEmitter::burst, NumberRange::between(0, kMostParticles));
  d.field("lifetime", &ParticleEmitter::lifetime, NumberRange::between(0, 3600));
  d.field("lifetime_jitter", &ParticleEmitter::lifetime_jitter, NumberRange::between(0, 1));
  d.field("speed", &ParticleEmitter::speed);
  d.field("speed_jitter", &ParticleEmitter::speed_jitter);
  d.field("spread", &ParticleEmitter::spread);
  d.field("direction", &ParticleEmitter::direction);
  d.field("size_start", &ParticleEmitter::size_start, NumberRange::between(0, 1000));
  d.field("size_end", &ParticleEmitter::size_end, NumberRange::between(0, 1000));
  d.field("color_start", &ParticleEmitter::color_start);
  d.field("color_end", &ParticleEmitter::color_end);
  d.field("gravity", &ParticleEmitter::gravity);
  d.field("drag", &ParticleEmitter::drag);
  d.field("additive", &ParticleEmitter::additive);
  d.field("emitting", &ParticleEmitter::emitting);
  d.field("max_particles", &ParticleEmitter::max_particles, NumberRange::between(0, kMostParticles));
}

void ParticleEmitter::start() {
  if (engine().drawn())
    particles_.reserve(static_cast<size_t>(std::max(max_particles, 0)));
  else
    unseen_.reserve(static_cast<size_t>(std::max(max_particles, 0)));
  last_origin_ = game_object().position();
  has_last_origin_ = true;
  // The burst comes after the reservation and is still cut off at max_particles.
  if (burst > 0) emit(burst);
}

void ParticleEmitter::emit(int count) {
  if (!engine().drawn()) {
    for (int i = 0; i < count; ++i) emit_unseen(0.0f);
    return;
  }
  const GameObject& o = game_object();
  const vec3 origin = o.position();
  const quat rot = o.rotation();
  for (int i = 0; i < count; ++i) emit_one(origin, rot, 0.0f);
}

void ParticleEmitter::emit_one(const vec3& origin, const quat& rotation, float age) {
  // A full emitter drops the particle before drawing any random number, so emit_unseen needs this
  // same test to keep the stream in step.
  if (static_cast<int>(count()) >= max_particles) return;
  Random& r = engine().visual_random();
  const float angle = r.range_float(-spread, spread);
  // Normalizing a zero vector would give NaN, so a zero direction falls back to -x.
  const vec3 dir = glm::length(direction) > 0.0f ? glm::normalize(direction) : vec3(-1, 0, 0);
  Particle p;
  // The spread turns the direction about the emitter's own z axis before the object's rotation
  // applies. With speed 3 and jitter 0.5, speeds run from 1.5 to 4.5.
  p.velocity = rotation * (angle_axis(angle, vec3(0, 0, 1)) * dir) * speed * (1.0f + r.range_float(-speed_jitter, speed_jitter));
  // The floor keeps life above zero, since age is later divided by it. The defaults give 0.56 to
  // 1.04 seconds.
  p.life = std::max(0.05f, lifetime * (1.0f + r.range_float(-lifetime_jitter, lifetime_jitter)));
  p.age = age;
  // A particle born partway through the frame is moved on by its age, without gravity or drag for
  // that stretch.
  p.position = origin + p.velocity * age;
  p.size = size_start;
  particles_.push_back(p);
}

void ParticleEmitter::emit_unseen(float age) {
  if (static_cast<int>(count()) >= max_particles) return;
  // The numbers emit_one takes, in its order: the angle, the speed, the life.
  Random& r = engine().visual_random();
  r.range_float(-spread, spread);
  r.range_float(-speed_jitter, speed_jitter);
  unseen_.push_back({age, std::max(0.05f, lifetime * (1.0f + r.range_float(-lifetime_jitter, lifetime_jitter)))});
}

void ParticleEmitter::update_unseen(float dt) {
  for (Life& p : unseen_) p.age += dt;
  // Dropping the dead first frees places under max_particles for this frame's emission, as
  // update() does.
  std::erase_if(unseen_, [](const Life& p) { return p.age >= p.life; });
  if (emitting && rate > 0.0f && dt > 0.0f) {
    // Whole particles are emitted and the fraction waits: at rate 20 and dt 0.08, 1.6 gives one
    // and leaves 0.6, then 2.2 gives two.
    carry_ += rate * dt;
    const int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    for (int k = 0; k < n; ++k) {
      const float f = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
      emit_unseen(dt * (1.0f - f));
    }
  } else if (!emitting || rate <= 0.0f) {
    // A frame of zero length takes neither branch, so the fraction survives it.
    carry_ = 0.0f;
  }
}

Color ParticleEmitter::color_of(const Particle& p) const {
  return lerp(color_start, color_end, std::min(p.age / p.life, 1.0f));
}

void ParticleEmitter::update() {
  const float dt = time().delta();
  if (!engine().drawn()) {
    update_unseen(dt);
    return;
  }
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    // The clamp stops a large drag or a long frame from reversing the velocity: drag 20 at dt 0.1
    // would otherwise multiply it by -1.
    if (drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.position += p.velocity * dt;
    // Age may already have passed life here, because the dead are removed only after this loop.
    const float t = std::min(p.age / p.life, 1.0f);
    p.size = size_start + (size_end - size_start) * t;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

  const GameObject& o = game_object();
  const vec3 origin = o.position();
  if (!has_last_origin_) last_origin_ = origin;
  if (emitting && rate > 0.0f && dt > 0.0f) {
    carry_ += rate * dt;
    const int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    // Spread this frame's particles over the frame and over the path the emitter took, so a fast
    // emitter leaves an even trail instead of a clump at each frame's position.
    const quat rot = o.rotation();
    for (int k = 0; k < n; ++k) {
      // For two particles f is 0.25 and 0.75: the first sits a quarter along the path, aged 0.75
      // dt, the second three quarters along, aged 0.25 dt.
      const float f = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);  // 0: frame start
      emit_one(last_origin_ + (origin - last_origin_) * f, rot, dt * (1.0f - f));
    }
  } else if (!emitting || rate <= 0.0f) {
    carry_ = 0.0f;  // a stopped flow owes nothing when it starts again
  }
  // Recorded even while nothing is emitted, so a flow that resumes does not smear particles back
  // to where it stopped.
  last_origin_ = origin;
  has_last_origin_ = true;
}

void StarField::describe(Describe<StarField>& d) {
  d.field("stars", &StarField::stars, NumberRange::between(0, 4096));
  d.field("layers", &StarField::layers, NumberRange::between(1, 64));
  d.field("speed", &StarField::speed);
  d.field("color", &StarField::color);
}

void StarField::start() {
  Random& r = engine().visual_random();
  const int count = std::clamp(stars, 0, 4096);
  const int n_layers = std::max(layers, 1);
  points_.clear();
  points_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Star s;
    s.place = {r.value(), r.value()};
    // Far layers hold more stars, as a real sky has more faint stars than bright ones.
    const float u = r.value();
    // The square root favours high layers: with three, the shares are 1/9, 3/9 and 5/9, or about
    // 18, 53 and 89 of 160 stars. The min keeps a u of 1 in the last layer.
    s.layer = std::min(n_layers - 1, static_cast<int>(std::sqrt(u) * static_cast<float>(n_layers)));
    points_.push_back(s);
  }
}

void StarField::update() {
  // One distance serves the whole field; layer_scroll divides it by layer + 1, so layer 1 drifts
  // at half the speed of layer 0.
  if (!paused) scroll_ += speed * time().delta();
}

}  // namespace engine
