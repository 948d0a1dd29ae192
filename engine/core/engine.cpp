/*
 * Runs a world of game objects one frame at a time. Objects sit in slots checked by a generation
 * number and are made singly, from a template or from a scene; the behaviours on them join lists
 * by hook, which the frame walks. A frame moves the clock, then runs starts, fixed physics steps,
 * updates, scheduled calls and late updates, and after these removes what was destroyed and
 * switches scene. Destroying only queues, so pointers held by hooks stay good until
 * remove_pending() frees the objects. Behaviour hooks run through call(), whose depth count times
 * the spawn reports, while building_ holds back enable hooks until a new object is complete.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/core/lookups.h"


namespace engine {

namespace detail {
// One counter serves the whole process, not one per Engine, and the atomic increment gives two
// threads asking at once different numbers.
size_t next_service_index() {
  static std::atomic<size_t> next{0};
  return next++;
}
}  // namespace detail


Engine::Engine()
    : templates_(std::make_unique<TemplateLibrary>()), physics_(std::make_unique<PhysicsWorld>()) {
  // The clock holds a pointer to this engine, so the engine must stay at one address while the log
  // may ask for the time.
  log_.set_clock([this] { return time_.time(); });
  updaters_.reserve(1024);
  fixed_updaters_.reserve(1024);
  pending_start_.reserve(256);
  // What the engine itself knows of a run's state; the game adds its own parts.
  digest_.add_part("objects", [](const Engine& e, StateHasher& h) {
    // Objects are fed in list order. New ones join the end and removal keeps the order, so two
    // runs that make and remove the same objects alike feed the same sequence.
    for (const GameObject* o : e.objects()) {
      h.add(o->name());
      h.add(o->tag().name());
      h.add(o->active_self());
      const vec3 p = o->position();
      const quat q = o->rotation();
      h.add(p.x), h.add(p.y), h.add(p.z);
      h.add(q.x), h.add(q.y), h.add(q.z), h.add(q.w);
    }
  });
  digest_.add_part("gameplay random", [](const Engine& e, StateHasher& h) {
    for (int i = 0; i < Random::kStateWords; ++i) h.add(e.random_.state()[i]);
  });
  digest_.add_part("visual random", [](const Engine& e, StateHasher& h) {
    for (int i = 0; i < Random::kStateWords; ++i) h.add(e.visual_random_.state()[i]);
  });
}

Engine::~Engine() {
  // Tear the scene down through the normal removal path so destroy hooks run and nothing dangles.
  for (GameObject* o : objects_) {
    // Roots are enough, since collect_removals() takes the children along. destroy() only queues,
    // so the list does not change under this loop.
    if (!o->parent()) destroy(*o);
  }
  remove_pending();
}

KeyStore& Engine::store() {
  if (!store_) throw std::logic_error("no key store was given to the engine");
  return *store_;
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& Engine::new_object(std::string name, GameObject* parent) {
  // A freed slot is used again before the table grows. Its generation was raised when it was
  // emptied, so handles to the former object do not match the new one.
  uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object.reset(new GameObject(*this, ObjectHandle{index, slot.generation}));
  GameObject& o = *slot.object;
  o.name_ = std::move(name);
  objects_.push_back(&o);
  // A new object is listed under tag id 0 before anything can retag it, because on_tag_changed()
  // takes it out of its old tag's list.
  if (tag_lists_.empty()) tag_lists_.resize(1);
  tag_lists_[0].push_back(&o);
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  o.transform_changed();
  // Needs parent_ set first. A root counts as having an active parent.
  o.refresh_active(parent ? parent->active_in_hierarchy_ : true);
  return o;
}

// Unlike instantiate(), this queues no spawn report.
GameObject& Engine::create_object(std::string name, GameObject* parent) {
  return new_object(std::move(name), parent);
}

// Builds one spec, then its parts, depth first, and notes each behaviour with its spec in `made`.
// Field values wait until instantiate() has the whole tree, so a field can refer to a part built
// later. Call it with building_ above 0, or behaviours would be enabled before their fields are
// set.
GameObject& Engine::build(const ObjectSpec& def, GameObject* parent, const Template* templ,
                          std::vector<std::pair<Behaviour*, const BehaviourSpec*>>& made) {
  GameObject& o = new_object(def.name, parent);
  o.template_ = templ;
  o.active_self_ = def.active;
  // new_object() worked this out before the spec's own active flag was known, so it is done again.
  o.refresh_active(parent ? parent->active_in_hierarchy_ : true);
  o.local_position_ = def.position;
  o.local_rotation_ = def.rotation;
  o.local_scale_ = def.scale;
  o.transform_changed();
  o.model = def.model;
  o.material = def.material;
  o.renderer_enabled = def.renderer_enabled;
  o.rim = def.rim;
  if (def.tag) o.set_tag(*def.tag);
  if (def.body) o.add_rigid_body(*def.body);
  for (const ColliderDesc& c : def.colliders) o.add_collider(c);
  for (const BehaviourSpec& bs : def.behaviours) {
    Behaviour& b = o.add_component(*bs.type);
    b.enabled_ = bs.enabled;
    made.emplace_back(&b, &bs);
  }
  for (const ObjectSpec& part : def.parts) build(part, &o, templ, made);
  return o;
}

GameObject& Engine::instantiate(const Template& t, const vec3& position, const quat& rotation, GameObject* parent) {
  std::vector<std::pair<Behaviour*, const BehaviourSpec*>> made;
  // A counter rather than a flag, because build_scene() raises it around its own call to this
  // function.
  ++building_;
  GameObject& root = build(t.root, parent, &t, made);
  if (t.root.name.empty()) root.name_ = t.name;
  // Set after the build, so the placement asked for replaces the one in the template's root.
  root.set_position(position);
  root.set_rotation(rotation);
  InstanceContext ctx{&root};
  for (auto& [b, def] : made) {
    for (const FieldApply& apply : def->fields) apply(*b, ctx);
  }
  --building_;
  // When a scene build still holds building_ above 0, this updates the active flags but enables
  // nothing; the scene builder does that later.
  refresh_subtree(root);
  // Reported once the hook that made it returns (or, made from outside any hook, when the next
  // frame begins), so the report has what the creator set after this returned.
  pending_spawns_.emplace_back(root.handle(), &t);
  return root;
}

GameObject& Engine::instantiate(std::string_view name, const vec3& position, const quat& rotation, GameObject* parent) {
  return instantiate(templates_->get(name), position, rotation, parent);
}

// Puts a behaviour in its type's list, in the start queue and in one list for each frame hook its
// type declares, so a pass visits no behaviour that lacks the hook.
void Engine::attach_behaviour(Behaviour& b) {
  const uint32_t hooks = b.type().hooks();
  const auto index = static_cast<size_t>(b.type().index());
  if (type_lists_.size() <= index) type_lists_.resize(static_cast<size_t>(BehaviourType::type_count()) + 1);
  type_lists_[index].push_back(&b);
  pending_start_.push_back(&b);
  starts_due_ = true;
  if (hooks & kHookUpdate) updaters_.push_back(&b);
  if (hooks & kHookLateUpdate) late_updaters_.push_back(&b);
  if (hooks & kHookFixedUpdate) fixed_updaters_.push_back(&b);
  if (hooks & kHookGui) gui_users_.push_back(&b);
  // Outside a build the behaviour goes live right here, so on_enable() can run before the code
  // that attached it has set anything on it.
  if (building_ == 0) refresh_live(b);
}

// Compares what the behaviour should be with what it was last told, so on_enable() and
// on_disable() take turns however often this is called.
void Engine::refresh_live(Behaviour& b) {
  if (building_ > 0) return;  // the instantiation finishes first, then enables everything at once
  const bool want = b.enabled_ && !b.destroyed_ && b.object_->active_in_hierarchy_;
  if (want == b.live_enabled_) return;
  // Stored before the hook runs: a hook that leads back here finds nothing changed and is not
  // called twice.
  b.live_enabled_ = want;
  call(&b, [](Behaviour* x) { x->live_enabled_ ? x->on_enable() : x->on_disable(); });
}

void Engine::refresh_subtree(GameObject& o) {
  o.refresh_active(o.parent_ ? o.parent_->active_in_hierarchy_ : true);
  // Behaviours first, children after: a parent's behaviours hear of the change before its parts'.
  for (size_t i = 0; i < o.behaviours_.size(); ++i) refresh_live(*o.behaviours_[i]);
  // By index, since a hook may add children and so move the vector's storage.
  for (size_t i = 0; i < o.children_.size(); ++i) refresh_subtree(*o.children_[i]);
}

void Engine::on_tag_changed(GameObject& o, Tag old_tag) {
  // Sized for every tag known by now, so the new id fits.
  if (tag_lists_.size() <= o.tag_.id()) tag_lists_.resize(Tag::count());
  std::erase(tag_lists_[old_tag.id()], &o);
  // The object joins the end, so tag searches go by when objects got the tag, not by when they
  // were made.
  tag_lists_[o.tag_.id()].push_back(&o);
}

void Engine::destroy(GameObject& o, double delay) {
  if (o.removed_) return;
  if (delay > 0) {
    // Keeps a handle and the due game time: asked at 10 with a delay of 2, it falls due at 12. If
    // the object has gone by then, the handle finds nothing.
    delayed_destroy_.emplace_back(time_.time() + delay, o.handle());
    return;
  }
  if (o.destroy_pending_) return;
  o.destroy_pending_ = true;
  pending_destroy_.push_back(&o);
}

void Engine::destroy(Behaviour& b) {
  if (b.destroyed_) return;
  // The same behaviour may be queued twice; remove_pending() passes over it once it is marked
  // destroyed.
  pending_behaviour_destroy_.push_back(&b);
}

// An object waiting for removal is still found until remove_pending() frees it, so callers who
// care must also look at removed_.
GameObject* Engine::get(ObjectHandle h) const {
  if (h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  return s.generation == h.generation ? s.object.get() : nullptr;
}

// A scan of the objects in creation order: the first active one of that name wins, and hidden ones
// are not found.
GameObject* Engine::find(std::string_view name) const {
  count_name_lookup();
  for (GameObject* o : objects_) {
    if (o->active_in_hierarchy_ && o->name_ == name) return o;
  }
  return nullptr;
}

GameObject* Engine::find_with_tag(Tag tag) const {
  // The lists grow only when an object takes a tag, so a tag not yet used may lie past their end.
  if (tag.id() >= tag_lists_.size()) return nullptr;
  for (GameObject* o : tag_lists_[tag.id()]) {
    if (o->active_in_hierarchy_) return o;
  }
  return nullptr;
}

void Engine::find_all_with_tag(Tag tag, std::vector<GameObject*>& out) const {
  // The caller's vector is emptied but keeps its memory, so asking again with the same one need
  // not allocate.
  out.clear();
  if (tag.id() >= tag_lists_.size()) return;
  for (GameObject* o : tag_lists_[tag.id()]) {
    if (o->active_in_hierarchy_) out.push_back(o);
  }
}

std::vector<GameObject*> Engine::find_all_with_tag(Tag tag) const {
  std::vector<GameObject*> out;
  find_all_with_tag(tag, out);
  return out;
}

// ---------------------------------------------------------------------------------------------
// The frame

template <class F>
void Engine::call(Behaviour* b, F&& f) {
  ++hook_depth_;
  f(b);
  --hook_depth_;
  // Hooks nest, as when a start hook adds a behaviour whose on_enable() runs inside it. Going from
  // depth 2 to 1 reports nothing; going from 1 to 0 sends the reports.
  if (hook_depth_ == 0 && !pending_spawns_.empty()) flush_spawns();
}

void Engine::flush_spawns() {
  if (on_spawn) {
    // By index: the report may itself make objects, which join the list.
    for (size_t i = 0; i < pending_spawns_.size(); ++i) {
      // Copied out, because an object made during the report may move the list's storage.
      const auto [handle, templ] = pending_spawns_[i];
      if (GameObject* o = get(handle)) on_spawn(*o, *templ);
    }
  }
  pending_spawns_.clear();
}

void Engine::run_starts() {
  if (!starts_due_) return;
  // Cleared before the pass: whatever a start hook enables or shows is looked at by the next one.
  starts_due_ = false;
  bool any_started = false;
  // Starting may make objects; those join the end of the list and start in this same pass.
  for (size_t i = 0; i < pending_start_.size(); ++i) {
    Behaviour* b = pending_start_[i];
    // Disabled or hidden behaviours stay queued, so they can start in a later pass.
    if (b->started_ || b->destroyed_ || !b->enabled_ || !b->object_->active_in_hierarchy_) continue;
    b->started_ = true;
    any_started = true;
    // A behaviour without a start hook is still marked started above, since runnable() asks for
    // it.
    if (b->type().hooks() & kHookStart) call(b, [](Behaviour* x) { x->start(); });
  }
  // Erased after the loop, because erasing inside it would shift the entries still to be visited.
  if (any_started) std::erase_if(pending_start_, [](Behaviour* b) { return b->started_; });
}

namespace {
inline bool runnable(const Behaviour* b) {
  // Asked just before each hook, since a behaviour earlier in the same pass may have disabled,
  // hidden or destroyed this one.
  return b->started() && b->enabled() && !b->destroyed() && b->game_object().active_in_hierarchy();
}
}  // namespace

void Engine::run_physics(double delta) {
  time_.accumulator_ += delta;
  const double step = time_.fixed_delta_;
  // Runs as many whole steps as the time saved up allows. With a step of 0.02 and 0.05 saved, two
  // steps run and 0.01 is left for the next frame. The epsilon keeps a rounding error from putting
  // off a step that is due.
  while (time_.accumulator_ + Scheduler::kEpsilon >= step) {
    time_.accumulator_ -= step;
    time_.in_fixed_step_ = true;
    // The count is taken first, so behaviours added during the pass wait for the next one. Hooks
    // do not shrink the list, because destroying only queues.
    const size_t n = fixed_updaters_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = fixed_updaters_[i];
      if (runnable(b)) call(b, [](Behaviour* x) { x->fixed_update(); });
    }
    physics_->integrate(time_.fixed_delta_);
    physics_->find_contacts();
    // Contact handlers run with in_fixed_step_ still set, as part of the step.
    deliver_contacts();
    time_.in_fixed_step_ = false;
  }
  // A step let through by the epsilon can leave the sum slightly below zero.
  if (time_.accumulator_ < 0) time_.accumulator_ = 0;
}

void Engine::deliver_contacts() {
  for (const ContactEvent& e : physics_->events()) {
    // Both sides are copied before any handler runs, so the second side is told of the same pair
    // as the first.
    const PhysicsWorld::SlotInfo a = physics_->slot_info(e.a);
    const PhysicsWorld::SlotInfo b = physics_->slot_info(e.b);
    deliver(a, b, e.begin, e.trigger);
    deliver(b, a, e.begin, e.trigger);
  }
}

void Engine::deliver(const PhysicsWorld::SlotInfo& self, const PhysicsWorld::SlotInfo& other, bool begin, bool trigger) {
  if (!self.collider) return;  // left the world: no events for it
  GameObject& o = self.collider->object();
  if (!o.active_in_hierarchy_ || o.removed_) return;
  Contact c;
  // Null when the other object has been freed; its tag and handle are still filled in from the
  // slot info, so a handler must check before using it.
  c.other = get(other.object);
  c.other_collider = other.collider;
  c.self_collider = self.collider;
  c.other_tag = other.tag;
  c.other_handle = other.object;
  c.trigger = trigger;
  const vec3 here = o.position();
  // Halfway between the two objects' positions, not where their surfaces touch: objects at x = 2
  // and x = 6 give 4.
  c.point = c.other ? (here + c.other->position()) * 0.5f : here;
  for (size_t i = 0; i < o.behaviours_.size(); ++i) {
    Behaviour* b = o.behaviours_[i].get();
    // Unlike runnable(), this does not ask for started_, so a behaviour made during this step can
    // hear of a contact before its start().
    if (!(b->type().hooks() & kHookContacts) || !b->enabled_ || b->destroyed_) continue;
    if (!o.active_in_hierarchy_) break;  // a handler hid the object
    call(b, [&](Behaviour* x) {
      if (trigger) {
        begin ? x->on_trigger_begin(c) : x->on_trigger_end(c);
      } else {
        begin ? x->on_collision_begin(c) : x->on_collision_end(c);
      }
    });
  }
}

void Engine::frame(double real_delta) {
  if (frame_begun) frame_begun(*this, real_delta);
  // A held frame ends before the clock moves: no hooks run from here, and neither game time nor
  // the frame count advances.
  if (hold && hold(*this, real_delta)) return;
  if (!pending_spawns_.empty()) flush_spawns();  // made between frames, stamped with their time
  if (real_delta < 0) real_delta = 0;
  // Caps the catching up after a long stall, which would otherwise run a great many physics steps
  // in one frame.
  if (real_delta > Time::kMaxFrameDelta) real_delta = Time::kMaxFrameDelta;
  if (time_.frame_count_ == 0) real_delta = 0;  // the first frame is at game time 0
  const double delta = real_delta * static_cast<double>(time_.time_scale_);
  time_.unscaled_delta_ = static_cast<float>(real_delta);
  time_.delta_ = static_cast<float>(delta);
  time_.time_ += delta;
  // Adds the capped value, so after a stall real_time_ lags behind the clock on the wall.
  time_.real_time_ += real_delta;

  if (poll_input) poll_input(*this);                                 // 1
  run_starts();                                                      // 2
  run_physics(delta);                                                // 3
  // Fixed updates and contact handlers may have made behaviours; this pass starts them ahead of
  // the updates below.
  run_starts();                                                      // 4
  {
    const size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = updaters_[i];
      if (runnable(b)) call(b, [](Behaviour* x) { x->update(); });
    }
  }
  // At a time scale of 0 scheduled calls wait, while update() and late_update() still run, with a
  // delta of 0.
  if (time_.time_scale_ > 0) {                                       // 5
    scheduler_.run_due(time_.time_, [this](Behaviour* b, ScheduledMethod fn) {
      call(b, [fn](Behaviour* x) { (x->*fn)(); });
    });
  }
  {                                                                  // 6
    const size_t n = late_updaters_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = late_updaters_[i];
      if (runnable(b)) call(b, [](Behaviour* x) { x->late_update(); });
    }
  }
  // Comes before drawing, so objects destroyed in this frame's hooks are gone from the picture.
  end_of_frame();                                                    // 7
  // With draw set, this function leaves the GUI hooks alone, and the drawer has to see to them.
  if (draw) {                                                        // 8
    draw(*this);
  } else {
    run_gui_pass();
  }
  ++time_.frame_count_;
}

void Engine::run_gui_pass() {
  const size_t n = gui_users_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = gui_users_[i];
    if (runnable(b)) call(b, [](Behaviour* x) { x->on_gui(); });
  }
}

void Engine::application_focus(bool focused) {
  application_focused_ = focused;
  // Those present when the news came: a behaviour made by a hook answering it did not lose focus.
  std::vector<ObjectHandle> told;
  // Handles rather than pointers into the live list: a hook may make objects and so move that
  // list's storage, and a handle whose object has gone is skipped.
  told.reserve(objects_.size());
  for (GameObject* o : objects_) told.push_back(o->handle());
  for (const ObjectHandle h : told) {
    GameObject* o = get(h);
    if (!o || o->removed_) continue;
    for (size_t i = 0; i < o->behaviours_.size(); ++i) {
      Behaviour* b = o->behaviours_[i].get();
      if (!b->is_active_and_enabled()) continue;
      call(b, [focused](Behaviour* x) { x->on_application_focus(focused); });
    }
  }
}

void Engine::quit() {
  if (quit_requested_) return;
  // Set before the hooks, so one that calls quit() again returns at once. The frame in progress
  // still finishes; run_frames() and run_seconds() check the flag between frames.
  quit_requested_ = true;
  std::vector<ObjectHandle> told;
  told.reserve(objects_.size());
  for (GameObject* o : objects_) told.push_back(o->handle());
  for (const ObjectHandle h : told) {
    GameObject* o = get(h);
    if (!o || o->removed_) continue;
    for (size_t i = 0; i < o->behaviours_.size(); ++i) {
      Behaviour* b = o->behaviours_[i].get();
      if (!b->is_active_and_enabled()) continue;
      call(b, [](Behaviour* x) { x->on_application_quit(); });
    }
  }
}

void Engine::run_frames(int count, double real_delta) {
  for (int i = 0; i < count && !quit_requested_; ++i) frame(real_delta);
}

void Engine::run_seconds(double seconds, double real_delta) {
  // Measured in game time: at a time scale of 0.5 it takes twice as many frames, and an engine's
  // first frame adds nothing towards it.
  const double end = time_.time_ + seconds;
  while (time_.time_ + Scheduler::kEpsilon < end && !quit_requested_) frame(real_delta);
}

// ---------------------------------------------------------------------------------------------
// End of frame: removals and scene changes

void Engine::end_of_frame() {
  if (!delayed_destroy_.empty()) {
    const double now = time_.time_ + Scheduler::kEpsilon;
    for (size_t i = 0; i < delayed_destroy_.size();) {
      if (delayed_destroy_[i].first <= now) {
        if (GameObject* o = get(delayed_destroy_[i].second)) destroy(*o);
        // The last entry fills the gap and `i` stays put, so the entry moved here is checked too.
        delayed_destroy_[i] = delayed_destroy_.back();
        delayed_destroy_.pop_back();
      } else {
        ++i;
      }
    }
  }
  remove_pending();

  if (scene_load_ && !scene_load_->done) {
    // One job a frame spreads the loading out: with four jobs, progress goes 0.25, 0.5, 0.75, 1.
    if (load_jobs_done_ < load_jobs_.size()) {
      load_jobs_[load_jobs_done_++]();
    }
    scene_load_->progress = load_jobs_.empty() ? 1.0f
                                               : static_cast<float>(load_jobs_done_) / static_cast<float>(load_jobs_.size());
    // With allow_activation off, a finished load waits here, and the switch comes at the end of
    // the first frame that finds it on.
    if (load_jobs_done_ >= load_jobs_.size() && scene_load_->allow_activation) {
      scene_load_->progress = 1.0f;
      scene_load_->done = true;
      pending_scene_ = scene_load_->scene;
    }
  }
  if (!pending_scene_.empty()) {
    const SceneSpec* def = templates_->find_scene(pending_scene_);
    // Cleared before the switch, so a scene asked for by a hook during it is kept for the next
    // frame.
    pending_scene_.clear();
    if (def) switch_scene(*def);
  }
}

void Engine::collect_removals(GameObject& o, std::vector<GameObject*>& out) {
  // An object queued along with its parent is collected once, whichever of the two comes first.
  if (o.removed_) return;
  o.removed_ = true;
  out.push_back(&o);
  for (GameObject* c : o.children_) collect_removals(*c, out);
}

void Engine::remove_pending() {
  std::vector<GameObject*>& doomed = removal_buffer_;
  doomed.clear();
  // Destroy hooks may destroy more objects and behaviours, and may even make parts on an object
  // being removed: keep going until nothing is left pending. Nothing is freed before the end, so a
  // request that names a doomed behaviour finds it still there, marked destroyed.
  while (!pending_behaviour_destroy_.empty() || !pending_destroy_.empty()) {
    // Behaviours removed on their own: hooks now, memory with their object.
    while (!pending_behaviour_destroy_.empty()) {
      std::vector<Behaviour*> list;
      // Swapped out, because the hooks below may queue more behaviours while this list is being
      // walked.
      list.swap(pending_behaviour_destroy_);
      for (Behaviour* b : list) {
        if (b->destroyed_) continue;
        if (b->live_enabled_) {
          b->live_enabled_ = false;
          call(b, [](Behaviour* x) { x->on_disable(); });
        }
        b->destroyed_ = true;
        scheduler_.cancel(*b, -1);
        call(b, [](Behaviour* x) { x->on_destroy(); });
      }
    }

    for (size_t i = 0; i < pending_destroy_.size(); ++i) {
      GameObject* root = pending_destroy_[i];
      // Only what this root adds is visited. If its parent was handled earlier, nothing is added
      // and no hook runs twice.
      const size_t first = doomed.size();
      collect_removals(*root, doomed);
      for (size_t k = first; k < doomed.size(); ++k) {
        GameObject* o = doomed[k];
        for (size_t j = 0; j < o->behaviours_.size(); ++j) {
          Behaviour* b = o->behaviours_[j].get();
          // Removed on its own earlier, so it has already had its hooks.
          if (b->destroyed_ && !b->live_enabled_) continue;
          if (b->live_enabled_) {
            b->live_enabled_ = false;
            call(b, [](Behaviour* x) { x->on_disable(); });
          }
          const bool was_destroyed = b->destroyed_;
          b->destroyed_ = true;
          scheduler_.cancel(*b, -1);
          if (!was_destroyed) call(b, [](Behaviour* x) { x->on_destroy(); });
        }
      }
    }
    pending_destroy_.clear();
    for (size_t k = 0; k < doomed.size(); ++k) {
      for (GameObject* c : doomed[k]->children_) {
        if (!c->removed_) destroy(*c);  // a part made by a destroy hook
      }
    }
  }
  if (doomed.empty()) return;

  // Every hook has run: drop the doomed from the engine's lists, then free them.
  auto gone = [](Behaviour* b) { return b->destroyed_ && b->object_->removed_; };
  // A behaviour removed on its own stays in these lists until its object goes, because its memory
  // belongs to the object; the passes skip it by its destroyed_ flag.
  std::erase_if(updaters_, gone);
  std::erase_if(late_updaters_, gone);
  std::erase_if(fixed_updaters_, gone);
  std::erase_if(gui_users_, gone);
  std::erase_if(pending_start_, gone);
  for (auto& list : type_lists_) std::erase_if(list, gone);
  std::erase_if(objects_, [](GameObject* o) { return o->removed_; });
  // Must come before the freeing below, as the tag is read from the object.
  for (GameObject* o : doomed) std::erase(tag_lists_[o->tag_.id()], o);
  for (GameObject* o : doomed) {
    for (auto& c : o->colliders_) physics_->unregister_collider(*c);
    if (o->rigid_body_) physics_->unregister_body(*o->rigid_body_);
    // Only a parent that stays needs its child list mended.
    if (o->parent_ && !o->parent_->removed_) std::erase(o->parent_->children_, o);
  }
  // A loop of its own, because the one above reads parent_->removed_, and that parent may be
  // doomed as well and listed earlier.
  for (GameObject* o : doomed) {
    const uint32_t index = o->handle_.index;
    Slot& slot = slots_[index];
    slot.object.reset();
    // Makes old handles stale: one holding generation 2 no longer matches once the slot says 3.
    ++slot.generation;
    free_slots_.push_back(index);
  }
  doomed.clear();
}

void Engine::load_scene(std::string_view name) {
  // Checked here so that a wrong name fails at the call, not at the end of the frame. The switch
  // itself waits until then, and a later call replaces an earlier one.
  if (!templates_->find_scene(name)) throw std::out_of_range("unknown scene \"" + std::string(name) + "\"");
  pending_scene_ = std::string(name);
}

// The reference returned is good until the next call or the next scene switch, both of which drop
// the SceneLoad. Calling again abandons the jobs of an unfinished load.
SceneLoad& Engine::load_scene_async(std::string_view name) {
  const SceneSpec* def = templates_->find_scene(name);
  if (!def) throw std::out_of_range("unknown scene \"" + std::string(name) + "\"");
  scene_load_ = std::make_unique<SceneLoad>();
  scene_load_->scene = std::string(name);
  load_jobs_.clear();
  load_jobs_done_ = 0;
  for (const ScenePreparer& p : preparers_) p(*def, load_jobs_);
  return *scene_load_;
}

void Engine::switch_scene(const SceneSpec& scene) {
  // Removal of the old scene may schedule more removals (destroy hooks); drain them all.
  do {
    for (GameObject* o : objects_) {
      if (!o->parent_) destroy(*o);
    }
    remove_pending();
  } while (!objects_.empty());
  // Timed removals and spawn reports still waiting belong to the old scene, so they go with it.
  delayed_destroy_.clear();
  pending_spawns_.clear();
  scene_load_.reset();
  build_scene(scene);
}

namespace {
// Sets fields on the object's first behaviour of each type named, adding one where there is none.
// Both callers hold building_ above 0, so on_enable() sees the overridden values.
void apply_overrides(GameObject& o, const SceneObject& so) {
  InstanceContext ctx{&o};
  for (const auto& [type, fields] : so.overrides) {
    Behaviour* target = nullptr;
    for (const auto& b : o.behaviours()) {
      if (&b->type() == type) {
        target = b.get();
        break;
      }
    }
    if (!target) target = &o.add_component(*type);
    for (const FieldApply& apply : fields) apply(*target, ctx);
  }
}
}  // namespace

void Engine::build_scene(const SceneSpec& scene) {
  scene_name_ = scene.name;
  struct Builder {
    Engine& e;
    void make(const SceneObject& so, GameObject* parent) {
      GameObject* o;
      // The scene's own value comes first, then the template root's, then the origin.
      const vec3 position = so.position ? *so.position : so.templ ? so.templ->root.position : vec3(0.0f);
      const quat rotation = so.rotation ? *so.rotation : so.templ ? so.templ->root.rotation : quat(1, 0, 0, 0);
      if (so.templ) {
        ++e.building_;  // overrides land before anything is enabled
        o = &e.instantiate(*so.templ, position, rotation, parent);
        if (parent) {  // a child's placement in a scene file is relative to its parent
          // instantiate() placed it in world space. Under an unrotated, unscaled parent at x = 10,
          // a position of 2 must end up at 12, not at 2.
          o->set_local_position(position);
          o->set_local_rotation(rotation);
        }
        if (!so.name.empty()) o->set_name(so.name);
        apply_overrides(*o, so);
        --e.building_;
      } else {
        ++e.building_;
        o = &e.new_object(so.name, parent);
        o->set_local_position(position);
        o->set_local_rotation(rotation);
        apply_overrides(*o, so);
        --e.building_;
      }
      if (so.scale) o->set_local_scale(*so.scale);
      if (so.tag) o->set_tag(*so.tag);
      // Written straight to the field; refresh_subtree() on the root carries it down the tree.
      o->active_self_ = so.active;
      for (const SceneObject& c : so.children) make(c, o);
      // Only once the root has all its children, so its enable hooks find the tree complete.
      if (!parent) e.refresh_subtree(*o);
    }
  };
  Builder b{*this};
  // Roots are finished one by one, so an enable hook cannot count on roots listed later. Start
  // hooks wait for run_starts(), when the whole scene exists.
  for (const SceneObject& so : scene.objects) b.make(so, nullptr);
}

}  // namespace engine
