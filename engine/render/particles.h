#pragma once
// A particle emitter on a scene object: sparks, smoke, engine trails, dust. Particles live in world
// space once emitted, so a moving emitter leaves a trail. Randomness comes from the visual stream,
// so particles never change the game. `rate` is the emission rate (particles per second) and may be
// changed at any time (0 stops the flow; live particles finish their lives).

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/render/color.h"

namespace engine {

struct Particle {
  vec3 position{0.0f};
  vec3 velocity{0.0f};
  float age = 0.0f;
  float life = 1.0f;
  float size = 0.2f;
};

class ParticleEmitter : public Behaviour {
 public:
  float rate = 20.0f;          // particles per second while emitting
  int burst = 0;               // emitted at once when the emitter starts
  float lifetime = 0.8f;       // seconds, each particle
  float lifetime_jitter = 0.3f;  // fraction of lifetime, random either way
  float speed = 3.0f;          // world units per second
  float speed_jitter = 0.5f;   // fraction of speed
  float spread = 25.0f;        // degrees either side of the emitter's direction
  vec3 direction{-1, 0, 0};    // in the emitter's own frame
  float size_start = 0.3f;     // world units
  float size_end = 0.05f;
  Color color_start{1.0f, 0.85f, 0.4f, 1.0f};
  Color color_end{0.8f, 0.2f, 0.05f, 0.0f};
  vec3 gravity{0.0f};          // world units per second squared
  float drag = 0.0f;           // fraction of velocity lost per second
  bool additive = true;        // glowing (added light) or smoke (blended)
  bool emitting = true;
  int max_particles = 256;

  static void describe(Describe<ParticleEmitter>& d);
  void start() override;
  void update() override;
  // A burst now, at the emitter's place, whatever `rate` and `emitting` say (up to max_particles).
  void emit(int count);
  void clear() {
    particles_.clear();
    unseen_.clear();
  }
  // What is drawn: none in a run nobody sees, which keeps only how many live (count()).
  const std::vector<Particle>& particles() const { return particles_; }
  size_t count() const { return particles_.size() + unseen_.size(); }
  // A particle's colour and size at its age, as it is drawn.
  Color color_of(const Particle& p) const;

 private:
  void emit_one(const vec3& origin, const quat& rotation, float age);
  // A run nobody sees keeps only each particle's age and life, which say how many live, and so
  // whether the next one is emitted and draws its numbers from the visual random stream.
  void update_unseen(float dt);
  void emit_unseen(float age);
  std::vector<Particle> particles_;
  // A particle nobody sees: its age and life alone, packed, so a frame ages them all in a few
  // wide steps.
  struct Life {
    float age, life;
  };
  std::vector<Life> unseen_;
  float carry_ = 0.0f;  // fractional particle owed from the last frame
  vec3 last_origin_{0.0f};
  bool has_last_origin_ = false;
};

// A parallax star field for space: layers of stars drifting left at their own speeds, drawn behind
// the world. It has no effect on play.
class StarField : public Behaviour {
 public:
  int stars = 160;
  int layers = 3;
  float speed = 2.0f;  // world units per second of the nearest layer
  Color color{0.85f, 0.9f, 1.0f, 1.0f};
  bool paused = false;  // the stars hold where they are (the scenery has stopped)
  struct Star {
    vec2 place;     // in 0..1 of the view, before drifting
    int layer = 0;  // 0 is the nearest and fastest
  };

  static void describe(Describe<StarField>& d);
  void start() override;
  void update() override;
  float scroll() const { return scroll_; }
  // The stars, laid out from the visual random stream when the field starts (the same seed, the
  // same sky).
  const std::vector<Star>& points() const { return points_; }
  // How far layer `layer` has drifted, in world units.
  float layer_scroll(int layer) const { return scroll_ / static_cast<float>(layer + 1); }

 private:
  float scroll_ = 0.0f;
  std::vector<Star> points_;
};

}  // namespace engine
