/*
 * Turns TOML text into templates and scenes in two stages. Reading builds the specs and queues a
 * check for references whose target may not be loaded yet; resolve() then works through the
 * queues, fills in the targets and throws at the first one that is missing. A LoadContext goes
 * through the whole read and carries the current file, key, behaviour and part list, which the
 * field codecs use for checks and error messages. Template pointers stay null until resolve() has
 * run, so it has to follow the last load and come before anything is built from the content.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/core/asset_ref.h"
#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/core/game_object.h"
#include "engine/core/load_context.h"
#include "engine/core/lookups.h"
#include "engine/core/template.h"

namespace engine {

namespace fs = std::filesystem;

// Owns all that was loaded. `templates` holds the objects and `by_name` only points at them, so an
// entry must not outlive its template.
struct TemplateLibrary::Impl {
  struct Where {
    std::string file;
    int line = 0;
    int column = 0;
  };
  struct PendingRef {
    TemplateRefSlot* slot;
    Where where;
  };
  struct PendingSceneTemplate {
    SceneObject* object;
    std::string name;
    Where where;
  };
  struct PendingAsset {
    std::string kind;
    std::string name;
    Where where;
  };
  struct PendingPart {
    const SceneObject* object;
    std::string path;
    std::string key;  // the field that named it
    Where where;
  };

  std::vector<std::unique_ptr<Template>> templates;  // unique_ptr: specs point at templates
  std::map<std::string, const Template*, std::less<>> by_name;
  std::map<std::string, std::unique_ptr<SceneSpec>, std::less<>> scenes;
  std::deque<TemplateRefSlot> slots;  // deque: loaded field values point at slots

  // The four queues resolve() works through. It empties them only after every check has passed, so
  // each later call sees just what was loaded since.
  std::vector<PendingRef> pending_refs;
  std::vector<PendingSceneTemplate> pending_scene_templates;
  std::vector<PendingPart> pending_parts;
  std::vector<PendingAsset> pending_assets;
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> declared_assets;

  // A file either loads whole or leaves nothing behind, so a failed load cannot leave checks
  // pointing into objects that were thrown away.
  struct Mark {
    size_t refs, scene_templates, parts, assets;
  };
  // Queues only grow while a file is read, so their lengths now are enough to find what a failed
  // load added.
  Mark mark() const {
    return {pending_refs.size(), pending_scene_templates.size(), pending_parts.size(), pending_assets.size()};
  }
  // Slots are not cut back: those of a failed load stay in the deque, but with their pending_refs
  // entry gone nothing resolves them.
  void rollback(const Mark& m) {
    pending_assets.resize(m.assets);
    pending_refs.resize(m.refs);
    pending_scene_templates.resize(m.scene_templates);
    pending_parts.resize(m.parts);
  }
};

namespace {

using Impl = TemplateLibrary::Impl;

Impl::Where where_of(const LoadContext& ctx, const toml::source_region& r) {
  return {ctx.file, static_cast<int>(r.begin.line), static_cast<int>(r.begin.column)};
}

// Reports where the region begins. Callers pass the key's region when the key is unknown or
// misplaced, and the value's when the value is at fault.
[[noreturn]] void fail_at(const LoadContext& ctx, const toml::source_region& r, const std::string& what) {
  throw ContentError(ctx.file, static_cast<int>(r.begin.line), static_cast<int>(r.begin.column), what);
}


std::string kind_of(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::string: return "string";
    case toml::node_type::integer: return "integer";
    case toml::node_type::floating_point: return "float";
    case toml::node_type::boolean: return "boolean";
    case toml::node_type::table: return "table";
    case toml::node_type::date: return "date";
    case toml::node_type::time: return "time";
    case toml::node_type::date_time: return "date-time";
    case toml::node_type::array: {
      // The length is given because it is often what is wrong: `body = [1, 2]` is reported as
      // "body: expected table, got array of 2".
      const size_t n_items = n.as_array()->size();
      return n_items == 0 ? "empty array" : "array of " + std::to_string(n_items);
    }
    default: return "nothing";
  }
}

// toml++ keeps table keys sorted; content order matters (behaviours run, and fields apply, in the
// order they were written), so walk entries by their position in the file.
struct Entry {
  const toml::key* key;
  const toml::node* node;
  std::string_view name() const { return key->str(); }
};

// The entries point into `t`, which must outlive the result.
std::vector<Entry> in_file_order(const toml::table& t) {
  std::vector<Entry> out;
  out.reserve(t.size());
  for (const auto& [k, v] : t) out.push_back({&k, &v});
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    const auto& pa = a.key->source().begin;
    const auto& pb = b.key->source().begin;
    // The column decides within a line, so the keys of an inline table such as { b = 1, a = 2 }
    // come out as b, a.
    return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
  });
  return out;
}

// Reads a value under `key`, so a type fault names the key it belongs to.
template <class T>
typename FieldCodec<T>::Stored read(const toml::node& n, std::string_view key, LoadContext& ctx) {
  ctx.key = key;
  auto v = FieldCodec<T>::parse(n, ctx);
  ctx.key.clear();
  return v;
}

float read_positive(const toml::node& n, std::string_view key, LoadContext& ctx, const char* what) {
  const float v = read<float>(n, key, ctx);
  // Written as !(v > 0) rather than v <= 0 so that a NaN, for which both comparisons are false, is
  // refused too.
  if (!(v > 0.0f)) fail_at(ctx, n.source(), std::string(what) + " must be positive");
  return v;
}

// For faults found outside read(), where no key is set yet. The key need not be cleared
// afterwards, since this does not return.
[[noreturn]] void wrong_type_at(LoadContext& ctx, const toml::node& n, std::string_view key, const char* expected) {
  ctx.key = key;
  wrong_type(ctx, n, expected);
}

const toml::table& table_at(LoadContext& ctx, const toml::node& n, std::string_view key) {
  if (!n.is_table()) wrong_type_at(ctx, n, key, "table");
  return *n.as_table();
}

// Convex, counter-clockwise, no repeated or collinear points: what the physics shapes accept.
// Clockwise input is turned round rather than refused; the order is an accident of the editor.
bool make_convex_ccw(std::vector<vec2>& pts) {
  const size_t n = pts.size();
  float sign = 0.0f;
  // The sum of the signed turns at the corners. A square turns four times by pi/2, 2 pi in all; a
  // five-pointed star drawn in one stroke turns five times by 4/5 pi, 4 pi in all, with every
  // cross product of one sign. The limit of 3 pi below lies between the two.
  float turning = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const vec2 e1 = pts[(i + 1) % n] - pts[i];
    const vec2 e2 = pts[(i + 2) % n] - pts[(i + 1) % n];
    const float cross = e1.x * e2.y - e1.y * e2.x;
    // The cross product is measured against the edge lengths, so the test is on the sine of the
    // angle and does not depend on the polygon's size. A repeated point gives an edge of length 0,
    // and 0 <= 0 refuses it as well.
    if (std::abs(cross) <= 1e-6f * glm::length(e1) * glm::length(e2)) return false;
    const float s = cross > 0.0f ? 1.0f : -1.0f;
    if (sign == 0.0f) sign = s;
    // A turn against the first one means a dent in the outline.
    if (s != sign) return false;
    turning += std::atan2(cross, glm::dot(e1, e2));
  }
  // Every turn the same way can still wind twice round (a star); a convex outline turns once.
  if (std::abs(turning) > 3.0f * kPi) return false;
  // The points are changed only here, once the outline has passed, so a refused polygon is left as
  // it was.
  if (sign < 0.0f) std::reverse(pts.begin(), pts.end());
  return true;
}

ColliderDesc read_collider(const toml::table& t, LoadContext& ctx) {
  ColliderDesc d;
  // The shape key seen so far. It serves the message about a second shape and, if still null at
  // the end, shows that none was given.
  const toml::key* shape_key = nullptr;
  for (const Entry& e : in_file_order(t)) {
    const std::string_view k = e.name();
    const bool is_shape = k == "circle" || k == "box" || k == "polygon";
    if (is_shape) {
      if (shape_key) fail_at(ctx, e.key->source(), "collider has two shapes (" + std::string(shape_key->str()) + " and " + std::string(k) + ")");
      shape_key = e.key;
    }
    if (k == "circle") {
      d.shape = ShapeKind::circle;
      d.radius = read_positive(*e.node, k, ctx, "circle radius");
    } else if (k == "box") {
      d.shape = ShapeKind::box;
      d.size = read<vec2>(*e.node, k, ctx);
      if (!(d.size.x > 0.0f && d.size.y > 0.0f)) fail_at(ctx, e.node->source(), "box size must be positive");
    } else if (k == "polygon") {
      d.shape = ShapeKind::polygon;
      const toml::array* a = e.node->as_array();
      if (!a) wrong_type_at(ctx, *e.node, k, "array of [x, y] points");
      // Checked before the points are read, so make_convex_ccw() gets at least one whole triangle.
      if (a->size() < 3 || a->size() > 8)
        fail_at(ctx, e.node->source(), "polygon needs 3 to 8 points, got " + std::to_string(a->size()));
      for (const toml::node& p : *a) d.points.push_back(read<vec2>(p, k, ctx));
      if (!make_convex_ccw(d.points)) fail_at(ctx, e.node->source(), "polygon is not convex");
    } else if (k == "offset") {
      d.offset = read<vec2>(*e.node, k, ctx);
    } else if (k == "angle") {
      d.angle = read<float>(*e.node, k, ctx);
    } else if (k == "trigger") {
      d.trigger = read<bool>(*e.node, k, ctx);
    } else {
      // An unknown key is an error rather than ignored, so a misspelt one cannot pass as a
      // default.
      fail_at(ctx, e.key->source(), "unknown collider key " + in_quotes(k));
    }
  }
  if (!shape_key) fail_at(ctx, t.source(), "collider needs a shape: circle, box or polygon");
  return d;
}

// Returns a new list, and the caller assigns it whole: a template that writes `colliders` replaces
// its base's colliders instead of adding to them.
std::vector<ColliderDesc> read_colliders(const toml::node& n, LoadContext& ctx) {
  const toml::array* a = n.as_array();
  if (!a) wrong_type_at(ctx, n, "colliders", "array of tables");
  std::vector<ColliderDesc> out;
  for (const toml::node& c : *a) out.push_back(read_collider(table_at(ctx, c, "colliders"), ctx));
  return out;
}

// Starts from `d`, the body the object already has, and changes only the keys written. On a base
// with mass 5, `body = { drag = 1.0 }` keeps the mass of 5 and sets the drag.
RigidBodyDesc read_body(const toml::node& n, RigidBodyDesc d, LoadContext& ctx) {
  for (const Entry& e : in_file_order(table_at(ctx, n, "body"))) {
    const std::string_view k = e.name();
    if (k == "mass") d.mass = read_positive(*e.node, k, ctx, "mass");
    else if (k == "drag") d.drag = read<float>(*e.node, k, ctx);
    else if (k == "angular_drag") d.angular_drag = read<float>(*e.node, k, ctx);
    else if (k == "gravity") d.use_gravity = read<bool>(*e.node, k, ctx);
    else if (k == "kinematic") d.is_kinematic = read<bool>(*e.node, k, ctx);
    else if (k == "velocity") d.velocity = read<vec3>(*e.node, k, ctx);
    else if (k == "angular_velocity") d.angular_velocity = read<vec3>(*e.node, k, ctx);
    else fail_at(ctx, e.key->source(), "unknown body key " + in_quotes(k));
  }
  return d;
}

vec3 read_scale(const toml::node& n, LoadContext& ctx) {
  // One number scales all three axes: 2 becomes (2, 2, 2). The type is looked at before the codec
  // runs so that the error can name both accepted forms.
  if (n.is_number()) return vec3(read<float>(n, "scale", ctx));
  if (!n.is_array()) wrong_type_at(ctx, n, "scale", "number or array of 3 numbers");
  return read<vec3>(n, "scale", ctx);
}

// What one behaviour table says, before it is merged into an object. `enabled` is optional so that
// leaving it out can be told from writing false, and its key is kept so a scene can point at it
// when refusing it.
struct BehaviourTable {
  const BehaviourType* type = nullptr;
  std::optional<bool> enabled;
  const toml::key* enabled_key = nullptr;
  std::vector<FieldApply> fields;
  std::vector<const FieldInfo*> infos;  // beside `fields`
};

// A key that is not one of the object's own: it must be a table naming a registered behaviour.
BehaviourTable read_behaviour(const Entry& e, const BehaviourRegistry& registry, LoadContext& ctx) {
  BehaviourTable b;
  b.type = registry.find(e.name());
  // The order of these checks picks the message. With Spinner registered, `Spinner = 3` is a wrong
  // type, `Spiner = 3` an unknown key and `Spiner = {}` an unknown behaviour.
  if (!e.node->is_table()) {
    if (!b.type) fail_at(ctx, e.key->source(), "unknown key " + in_quotes(e.name()));
    wrong_type_at(ctx, *e.node, e.name(), "table");
  }
  if (!b.type) fail_at(ctx, e.key->source(), "unknown behaviour " + in_quotes(e.name()));
  for (const Entry& f : in_file_order(*e.node->as_table())) {
    // Taken before the field lookup, so a field called "enabled" in a behaviour type could not be
    // set from content.
    if (f.name() == "enabled") {
      b.enabled = read<bool>(*f.node, "enabled", ctx);
      b.enabled_key = f.key;
      continue;
    }
    const FieldInfo* info = b.type->field(f.name());
    if (!info) fail_at(ctx, f.key->source(), b.type->name() + " has no field " + in_quotes(f.name()));
    // bind() gets its surroundings through the context: key and behaviour must be set before the
    // call, and are cleared after it so they do not turn up in a later message.
    ctx.key = f.name();
    ctx.behaviour = b.type;
    b.fields.push_back(info->bind(*f.node, ctx));
    b.infos.push_back(info);
    ctx.behaviour = nullptr;
    ctx.key.clear();
  }
  return b;
}

// Reads a template table onto an ObjectSpec, going down through its parts. The context must
// already name the file, and its part_paths the parts that behaviours may refer to.
struct Reader {
  const BehaviourRegistry& registry;
  LoadContext& ctx;

  // Sets only what the table writes and leaves the rest of `def` alone. That is why the same code
  // reads a new object, one copied from a base, and an extension.
  void object(const toml::table& t, ObjectSpec& def) {
    for (const Entry& e : in_file_order(t)) {
      const std::string_view k = e.name();
      const toml::node& v = *e.node;
      if (k == "tag") def.tag = Tag::of(read<std::string>(v, k, ctx));
      else if (k == "model") {
        def.model = read<std::string>(v, k, ctx);
        // An empty name means no model, so there is nothing to check.
        if (!def.model.empty()) detail::note_asset_ref("model", def.model, v, ctx);
      }
      else if (k == "material") def.material = read<int>(v, k, ctx);
      else if (k == "renderer") def.renderer_enabled = read<bool>(v, k, ctx);
      else if (k == "rim") def.rim = read<vec4>(v, k, ctx);
      else if (k == "active") def.active = read<bool>(v, k, ctx);
      else if (k == "position") def.position = read<vec3>(v, k, ctx);
      else if (k == "rotation") def.rotation = euler(read<vec3>(v, k, ctx));
      else if (k == "scale") def.scale = read_scale(v, ctx);
      else if (k == "colliders") def.colliders = read_colliders(v, ctx);
      else if (k == "body") def.body = read_body(v, def.body.value_or(RigidBodyDesc{}), ctx);
      else if (k == "parts") parts(v, def);
      else if (top && (k == "base" || k == "extend")) continue;  // read by the library
      else behaviour(read_behaviour(e, registry, ctx), def);
    }
  }

  // Reading onto an object that already has the behaviour (from a base template, or the template an
  // extension adds to) sets only the fields written here: each replaces the base's value in place,
  // so it applies once, and new ones follow in file order.
  static void behaviour(BehaviourTable b, ObjectSpec& def) {
    // An object holds one behaviour of a type at most when read from content, so the type alone
    // finds the entry to merge into.
    auto it = std::find_if(def.behaviours.begin(), def.behaviours.end(),
                           [&](const BehaviourSpec& s) { return s.type == b.type; });
    if (it == def.behaviours.end()) {
      def.behaviours.push_back({b.type, b.enabled.value_or(true), std::move(b.fields), std::move(b.infos)});
      return;
    }
    // Without a written `enabled` the behaviour keeps the base's setting.
    if (b.enabled) it->enabled = *b.enabled;
    for (size_t i = 0; i < b.fields.size(); ++i) {
      // With base fields [speed, size] and a table writing size and colour, size is replaced at
      // index 1 and colour is added at index 2, so the base's order of application stays.
      auto same = std::find(it->field_infos.begin(), it->field_infos.end(), b.infos[i]);
      if (same != it->field_infos.end()) {
        it->fields[static_cast<size_t>(same - it->field_infos.begin())] = std::move(b.fields[i]);
      } else {
        // Hand-built specs may carry fields without their infos: keep the two lists in step.
        it->field_infos.resize(it->fields.size(), nullptr);
        it->fields.push_back(std::move(b.fields[i]));
        it->field_infos.push_back(b.infos[i]);
      }
    }
  }

  void parts(const toml::node& v, ObjectSpec& def) {
    // Parts nest, so the flag is saved and put back rather than set to true: after a part inside a
    // part, the reader is still below the template's own table. Inside a part, `base` and `extend`
    // are read as behaviour names.
    const bool was_top = top;
    top = false;
    for (const Entry& p : in_file_order(table_at(ctx, v, "parts"))) {
      // A '/' separates the steps of a part path, so a name containing one could not be reached.
      if (p.name().empty() || p.name().find('/') != std::string_view::npos)
        fail_at(ctx, p.key->source(), "part name " + in_quotes(p.name()) + " must be non-empty and without '/'");
      auto it = std::find_if(def.parts.begin(), def.parts.end(), [&](const ObjectSpec& s) { return s.name == p.name(); });
      if (it != def.parts.end()) {
        // The nested read may add to it->parts but not to def.parts, so `it` stays valid
        // throughout.
        object(table_at(ctx, *p.node, p.name()), *it);  // a base's part, changed where written
        continue;
      }
      ObjectSpec part;
      part.name = p.name();
      object(table_at(ctx, *p.node, p.name()), part);
      def.parts.push_back(std::move(part));
    }
    top = was_top;
  }

  bool top = true;  // reading a template's own table, where `base` and `extend` belong
};

// Lists the parts already in a spec as paths from its root, each parent before its children:
// "Wing1", then "Wing1/Tip".
void collect_spec_paths(const ObjectSpec& def, const std::string& prefix, std::vector<std::string>& out) {
  for (const ObjectSpec& p : def.parts) {
    out.push_back(prefix + p.name);
    collect_spec_paths(p, prefix + p.name + "/", out);
  }
}

// The parts a template declares, found before its behaviours are read so a behaviour may name a
// part written further down the file.
void collect_part_paths(const toml::table& t, const std::string& prefix, std::vector<std::string>& out) {
  const toml::table* parts = t["parts"].as_table();
  // Values of the wrong type are passed over here and below without a fault, because
  // Reader::parts() meets the same nodes later and reports them with their position.
  if (!parts) return;
  for (const auto& [k, v] : *parts) {
    const toml::table* part = v.as_table();
    if (!part) continue;
    std::string path = prefix + std::string(k.str());
    out.push_back(path);
    collect_part_paths(*part, path + "/", out);
  }
}

bool spec_has_part(const ObjectSpec& def, std::string_view path) {
  // For "Wing1/Tip" the head is "Wing1" and the search goes on in that part with "Tip". Without a
  // slash, find() gives npos and the head is the whole path.
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const ObjectSpec& p : def.parts) {
    if (p.name != head) continue;
    if (slash == std::string_view::npos || spec_has_part(p, path.substr(slash + 1))) return true;
  }
  return false;
}

// Same-file duplicates are caught by the TOML parser itself, whose message names only the second
// header. Find the first so the author sees both places.
std::string header_on_line(std::string_view text, size_t line) {
  // Walks to the start of the 1-based `line`; a line past the end of the text yields an empty
  // name.
  size_t at = 0;
  for (size_t i = 1; i < line && at != std::string_view::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string_view::npos) ++at;
  }
  if (at == std::string_view::npos) return {};
  // On the last line find() gives npos, and npos - at is still longer than what remains, so
  // substr() stops at the end of the text.
  std::string_view l = text.substr(at, text.find('\n', at) - at);
  const size_t open = l.find_first_not_of(" \t");
  if (open == std::string_view::npos || l[open] != '[' || l.substr(open, 2) == "[[") return {};
  const size_t close = l.find(']', open);
  if (close == std::string_view::npos) return {};
  std::string name;
  for (char c : l.substr(open + 1, close - open - 1)) {
    // Blanks are dropped so that [ craft . body ] and [craft.body] count as the same header.
    if (c != ' ' && c != '\t') name += c;
  }
  return name;
}

std::string parse_error_message(std::string_view text, const std::string& file, const toml::parse_error& err) {
  std::string msg(err.description());
  // Recognised by toml++'s own wording. If the text does not match, the parser's message is passed
  // on unchanged.
  if (msg.find("cannot redefine existing table") == std::string::npos) return msg;
  const size_t line = err.source().begin.line;
  const std::string header = header_on_line(text, line);
  if (header.empty()) return msg;
  for (size_t l = 1; l < line; ++l) {
    if (header_on_line(text, l) != header) continue;
    const bool top = header.find('.') == std::string::npos;
    return (top ? "template " + in_quotes(header) : "table [" + header + "]") + " already defined at " + file + ":" +
           std::to_string(l);
  }
  return msg;
}

toml::table parse_toml(std::string_view text, const std::string& file) {
  // Turns the parser's exception into a ContentError, so syntax faults and content faults reach
  // the caller as one type, with file, line and column.
  try {
    return toml::parse(text, std::string_view{file});
  } catch (const toml::parse_error& err) {
    throw ContentError(file, static_cast<int>(err.source().begin.line), static_cast<int>(err.source().begin.column),
                       parse_error_message(text, file, err));
  }
}

}  // namespace

// --- codec hooks ---------------------------------------------------------------------------------

[[noreturn]] void content_fail(const LoadContext& ctx, const toml::node& node, const std::string& what) {
  // The key is put in front only when one is set, which read(), wrong_type_at() and
  // read_behaviour() see to.
  fail_at(ctx, node.source(), ctx.key.empty() ? what : ctx.key + ": " + what);
}

[[noreturn]] void wrong_type(const LoadContext& ctx, const toml::node& node, const char* expected) {
  content_fail(ctx, node, "expected " + std::string(expected) + ", got " + kind_of(node));
}

GameObject* InstanceContext::part(std::string_view path) const { return root ? root->find_child(path) : nullptr; }

const std::string& TemplateRef::name() const {
  // A static, because the function returns a reference and a null TemplateRef has no string of its
  // own to refer to.
  static const std::string none;
  return ptr ? ptr->name : none;
}

namespace detail {

const TemplateRefSlot* bind_template_ref(const toml::node& value, LoadContext& ctx) {
  if (!value.is_string()) wrong_type(ctx, value, FieldCodec<TemplateRef>::type_name);
  const std::string& name = value.as_string()->get();
  // An empty name is a valid way to say "no template": it gets no slot and no check.
  if (name.empty()) return nullptr;
  // A logic_error, not a ContentError: the calling code set up the context without a library, and
  // no edit to the content would help.
  if (!ctx.library) throw std::logic_error("template reference read without a library");
  // Each mention gets its own slot. The returned pointer goes into the loaded field value at once,
  // while the slot's target stays null until resolve().
  TemplateRefSlot& slot = ctx.library->slots.emplace_back(TemplateRefSlot{name, nullptr});
  ctx.library->pending_refs.push_back({&slot, where_of(ctx, value.source())});
  return &slot;
}

void note_asset_ref(const char* kind, const std::string& name, const toml::node& value, LoadContext& ctx) {
  // Without a library there is no queue to hold the name, so it goes unchecked.
  if (!ctx.library) return;
  ctx.library->pending_assets.push_back({kind, name, where_of(ctx, value.source())});
}

void check_part_ref(const toml::node& value, const std::string& path, LoadContext& ctx) {
  // A scene object's template is known only by name at this point, so its parts cannot be looked
  // up yet. The key is copied into the queue because the context clears it after this field.
  if (ctx.scene_object) {
    if (!ctx.library) throw std::logic_error("part reference read without a library");
    ctx.library->pending_parts.push_back({ctx.scene_object, path, ctx.key, where_of(ctx, value.source())});
    return;
  }
  // Inside a template the list of parts is complete before any behaviour is read, so the path is
  // checked at once. Without a list the path is accepted as it is.
  if (!ctx.part_paths) return;
  if (std::find(ctx.part_paths->begin(), ctx.part_paths->end(), path) == ctx.part_paths->end())
    content_fail(ctx, value, "unknown part " + in_quotes(path));
}

}  // namespace detail

// --- library -------------------------------------------------------------------------------------

TemplateLibrary::TemplateLibrary() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
TemplateLibrary::~TemplateLibrary() = default;

void TemplateLibrary::load_templates_text(std::string_view text, const std::string& file,
                                          const BehaviourRegistry& registry) {
  // A batch of one file: a base or an extended template must be in this text or loaded earlier.
  load_templates({ContentFile{file, std::string(text)}}, registry);
}

namespace {

// A template table waiting to be read: its own definition, or an extension of one defined elsewhere.
struct Written {
  // These pointers lead into the parsed documents and the caller's file list, so a Written is good
  // only during the load_templates() call that made it.
  const toml::key* key;
  const toml::table* table;
  const std::string* file;
  std::string base;
  const toml::node* base_node = nullptr;
};

}  // namespace

void TemplateLibrary::load_templates(const std::vector<ContentFile>& files, const BehaviourRegistry& registry) {
  // Every file is parsed first, so a base or an extended template may stand in any file of the batch.
  std::vector<toml::table> docs;
  // The documents are all in place before the first Written points into one, and they live until
  // the function ends.
  docs.reserve(files.size());
  for (const ContentFile& f : files) docs.push_back(parse_toml(f.text, f.name));

  LoadContext ctx;
  ctx.library = impl_.get();
  // The first pass only sorts the tables into definitions and extensions and builds nothing, so a
  // base may be written after the templates that use it.
  std::map<std::string, Written, std::less<>> defined;            // in this batch
  std::map<std::string, std::vector<Written>, std::less<>> extensions;
  std::vector<std::string> order;                                 // definitions in file order
  const auto text_of = [&](const toml::node& n, std::string_view key, const std::string& file) {
    ctx.file = file;
    if (!n.is_string()) wrong_type_at(ctx, n, key, "template name");
    return n.as_string()->get();
  };
  for (size_t i = 0; i < files.size(); ++i) {
    ctx.file = files[i].name;
    for (const Entry& e : in_file_order(docs[i])) {
      if (!e.node->is_table()) wrong_type_at(ctx, *e.node, e.name(), "template table");
      const toml::table& table = *e.node->as_table();
      Written w{e.key, &table, &files[i].name, {}, nullptr};
      bool extend = false;
      if (const toml::node* x = table.get("extend")) extend = read<bool>(*x, "extend", ctx);
      if (const toml::node* b = table.get("base")) {
        if (extend) fail_at(ctx, b->source(), "an extension adds to its template and cannot name a base");
        w.base = text_of(*b, "base", files[i].name);
        w.base_node = b;
        if (w.base.empty()) fail_at(ctx, b->source(), "base: empty template name");
      }
      const std::string name(e.name());
      if (extend) {
        // Several extensions of one template are allowed and are applied in the order of the
        // files, then of their place in the file.
        extensions[name].push_back(w);
        continue;
      }
      const auto found = impl_->by_name.find(name);
      // A name must be new both to the library and to this batch, and the message points at
      // whichever definition came first.
      const Template* earlier = found == impl_->by_name.end() ? nullptr : found->second;
      const Written* here = nullptr;
      if (auto it = defined.find(name); it != defined.end()) here = &it->second;
      if (earlier || here)
        fail_at(ctx, e.key->source(),
                "template " + in_quotes(name) + " already defined at " + (earlier ? earlier->file : *here->file) + ":" +
                    std::to_string(earlier ? earlier->line : static_cast<int>(here->key->source().begin.line)));
      defined.emplace(name, w);
      order.push_back(name);
    }
  }

  Reader reader{registry, ctx};
  // Taken before the first template is built, so it covers all the checks this batch will queue.
  const Impl::Mark mark = impl_->mark();
  std::vector<std::unique_ptr<Template>> loaded;
  std::map<std::string, Template*, std::less<>> built;  // this batch's, by name
  std::vector<std::string> building;                    // the chain of bases being built
  const auto read_onto = [&](const Written& w, ObjectSpec& root) {
    // Set for each read, because building a base in between may have left the context on another
    // file.
    ctx.file = *w.file;
    std::vector<std::string> paths;
    collect_spec_paths(root, "", paths);  // a base's parts may be named too
    // Extensions are read after the template's own table, so that table cannot name a part which
    // only an extension adds.
    collect_part_paths(*w.table, "", paths);
    ctx.part_paths = &paths;
    reader.top = true;
    reader.object(*w.table, root);
    // `paths` ends with this call, so the context must not keep pointing at it.
    ctx.part_paths = nullptr;
  };
  // Builds a template after its base, going down the chain of bases by recursion. Finished ones
  // are kept in `built`, so a base shared by several templates is built once, and the loop over
  // `order` may meet a name that is already done.
  std::function<Template*(const std::string&)> build = [&](const std::string& name) -> Template* {
    if (auto it = built.find(name); it != built.end()) return it->second;
    const Written& w = defined.at(name);
    auto t = std::make_unique<Template>();
    t->name = name;
    t->file = *w.file;
    t->line = static_cast<int>(w.key->source().begin.line);
    t->base = w.base;
    if (!w.base.empty()) {
      ctx.file = *w.file;
      // `building` holds the templates waiting for their base. If A is built on B and B on A, it
      // holds A while B is read; B's base is found there and the message reads A -> B -> A. A
      // template naming itself is tested separately, as it is not in the list yet.
      if (std::find(building.begin(), building.end(), w.base) != building.end() || w.base == name) {
        std::string chain;
        // Starts at the repeated name, so templates that merely lead into the loop are left out of
        // the message.
        for (auto it = std::find(building.begin(), building.end(), w.base); it != building.end(); ++it)
          chain += in_quotes(*it) + " -> ";
        fail_at(ctx, w.base_node->source(), "templates built on each other in a loop: " + chain + in_quotes(name) +
                                                " -> " + in_quotes(w.base));
      }
      const Template* base = nullptr;
      // A base in this batch is built first, whatever its place in the files; otherwise one from
      // an earlier load is used.
      if (defined.contains(w.base)) {
        building.push_back(name);
        base = build(w.base);
        building.pop_back();
      } else if (auto it = impl_->by_name.find(w.base); it != impl_->by_name.end()) {
        base = it->second;
      }
      if (!base) fail_at(ctx, w.base_node->source(), "unknown base template " + in_quotes(w.base));
      // A copy by value, parts and behaviours included, so what is read onto this template leaves
      // its base unchanged.
      t->root = base->root;
    }
    // Comes after the copy, which brought the base's name with it.
    t->root.name = name;
    read_onto(w, t->root);
    // Extensions complete a template before anything is built on it.
    if (auto ext = extensions.find(name); ext != extensions.end()) {
      for (const Written& x : ext->second) read_onto(x, t->root);
      // Removed once applied, so the loop after the builds sees only extensions whose template is
      // not in this batch.
      extensions.erase(ext);
    }
    // Taken before the move. The Template stays at its address when its unique_ptr changes hands,
    // so the pointers in `built` hold.
    Template* out = t.get();
    built.emplace(name, out);
    loaded.push_back(std::move(t));
    return out;
  };
  try {
    for (const std::string& name : order) build(name);
    // What is left extends templates loaded before this batch, or nothing at all.
    for (const auto& [name, list] : extensions) {
      auto it = impl_->by_name.find(name);
      if (it == impl_->by_name.end()) {
        ctx.file = *list.front().file;
        fail_at(ctx, list.front().key->source(), "extend: no template " + in_quotes(name) + " to add to");
      }
      Template& target = const_cast<Template&>(*it->second);
      for (const Written& x : list) read_onto(x, target.root);
    }
  } catch (...) {
    impl_->rollback(mark);
    throw;
  }
  // Registered in file order, as a file at a time always was.
  for (auto& t : loaded) impl_->by_name.emplace(t->name, t.get());
  // Has to follow the registration above, since moving leaves `t` null.
  for (auto& t : loaded) impl_->templates.push_back(std::move(t));
}

namespace {

// Reads a scene's object tables and their children. Templates are only noted by name here;
// resolve() connects them once everything is loaded.
struct SceneReader {
  Impl& impl;
  const BehaviourRegistry& registry;
  LoadContext& ctx;

  void objects(const toml::node& n, std::string_view key, std::vector<SceneObject>& out) {
    const toml::array* a = n.as_array();
    if (!a || !a->is_array_of_tables()) wrong_type_at(ctx, n, key, "array of tables");
    // Sized before filling: checks queued for resolve() keep pointers to these objects.
    out.resize(a->size());
    for (size_t i = 0; i < a->size(); ++i) object(*a->get(i)->as_table(), out[i]);
  }

  void object(const toml::table& t, SceneObject& so) {
    // Handled before the loop, so the template's name serves as the default and a written `name`
    // replaces it wherever it stands in the table.
    if (const toml::node* tn = t.get("template")) {
      std::string name = read<std::string>(*tn, "template", ctx);
      if (!name.empty()) {
        so.name = name;
        // Queues the object's address, so the vector holding it must not grow from here until
        // resolve() has run.
        impl.pending_scene_templates.push_back({&so, std::move(name), where_of(ctx, tn->source())});
      }
    }
    for (const Entry& e : in_file_order(t)) {
      const std::string_view k = e.name();
      const toml::node& v = *e.node;
      if (k == "template") continue;
      if (k == "name") so.name = read<std::string>(v, k, ctx);
      else if (k == "tag") so.tag = Tag::of(read<std::string>(v, k, ctx));
      else if (k == "active") so.active = read<bool>(v, k, ctx);
      else if (k == "position") so.position = read<vec3>(v, k, ctx);
      else if (k == "rotation") so.rotation = euler(read<vec3>(v, k, ctx));
      else if (k == "scale") so.scale = read_scale(v, ctx);
      else if (k == "children") objects(v, k, so.children);
      else {
        // Tells check_part_ref() to queue part paths with this object instead of checking them
        // now. Set only around this one read, so each path is tied to the object that wrote it.
        ctx.scene_object = &so;
        BehaviourTable b = read_behaviour(e, registry, ctx);
        ctx.scene_object = nullptr;
        // An instance's behaviours are already made when its overrides land; whether one starts
        // enabled belongs to the template.
        if (b.enabled_key)
          fail_at(ctx, b.enabled_key->source(), "enabled can only be set in a template, not on a scene object");
        so.overrides.emplace_back(b.type, std::move(b.fields));
      }
    }
  }
};

bool scene_object_has_part(const SceneObject& so, std::string_view path) {
  // An object without a template has no parts, so a path asked of it is not found.
  return so.templ && spec_has_part(so.templ->root, path);
}

}  // namespace

void TemplateLibrary::load_scene_text(std::string_view text, const std::string& file, const BehaviourRegistry& registry) {
  const toml::table doc = parse_toml(text, file);
  // The scene is named after the file alone: scenes/level1.toml becomes "level1", and a file of
  // that name in another folder clashes with it.
  const std::string name = fs::path(file).stem().string();
  if (auto it = impl_->scenes.find(name); it != impl_->scenes.end())
    throw ContentError(file, 1, 1, "scene " + in_quotes(name) + " already defined in " + it->second->file);
  LoadContext ctx;
  ctx.file = file;
  ctx.library = impl_.get();
  auto scene = std::make_unique<SceneSpec>();
  scene->name = name;
  scene->file = file;
  SceneReader reader{*impl_, registry, ctx};
  const Impl::Mark mark = impl_->mark();
  try {
    for (const Entry& e : in_file_order(doc)) {
      if (e.name() != "object") fail_at(ctx, e.key->source(), "unknown key " + in_quotes(e.name()) + " (a scene holds [[object]] tables)");
      reader.objects(*e.node, "object", scene->objects);
    }
  } catch (...) {
    impl_->rollback(mark);
    throw;
  }
  // Moving the unique_ptr leaves the SceneSpec where it is, so the object pointers queued while
  // reading stay valid.
  impl_->scenes.emplace(name, std::move(scene));
}

// Connects references to their targets in queue order and throws at the first that fails. Call it
// after a group of loads that may refer to one another.
void TemplateLibrary::resolve() {
  Impl& im = *impl_;
  const auto fail = [](const Impl::Where& w, const std::string& what) {
    throw ContentError(w.file, w.line, w.column, what);
  };
  for (const auto& r : im.pending_refs) {
    const Template* t = find(r.slot->name);
    if (!t) fail(r.where, "unknown template " + in_quotes(r.slot->name));
    // Field values loaded earlier point at this slot, so filling it in serves every spec that
    // copied the field from a base.
    r.slot->target = t;
  }
  for (const auto& r : im.pending_scene_templates) {
    const Template* t = find(r.name);
    if (!t) fail(r.where, "unknown template " + in_quotes(r.name));
    r.object->templ = t;
  }
  // After the templates above: a scene object's parts are those of its template.
  for (const auto& p : im.pending_parts) {
    if (scene_object_has_part(*p.object, p.path)) continue;
    const std::string what = p.key + ": unknown part " + in_quotes(p.path);
    // The two messages tell a wrong path in a known template from an object that names no template
    // at all.
    if (p.object->templ) fail(p.where, what + " in template " + in_quotes(p.object->templ->name));
    fail(p.where, what + " (an object without a template has no parts)");
  }
  for (const auto& a : im.pending_assets) {
    auto kind = im.declared_assets.find(a.kind);
    if (kind == im.declared_assets.end()) continue;  // that module's names are not known here
    if (!kind->second.contains(a.name)) fail(a.where, "unknown " + a.kind + " " + in_quotes(a.name));
  }
  im.pending_refs.clear();
  im.pending_scene_templates.clear();
  im.pending_parts.clear();
  im.pending_assets.clear();
}

void TemplateLibrary::load_content(const std::string& dir, const BehaviourRegistry& registry) {
  // A path written with a trailing slash, such as "content/", has no filename after normalising;
  // parent_path() then drops the empty last step.
  fs::path root = fs::absolute(fs::path(dir)).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  std::error_code ec;
  // With an error code, a path that cannot be examined counts as no folder and gives the same
  // message instead of a filesystem exception.
  if (!fs::is_directory(root, ec)) throw ContentError("content folder not found: " + dir);

  // Behaviours are looked up while reading, so the registry must be filled before this call. Asset
  // names are compared only in resolve(), so declare_assets() must have been called by then for
  // its kinds to be checked.
  load_templates(read_content_kind(root, ContentKind::templates), registry);
  for (const ContentFile& f : read_content_kind(root, ContentKind::scenes)) load_scene_text(f.text, f.name, registry);
  resolve();
}

void TemplateLibrary::declare_assets(const std::string& kind, const std::vector<std::string>& names) {
  // Creates the kind even when `names` is empty, and from then on every reference of that kind
  // fails until its name is added. Further calls add to the set.
  auto& set = impl_->declared_assets[kind];
  set.insert(names.begin(), names.end());
}

// Returns null for an unknown name. The pointer stays good as long as the library, since later
// loads do not move or remove templates.
const Template* TemplateLibrary::find(std::string_view name) const {
  count_name_lookup();
  auto it = impl_->by_name.find(name);
  return it == impl_->by_name.end() ? nullptr : it->second;
}

const Template& TemplateLibrary::get(std::string_view name) const {
  if (const Template* t = find(name)) return *t;
  throw std::out_of_range("unknown template " + in_quotes(name));
}

const SceneSpec* TemplateLibrary::find_scene(std::string_view name) const {
  count_name_lookup();
  auto it = impl_->scenes.find(name);
  return it == impl_->scenes.end() ? nullptr : it->second.get();
}

// The names come from a map and so are sorted, not in the order they were loaded.
std::vector<std::string> TemplateLibrary::template_names() const {
  std::vector<std::string> out;
  for (const auto& [name, t] : impl_->by_name) out.push_back(name);
  return out;
}

std::vector<std::string> TemplateLibrary::scene_names() const {
  std::vector<std::string> out;
  for (const auto& [name, s] : impl_->scenes) out.push_back(name);
  return out;
}

}  // namespace engine
