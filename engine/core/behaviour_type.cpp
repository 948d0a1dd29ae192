/*
 * Finds behaviour classes, their fields and their methods by name, with linear scans that return
 * the first match, or null or -1 when there is none. A type starts with the short class name from
 * pretty_name(); add_type() replaces it with the registered name, which find() compares.
 */
#include "engine/core/behaviour_type.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/core/lookups.h"

namespace engine {
namespace {
int g_type_count = 0;
}

int BehaviourType::allocate_index() { return g_type_count++; }
int BehaviourType::type_count() { return g_type_count; }

std::string BehaviourType::pretty_name(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : mangled;
  // __cxa_demangle allocates with malloc, so the result is freed here, after its text has been
  // copied; freeing null does nothing.
  std::free(d);
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

const FieldInfo* BehaviourType::field(std::string_view name) const {
  count_name_lookup();
  for (const auto& f : fields_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

int BehaviourType::method_index(std::string_view name) const {
  count_name_lookup();
  for (size_t i = 0; i < methods_.size(); ++i) {
    if (methods_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const BehaviourType* BehaviourRegistry::find(std::string_view name) const {
  for (const BehaviourType* t : types_) {
    if (t->name() == name) return t;
  }
  return nullptr;
}

void BehaviourRegistry::add_type(BehaviourType& type, std::string name) {
  for (const BehaviourType* t : types_) {
    // Must come before the name check below, which would reject this pair too.
    if (t == &type && t->name() == name) return;  // the same registration twice is harmless
    if (t->name() == name) throw std::logic_error("behaviour name \"" + name + "\" registered twice");
    if (t == &type) throw std::logic_error("behaviour class registered as \"" + t->name() + "\" and \"" + name + "\"");
  }
  if (!type.factory_) throw std::logic_error("behaviour \"" + name + "\" cannot be made from a template (no default constructor)");
  // The type and the list change only after every check has passed, so a throw leaves both as they
  // were.
  type.name_ = std::move(name);
  types_.push_back(&type);
}

}  // namespace engine
