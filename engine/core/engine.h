#pragma once
// The engine: scene objects, behaviours, scheduled calls, physics, time, scenes.
//
// One frame, in this order (frame() is the only place that runs it), unless the platform holds the
// game for it (`hold`, a full-screen ad), when nothing below runs and game time stands still:
//   1. Input is polled (the platform's poll hook): keys down/up this frame, touches, axes.
//   2. Start hooks of behaviours that are enabled, on active objects and not started yet, in
//      creation order.
//   3. Physics: the accumulator gains the frame delta; for each whole fixed step, every physics-step
//      hook, then rigid bodies integrate, then contacts are found and their begin/end events are
//      delivered to both sides (trigger events when either collider is a trigger).
//   4. Start hooks again (objects made during step 3), then every frame hook.
//   5. Scheduled calls that are due, earliest first; calls due at the same moment run in the order
//      they were scheduled. A call scheduled during this pass runs in a later frame at the earliest.
//   6. After-frame hooks.
//   7. Objects destroyed during the frame, and delayed destructions that fell due, are removed: until
//      then they still get contacts and calls. A pending scene load that is ready replaces the scene.
//   8. Drawing (the platform's draw hook): world, UI, then the GUI pass, which runs even at time
//      scale 0. Without a draw hook the GUI pass runs on its own.
//
// The frame delta is the real frame time capped at 0.1 s, times the time scale. The very first
// frame has a delta of zero, so a scene that starts the program starts at game time 0.
//
// Contacts: an object that is hidden, or a collider that is disabled, leaves the world at the next
// physics step and its touching pairs end then: the other side gets the end event. A removed object
// gets no more events; the other side still gets its end event, with `Contact::other` null.
// Behaviours that are disabled, and objects that are inactive, get no hooks and no contacts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/core/state_digest.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"

namespace engine {

class KeyStore;

// An asynchronous scene load. Progress runs from 0 to 1 as the scene's content is prepared, one
// piece per frame; the new scene replaces the old one at the end of the frame in which it is ready
// (and activation is allowed).
struct SceneLoad {
  std::string scene;
  float progress = 0.0f;
  bool done = false;
  bool allow_activation = true;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- services ------------------------------------------------------------------------------
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Log& log() { return log_; }
  Random& random() { return random_; }               // gameplay
  Random& visual_random() { return visual_random_; }  // looks only
  // The run's state as a few hashes, one per part the engine and the game contribute.
  StateDigest& digest() { return digest_; }
  PhysicsWorld& physics() { return *physics_; }
  BehaviourRegistry& registry() { return registry_; }
  TemplateLibrary& templates() { return *templates_; }
  void set_store(KeyStore* store) { store_ = store; }
  KeyStore& store();  // throws std::logic_error when no store was set
  // Services owned by the platform (audio, input, the screen, the GUI), at most one per type, found
  // in constant time. Null when the run has none of that kind.
  template <class T>
  void set_service(T* service);
  template <class T>
  T* service() const;

  // --- objects -------------------------------------------------------------------------------
  GameObject& create_object(std::string name = {}, GameObject* parent = nullptr);
  // Builds the object and its parts, sets every template field, calls on_enable, and returns
  // before any start hook runs, so the caller can still set tags, owners and the like.
  GameObject& instantiate(const Template& t, const vec3& position, const quat& rotation = quat(1, 0, 0, 0),
                          GameObject* parent = nullptr);
  GameObject& instantiate(std::string_view template_name, const vec3& position,
                          const quat& rotation = quat(1, 0, 0, 0), GameObject* parent = nullptr);
  // Removed at the end of this frame, or at the end of the frame in which `delay` game seconds
  // have passed. Children go with their parent.
  void destroy(GameObject& object, double delay = 0.0);
  void destroy(Behaviour& behaviour);
  GameObject* get(ObjectHandle handle) const;
  size_t object_count() const { return objects_.size(); }
  const std::vector<GameObject*>& objects() const { return objects_; }  // creation order

  GameObject* find(std::string_view name) const;  // active objects, by name
  GameObject* find_with_tag(Tag tag) const;
  void find_all_with_tag(Tag tag, std::vector<GameObject*>& out) const;
  std::vector<GameObject*> find_all_with_tag(Tag tag) const;
  // The first active object whose behaviour is exactly of class T (enabled or not).
  template <class T>
  T* find_object_of_type() const;
  template <class T>
  std::vector<T*> find_objects_of_type() const;
  // The same into a caller's buffer, so a renderer that asks every frame does not allocate.
  template <class T>
  void find_objects_of_type(std::vector<T*>& out) const;

  // --- frames --------------------------------------------------------------------------------
  void frame(double real_delta);
  void run_frames(int count, double real_delta);
  void run_seconds(double game_seconds, double real_delta);
  void run_gui_pass();  // called by the draw hook at its point in the frame
  // The platform says the application lost or regained focus (the player switched to another
  // window): every behaviour that is enabled on an active object hears it, in creation order. It
  // comes rarely, so there is no per-class list: behaviours that do not override the hook do nothing.
  void application_focus(bool focused);
  // The last news: true until the platform says focus went. A scene that starts while the player
  // is away (switched off during a load) asks this, since the loss came before its behaviours were.
  bool application_focused() const { return application_focused_; }

  // Heard first in every frame, before the platform may hold it, with the delta frame() was given:
  // a recording keeps it so a replay can give the same.
  std::function<void(Engine&, double real_delta)> frame_begun;
  std::function<void(Engine&)> poll_input;  // step 1
  std::function<void(Engine&)> draw;        // step 8
  // The platform may hold the game, as a phone suspends an app under a full-screen ad: while `hold`
  // returns true, frame() runs nothing else and game time stands still. The hook shows and answers
  // whatever covers the screen itself.
  std::function<bool(Engine&, double real_delta)> hold;

  // --- scenes --------------------------------------------------------------------------------
  void load_scene(std::string_view name);  // replaces the scene at the end of this frame
  SceneLoad& load_scene_async(std::string_view name);
  const SceneLoad* scene_load() const { return scene_load_.get(); }
  const std::string& scene_name() const { return scene_name_; }
  // Instantiates a scene's objects now, into the current scene (the first scene of a run, tests).
  void build_scene(const SceneSpec& scene);
  // Pieces of work that must be done before a scene can show (building meshes, synthesising
  // music). The preparer adds jobs for a scene; an asynchronous load runs one per frame.
  using ScenePreparer = std::function<void(const SceneSpec&, std::vector<std::function<void()>>& jobs)>;
  void add_scene_preparer(ScenePreparer preparer) { preparers_.push_back(std::move(preparer)); }

  // Ends the run after this frame. The first request tells every behaviour enabled on an active
  // object (on_application_quit), in creation order, while the scene still stands.
  void quit();
  bool quit_requested() const { return quit_requested_; }

  // Called for every template instantiation once the call that made it has returned, so the
  // creator's tag and position are in: (object, template). Objects already removed are skipped.
  std::function<void(const GameObject&, const Template&)> on_spawn;

  // Whether anything of the run is drawn. A headless run that keeps no picture says no before its
  // first frame: what is only looked at (where particles fly and how big they are) then goes
  // unworked, while what it takes from the visual random stream is still taken, so the same seed
  // still plays the same run.
  bool drawn() const { return drawn_; }
  void set_drawn(bool drawn) { drawn_ = drawn; }

  // Counts changes to objects' transforms (GameObject::transform_changed_since): read it when
  // building something from a world transform, and that thing is current while no stamp passes it.
  uint64_t transform_clock() const { return transform_clock_; }

  // --- scheduled calls (used through Behaviour) --------------------------------------------------
  Scheduler& scheduler() { return scheduler_; }

 private:
  friend class GameObject;
  friend class Behaviour;

  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 1;
  };

  GameObject& new_object(std::string name, GameObject* parent);
  GameObject& build(const ObjectSpec& def, GameObject* parent, const Template* templ,
                    std::vector<std::pair<Behaviour*, const BehaviourSpec*>>& made);
  void attach_behaviour(Behaviour& b);
  void refresh_live(Behaviour& b);
  void on_tag_changed(GameObject& o, Tag old_tag);
  void refresh_subtree(GameObject& o);
  void run_starts();
  void run_physics(double delta);
  void deliver_contacts();
  void deliver(const PhysicsWorld::SlotInfo& self, const PhysicsWorld::SlotInfo& other, bool begin, bool trigger);
  void end_of_frame();
  void remove_pending();
  void collect_removals(GameObject& o, std::vector<GameObject*>& out);
  void switch_scene(const SceneSpec& scene);
  void flush_spawns();
  template <class F>
  void call(Behaviour* b, F&& f);

  Time time_;
  Log log_;
  Random random_{1};
  Random visual_random_{0x5eed};
  StateDigest digest_;
  BehaviourRegistry registry_;
  std::unique_ptr<TemplateLibrary> templates_;
  std::unique_ptr<PhysicsWorld> physics_;
  Scheduler scheduler_;
  KeyStore* store_ = nullptr;
  std::vector<void*> services_;

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  std::vector<GameObject*> objects_;  // creation order
  std::vector<std::vector<GameObject*>> tag_lists_;
  std::vector<std::vector<Behaviour*>> type_lists_;
  std::vector<Behaviour*> pending_start_;
  std::vector<Behaviour*> updaters_, late_updaters_, fixed_updaters_, gui_users_;
  std::vector<GameObject*> pending_destroy_;
  std::vector<std::pair<double, ObjectHandle>> delayed_destroy_;
  std::vector<Behaviour*> pending_behaviour_destroy_;
  std::vector<std::pair<ObjectHandle, const Template*>> pending_spawns_;
  std::vector<GameObject*> removal_buffer_;
  int building_ = 0;
  int hook_depth_ = 0;
  // Something may have become ready to start since the last pass over pending_start_ (a behaviour
  // added or enabled, an object shown): the pass looks only when so. Most frames nothing has, and
  // the list holds the parts that wait hidden or disabled all run long.
  bool starts_due_ = true;
  uint64_t transform_clock_ = 0;
  bool drawn_ = true;

  std::string scene_name_;
  std::string pending_scene_;
  std::unique_ptr<SceneLoad> scene_load_;
  std::vector<std::function<void()>> load_jobs_;
  size_t load_jobs_done_ = 0;
  std::vector<ScenePreparer> preparers_;
  bool quit_requested_ = false;
  bool application_focused_ = true;
};

namespace detail {
size_t next_service_index();
template <class T>
size_t service_index() {
  static const size_t index = next_service_index();
  return index;
}
}  // namespace detail

template <class T>
void Engine::set_service(T* service) {
  const size_t i = detail::service_index<T>();
  if (services_.size() <= i) services_.resize(i + 1, nullptr);
  services_[i] = service;
}

template <class T>
T* Engine::service() const {
  const size_t i = detail::service_index<T>();
  return i < services_.size() ? static_cast<T*>(services_[i]) : nullptr;
}

template <class T>
T* Engine::find_object_of_type() const {
  const int index = BehaviourType::of<T>().index();
  if (index >= static_cast<int>(type_lists_.size())) return nullptr;
  for (Behaviour* b : type_lists_[static_cast<size_t>(index)]) {
    if (!b->destroyed() && b->game_object().active_in_hierarchy()) return static_cast<T*>(b);
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::find_objects_of_type() const {
  std::vector<T*> out;
  const int index = BehaviourType::of<T>().index();
  if (index >= static_cast<int>(type_lists_.size())) return out;
  for (Behaviour* b : type_lists_[static_cast<size_t>(index)]) {
    if (!b->destroyed() && b->game_object().active_in_hierarchy()) out.push_back(static_cast<T*>(b));
  }
  return out;
}

template <class T>
void Engine::find_objects_of_type(std::vector<T*>& out) const {
  out.clear();
  const int index = BehaviourType::of<T>().index();
  if (index >= static_cast<int>(type_lists_.size())) return;
  for (Behaviour* b : type_lists_[static_cast<size_t>(index)]) {
    if (!b->destroyed() && b->game_object().active_in_hierarchy()) out.push_back(static_cast<T*>(b));
  }
}

template <class T>
Ref<T>::Ref(T* b) : engine_(b ? &b->engine() : nullptr), handle_(b ? b->game_object().handle() : ObjectHandle{}), ptr_(b) {}

template <class T>
T* Ref<T>::get() const {
  if (!ptr_ || !engine_ || !engine_->get(handle_)) return nullptr;
  return ptr_->destroyed() ? nullptr : ptr_;
}

}  // namespace engine
