#pragma once
// A behaviour is a piece of game logic on a scene object. The engine calls its hooks in the frame
// order documented in engine.h; anything it schedules by name runs through the engine's scheduler.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/tag.h"

namespace engine {

class Engine;
class GameObject;
class BehaviourType;
class Collider;
class Time;
class Log;
class Random;
struct Template;

// The other side of a contact. When the other object has been removed before an end event is
// delivered, `other` and `other_collider` are null; the tag and handle still say what it was.
struct Contact {
  GameObject* other = nullptr;
  Collider* other_collider = nullptr;
  Collider* self_collider = nullptr;
  Tag other_tag;
  ObjectHandle other_handle;
  bool trigger = false;
  vec3 point{0.0f};  // midway between the two colliders' objects
};

class Behaviour {
 public:
  Behaviour() = default;
  virtual ~Behaviour() = default;
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  // Hooks. Only those a class overrides are ever called.
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void fixed_update() {}
  virtual void on_gui() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_trigger_begin(const Contact&) {}
  virtual void on_trigger_end(const Contact&) {}
  virtual void on_collision_begin(const Contact&) {}
  virtual void on_collision_end(const Contact&) {}
  // The application lost (false) or regained (true) the player's attention: the window's focus.
  // Sent by Engine::application_focus to active, enabled behaviours only.
  virtual void on_application_focus(bool /*focused*/) {}
  // The program is about to end because the player quit or closed the window: the last chance to
  // save what the player would expect kept.
  virtual void on_application_quit() {}

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }

  GameObject& game_object() const { return *object_; }
  Engine& engine() const { return *engine_; }
  const BehaviourType& type() const { return *type_; }

  // Scheduled calls of this behaviour's exposed methods, in game seconds. Naming a method the class
  // does not expose throws std::logic_error at once.
  void schedule(std::string_view method, double delay);
  void schedule_repeating(std::string_view method, double delay, double rate);
  void cancel(std::string_view method);
  void cancel_all();
  bool is_scheduled(std::string_view method) const;
  bool is_scheduled() const;

  // Shortcuts to the engine used by nearly every behaviour.
  const Time& time() const;
  Log& log() const;
  Random& random() const;
  GameObject& object() const { return *object_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Scheduler;
  Engine* engine_ = nullptr;
  GameObject* object_ = nullptr;
  const BehaviourType* type_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  bool live_enabled_ = false;  // last state reported through on_enable/on_disable
  int pending_calls_ = 0;      // scheduled entries not yet run or cancelled
};

// A reference to a behaviour that knows whether it still exists.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* b);  // NOLINT: implicit from a live pointer, like a handle
  T* get() const;
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectHandle object_handle() const { return handle_; }

 private:
  Engine* engine_ = nullptr;
  ObjectHandle handle_;
  T* ptr_ = nullptr;
};

}  // namespace engine
