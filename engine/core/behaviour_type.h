#pragma once
// What the engine knows of a behaviour class: its name, how to make one, which hooks it overrides
// (so a behaviour without a frame hook costs nothing per frame), the fields a template may set and
// the methods that may be scheduled by name.
//
// A behaviour class describes itself with a static `describe`:
//
//   static void describe(Describe<Level1>& d) {
//     d.field("HP", &Level1::HP);
//     d.method("RealTime1S", &Level1::RealTime1S);
//   }
//
// and the game registers it under its name: `registry.add<Level1>("Level1")`.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

class Behaviour;
struct Contact;

enum HookBits : uint32_t {
  kHookStart = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookFixedUpdate = 1u << 3,
  kHookGui = 1u << 4,
  kHookContacts = 1u << 5,
};

using ScheduledMethod = void (Behaviour::*)();

struct MethodInfo {
  std::string name;
  ScheduledMethod method;
};

class BehaviourType {
 public:
  const std::string& name() const { return name_; }
  uint32_t hooks() const { return hooks_; }
  int index() const { return index_; }  // dense, for per-type lists
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<MethodInfo>& methods() const { return methods_; }
  const FieldInfo* field(std::string_view name) const;
  int method_index(std::string_view name) const;  // -1 when not exposed
  std::unique_ptr<Behaviour> create() const { return factory_(); }

  template <class T>
  static const BehaviourType& of();
  static int type_count();

 private:
  template <class T>
  friend class Describe;
  friend class BehaviourRegistry;
  BehaviourType() = default;
  std::string name_;
  uint32_t hooks_ = 0;
  int index_ = 0;
  std::unique_ptr<Behaviour> (*factory_)() = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  static int allocate_index();
  static std::string pretty_name(const char* mangled);
};

template <class T>
class Describe {
 public:
  explicit Describe(BehaviourType& type) : type_(type) {}
  template <class B, class F>
  Describe& field(std::string name, F B::*member) {
    static_assert(std::is_base_of_v<B, T>);
    type_.fields_.push_back(make_field_info<B, F>(std::move(name), member));
    return *this;
  }
  // A number field (or a vector or list of numbers) whose every value must lie in `range`.
  template <class B, class F>
  Describe& field(std::string name, F B::*member, NumberRange range) {
    static_assert(std::is_base_of_v<B, T>);
    static_assert(IsNumeric<F>::value, "only numbers have a range");
    type_.fields_.push_back(make_field_info<B, F>(std::move(name), member, range));
    return *this;
  }
  template <class B>
  Describe& method(std::string name, void (B::*m)()) {
    static_assert(std::is_base_of_v<B, T>);
    type_.methods_.push_back({std::move(name), static_cast<ScheduledMethod>(m)});
    return *this;
  }

 private:
  BehaviourType& type_;
};

namespace detail {
template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::describe(std::declval<Describe<T>&>()))>> : std::true_type {};
}  // namespace detail

}  // namespace engine

#include "engine/core/behaviour.h"

namespace engine {

template <class T>
const BehaviourType& BehaviourType::of() {
  static_assert(std::is_base_of_v<Behaviour, T>);
  static BehaviourType* type = [] {
    auto* t = new BehaviourType();  // lives for the program, like the class itself
    t->name_ = pretty_name(typeid(T).name());
    t->index_ = allocate_index();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      t->factory_ = [] { return std::unique_ptr<Behaviour>(new T()); };
    }
    uint32_t h = 0;
    if (!std::is_same_v<decltype(&T::start), void (Behaviour::*)()>) h |= kHookStart;
    if (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) h |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::late_update), void (Behaviour::*)()>) h |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::fixed_update), void (Behaviour::*)()>) h |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::on_gui), void (Behaviour::*)()>) h |= kHookGui;
    using ContactHook = void (Behaviour::*)(const Contact&);
    if (!std::is_same_v<decltype(&T::on_trigger_begin), ContactHook> ||
        !std::is_same_v<decltype(&T::on_trigger_end), ContactHook> ||
        !std::is_same_v<decltype(&T::on_collision_begin), ContactHook> ||
        !std::is_same_v<decltype(&T::on_collision_end), ContactHook>)
      h |= kHookContacts;
    t->hooks_ = h;
    if constexpr (detail::HasDescribe<T>::value) {
      Describe<T> d(*t);
      T::describe(d);
    }
    return t;
  }();
  return *type;
}

// Maps behaviour names in templates to classes. A duplicate or unknown name fails loudly.
class BehaviourRegistry {
 public:
  template <class T>
  void add(std::string name) {
    add_type(const_cast<BehaviourType&>(BehaviourType::of<T>()), std::move(name));
  }
  const BehaviourType* find(std::string_view name) const;
  const std::vector<const BehaviourType*>& types() const { return types_; }

 private:
  void add_type(BehaviourType& type, std::string name);
  std::vector<const BehaviourType*> types_;
};

}  // namespace engine
