#pragma once
// Object templates and scene layouts as loaded from content. The loader (template_library.cpp)
// reads `content/templates/*.toml` and `content/scenes/*.toml`; the engine instantiates from these.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour_type.h"
#include "engine/core/content_files.h"
#include "engine/core/math.h"
#include "engine/core/tag.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

class BehaviourRegistry;
class Log;

struct BehaviourSpec {
  const BehaviourType* type = nullptr;
  bool enabled = true;
  std::vector<FieldApply> fields;  // applied in file order
  // Which field each entry of `fields` sets, so a template built on a base replaces the base's
  // value instead of setting the field twice. May be shorter than `fields` (hand-built specs).
  std::vector<const FieldInfo*> field_infos;
};

struct ObjectSpec {
  std::string name;
  std::optional<Tag> tag;
  bool active = true;
  vec3 position{0.0f};
  quat rotation{1, 0, 0, 0};
  vec3 scale{1.0f};
  std::string model;
  int material = 0;
  bool renderer_enabled = true;
  vec4 rim{0.0f};
  std::vector<ColliderDesc> colliders;
  std::optional<RigidBodyDesc> body;
  std::vector<BehaviourSpec> behaviours;
  std::vector<ObjectSpec> parts;  // named children
};

struct Template {
  std::string name;
  std::string file;
  int line = 0;
  std::string base;  // the template this one was built on, if any
  ObjectSpec root;
};

// A reference to another template, checked when the content loads.
struct TemplateRef {
  const Template* ptr = nullptr;
  const Template* get() const { return ptr; }
  explicit operator bool() const { return ptr != nullptr; }
  const std::string& name() const;
};

// A named child part of the instance being built ("craft", "Wing1/Tip"); resolved per instance.
struct PartRef {
  GameObject* object = nullptr;  // null when the reference was left empty
};

struct SceneObject {
  const Template* templ = nullptr;  // null: an empty object
  std::string name;
  std::optional<Tag> tag;
  bool active = true;
  // Placement; what the scene file leaves out comes from the template's own root (or zero).
  std::optional<vec3> position;
  std::optional<quat> rotation;
  std::optional<vec3> scale;
  // Fields set on this instance only, applied after the template's own.
  std::vector<std::pair<const BehaviourType*, std::vector<FieldApply>>> overrides;
  std::vector<SceneObject> children;
};

struct SceneSpec {
  std::string name;
  std::string file;
  std::vector<SceneObject> objects;
};

class TemplateLibrary {
 public:
  TemplateLibrary();
  ~TemplateLibrary();
  TemplateLibrary(const TemplateLibrary&) = delete;
  TemplateLibrary& operator=(const TemplateLibrary&) = delete;

  // Reads the templates and scenes of the content folder `dir` (see content_files.h for which files:
  // the shared folders, then each zone's) and checks every cross-reference. Throws ContentError
  // naming file, line and column at the first fault.
  void load_content(const std::string& dir, const BehaviourRegistry& registry);
  // Template files read as one batch: a template may name a `base` defined in any file of the batch
  // or loaded before it, and a table with `extend = true` adds behaviours, parts and fields to a
  // template defined elsewhere. The whole batch loads, or nothing of it does.
  void load_templates(const std::vector<ContentFile>& files, const BehaviourRegistry& registry);
  // One file from text, for tests. `file` is the name errors report.
  void load_templates_text(std::string_view text, const std::string& file, const BehaviourRegistry& registry);
  void load_scene_text(std::string_view text, const std::string& file, const BehaviourRegistry& registry);
  // The names of one kind of asset ("sound", "model", ...), so references to them are checked when
  // templates resolve. Kinds never declared are not checked.
  void declare_assets(const std::string& kind, const std::vector<std::string>& names);
  // Checks references collected since the last call (missing templates). Throws ContentError.
  void resolve();

  const Template* find(std::string_view name) const;
  const Template& get(std::string_view name) const;  // throws std::out_of_range naming it
  const SceneSpec* find_scene(std::string_view name) const;
  std::vector<std::string> template_names() const;
  std::vector<std::string> scene_names() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

namespace engine {

// A template reference as written in a content file. The library keeps these at fixed addresses so
// loaded field values can point at them; resolve() fills in the target.
struct TemplateRefSlot {
  std::string name;
  const Template* target = nullptr;
};

namespace detail {
// Records the reference for resolve(); null for "" (no template).
const TemplateRefSlot* bind_template_ref(const toml::node& value, LoadContext& ctx);
// Fails unless the object being read has a part at `path` (or queues the check for resolve()).
void check_part_ref(const toml::node& value, const std::string& path, LoadContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<TemplateRef> {
  using Stored = const TemplateRefSlot*;
  static constexpr const char* type_name = "template name";
  static Stored parse(const toml::node& n, LoadContext& ctx) { return detail::bind_template_ref(n, ctx); }
  static void apply(TemplateRef& f, const Stored& s, const InstanceContext&) { f.ptr = s ? s->target : nullptr; }
};

template <>
struct FieldCodec<PartRef> {
  using Stored = std::string;  // path from the template root
  static constexpr const char* type_name = "part path";
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    if (!n.is_string()) wrong_type(ctx, n, type_name);
    std::string path = n.as_string()->get();
    if (!path.empty()) detail::check_part_ref(n, path, ctx);
    return path;
  }
  static void apply(PartRef& f, const Stored& s, const InstanceContext& inst) {
    f.object = s.empty() ? nullptr : inst.part(s);
  }
};

}  // namespace engine
