/*
 * Reads models written as TOML tables and turns their shapes into coloured triangles and glows,
 * with named colour sets that can be laid over them. Text first goes to a quick reader of plain
 * tables; if that declines, the toml++ reader goes through it again and throws a ContentError with
 * a line and column. Both readers hand their results to color_slot and add_shape, which assign
 * colour slots and make the geometry. In a model, colours and materials are read before shapes,
 * because a shape holds its colour as a slot number. With deferred geometry the checked shapes
 * wait in the model until build_geometry makes them. Models must be loaded before the colour sets
 * that name them.
 */
#include "engine/render/model.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/core/load_context.h"
#include "engine/core/lookups.h"
#include "engine/core/plain_toml.h"

namespace engine {

namespace {

namespace fs = std::filesystem;


// For faults that belong to a place rather than to a key's value, such as an unknown key or a
// missing one: the caller passes the source region itself and ctx supplies just the file name.
[[noreturn]] void fail_at(const LoadContext& ctx, const toml::source_region& r, const std::string& what) {
  throw ContentError(ctx.file, static_cast<int>(r.begin.line), static_cast<int>(r.begin.column), what);
}

// Faults name the key they belong to, as the template loader's do.
[[noreturn]] void fail_key(LoadContext& ctx, const toml::node& n, std::string_view key, const std::string& what) {
  // content_fail takes the key from ctx, so it has to be set before the call.
  ctx.key = key;
  content_fail(ctx, n, what);
}

// A model is a thing in the world, a few units across: a shape's numbers stay within this many
// units, so no corner of one can overflow what the renderer projects.
constexpr NumberRange kModelUnits = NumberRange::between(-10000.0, 10000.0);

// Passes the key and the unit range to read_real through ctx and clears both afterwards, so that
// the next value read with the same ctx is not checked or reported under this one's terms. When
// read_real throws they stay set, which does no harm because the load ends there.
float number(const toml::node& n, std::string_view key, LoadContext& ctx) {
  ctx.key = key;
  ctx.range = &kModelUnits;
  const float v = static_cast<float>(detail::read_real(n, ctx, std::numeric_limits<float>::max()));
  ctx.range = nullptr;
  ctx.key.clear();
  return v;
}

// Takes exactly N numbers, neither more nor fewer. An element at fault is reported under the key
// of the whole array. The loop uses the array without another test, so it depends on wrong_type
// not returning.
template <int N>
glm::vec<N, float> numbers(const toml::node& n, std::string_view key, LoadContext& ctx) {
  const toml::array* a = n.as_array();
  if (!a || a->size() != static_cast<size_t>(N)) {
    ctx.key = key;
    wrong_type(ctx, n, N == 2 ? "array of 2 numbers" : "array of 3 numbers");
  }
  glm::vec<N, float> v{};
  for (int i = 0; i < N; ++i) v[i] = number(*a->get(static_cast<size_t>(i)), key, ctx);
  return v;
}

// Colours go through the engine's own codec, with the key set around the call as in number, so
// that a bad one is reported under the key it was written for.
Color color_value(const toml::node& n, std::string_view key, LoadContext& ctx) {
  ctx.key = key;
  Color c = FieldCodec<Color>::parse(n, ctx);
  ctx.key.clear();
  return c;
}

// --- mesh building -------------------------------------------------------------------------------
// Every builder emits triangles wound so that cross(b - a, c - a) points out of the solid; the
// normal is taken from that, so the renderer's back-face test and the light agree with the shape.

struct Mesh {
  // Refers to the vector being filled, usually a model's own, so a builder appends after whatever
  // earlier shapes left there.
  std::vector<ModelTriangle>& out;
  int color;
  // The cross product's length is twice the triangle's area. Skipping tiny ones also keeps the
  // division by len from giving a normal that is not a number.
  void tri(vec3 a, vec3 b, vec3 c) {
    const vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;  // a sliver at a pole or a collinear ear adds nothing visible
    out.push_back({a, b, c, n / len, color});
  }
  // Splits along the diagonal from a to c, and both halves keep the winding of the whole. The four
  // corners should lie in one plane and form a convex outline, or the two halves get different
  // normals or overlap.
  void quad(vec3 a, vec3 b, vec3 c, vec3 d) {  // a b c d counter-clockwise seen from outside
    tri(a, b, c);
    tri(a, c, d);
  }
};

// h holds half extents, as it does for the other builders. Corners 0 to 3 go round the -z face
// from the lower left, and 4 to 7 are the same corners at +z, so p[i + 4] lies straight behind
// p[i].
void build_box(Mesh& m, vec3 h) {
  const vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                     {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  m.quad(p[0], p[3], p[2], p[1]);  // -z, facing the camera
  m.quad(p[4], p[5], p[6], p[7]);  // +z
  m.quad(p[0], p[4], p[7], p[3]);  // -x
  m.quad(p[1], p[2], p[6], p[5]);  // +x
  m.quad(p[0], p[1], p[5], p[4]);  // -y
  m.quad(p[3], p[7], p[6], p[2]);  // +y
}

// A box whose top slopes from full height at -x down to the bottom edge at +x.
void build_wedge(Mesh& m, vec3 h) {
  // Four corners at the bottom, but just two at the top, both at -x: the slope comes down to the
  // edge b1-b2. That is why the two sides are single triangles and the solid has 8 triangles
  // against the box's 12.
  const vec3 b0{-h.x, -h.y, -h.z}, b1{h.x, -h.y, -h.z}, b2{h.x, -h.y, h.z}, b3{-h.x, -h.y, h.z};
  const vec3 t0{-h.x, h.y, -h.z}, t3{-h.x, h.y, h.z};
  m.quad(b0, b1, b2, b3);  // bottom
  m.quad(b0, b3, t3, t0);  // back, at -x
  m.quad(t0, t3, b2, b1);  // the slope
  m.tri(b0, t0, b1);       // side at -z
  m.tri(b3, b2, t3);       // side at +z
}

// The detail counts segments around y, and half of it gives the stacks from pole to pole. A detail
// of 12 makes 12 segments and 6 stacks: 12 triangles at each pole and 4 rows of 24 between them,
// 120 in all. A detail of 3 would give one stack, so it is raised to 2, and then both rows are
// pole rows.
void build_ellipsoid(Mesh& m, vec3 h, int detail) {
  const int seg = std::max(detail, 3);
  const int stacks = std::max(detail / 2, 2);
  // i may reach seg, where the angle has gone a full turn and the point falls back on the first
  // column, so the callers need no wrap-around.
  auto at = [&](int i, int j) {  // i: around y, j: from the top pole down
    const float th = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(seg);
    const float ph = kPi * static_cast<float>(j) / static_cast<float>(stacks);
    return vec3(std::sin(ph) * std::cos(th) * h.x, std::cos(ph) * h.y, std::sin(ph) * std::sin(th) * h.z);
  };
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < seg; ++i) {
      const vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (j == 0) m.tri(a, c, d);  // a and b are both the top pole
      else if (j == stacks - 1) m.tri(a, b, c);  // c and d are both the bottom pole
      else m.quad(a, b, c, d);
    }
  }
}

// A point on the ellipse with half axes h.x and h.z at height y. The y of h is not used, which
// lets one h serve both the top and the bottom ring.
vec3 ring(int i, int seg, vec3 h, float y) {
  const float th = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(seg);
  return {std::cos(th) * h.x, y, std::sin(th) * h.z};
}

// Each segment gives two wall triangles and one for each cap, so a detail of 12 makes 48. The ring
// points lie on the true outline and the flat walls between them run slightly inside it.
void build_cylinder(Mesh& m, vec3 h, int detail) {
  const int seg = std::max(detail, 3);
  const vec3 top{0, h.y, 0}, bottom{0, -h.y, 0};
  for (int i = 0; i < seg; ++i) {
    const vec3 a = ring(i, seg, h, -h.y), b = ring(i + 1, seg, h, -h.y);
    const vec3 c = ring(i + 1, seg, h, h.y), d = ring(i, seg, h, h.y);
    m.quad(a, d, c, b);
    m.tri(top, c, d);
    m.tri(bottom, a, b);
  }
}

// The wall of a segment is one triangle up to the apex and its base is another, so a detail of 12
// makes 24 triangles.
void build_cone(Mesh& m, vec3 h, int detail) {
  const int seg = std::max(detail, 3);
  const vec3 apex{0, h.y, 0}, bottom{0, -h.y, 0};
  for (int i = 0; i < seg; ++i) {
    const vec3 a = ring(i, seg, h, -h.y), b = ring(i + 1, seg, h, -h.y);
    m.tri(apex, b, a);
    m.tri(bottom, a, b);
  }
}

// Positive when b turns counter-clockwise from a. For two edges of a triangle its size is twice
// the area, which is the measure the area sums below are kept in.
float cross2(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

// Needs a, b, c counter-clockwise. A point exactly on an edge or a corner counts as inside, so an
// outline point that just touches a candidate ear blocks it.
bool inside_triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  return cross2(b - a, p - a) >= 0.0f && cross2(c - b, p - b) >= 0.0f && cross2(a - c, p - c) >= 0.0f;
}

}  // namespace

// Ear clipping: cut off, one at a time, a convex corner whose triangle holds no other outline
// point. A simple outline always has one, so concave outlines (a ship's notched tail, a jagged
// rock) come out whole; a self-crossing one runs out of ears and is refused.
bool triangulate_polygon(std::vector<vec2> pts, std::vector<std::array<vec2, 3>>& out) {
  out.clear();
  // The sum is twice the signed area, positive for a counter-clockwise outline: a unit square
  // gives 2 or -2. An empty outline never enters the loop, so the modulo by its size is not
  // reached.
  double area = 0;
  for (size_t i = 0; i < pts.size(); ++i) area += static_cast<double>(cross2(pts[i], pts[(i + 1) % pts.size()]));
  if (pts.size() < 3 || std::abs(area) < 1e-9) return false;
  // From here on the outline is counter-clockwise, which the turn test and inside_triangle rely
  // on. pts is the function's own copy, so the caller's order is left alone.
  if (area < 0) std::reverse(pts.begin(), pts.end());
  // The corners still to be cut, as indices into pts. Clipping erases from this list and leaves
  // pts whole, so the indices stay good throughout.
  std::vector<size_t> idx(pts.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  size_t guard = 0;
  while (idx.size() > 3) {
    bool clipped = false;
    // One corner is removed per sweep and the search then starts over, because the removal changes
    // the turn at both neighbours: a reflex corner may have become convex.
    for (size_t k = 0; k < idx.size(); ++k) {
      // Adding the size before taking one away keeps the unsigned index from going below zero:
      // with 5 corners left and k at 0, the previous one is (0 + 4) % 5 = 4.
      const size_t ia = idx[(k + idx.size() - 1) % idx.size()], ib = idx[k], ic = idx[(k + 1) % idx.size()];
      const vec2 a = pts[ia], b = pts[ib], c = pts[ic];
      const float turn = cross2(b - a, c - b);
      if (turn < 0.0f) continue;  // a reflex corner is never an ear
      // This also removes one of two equal neighbouring points, since an edge of no length gives a
      // turn of zero. No triangle is emitted, as the corner covers no area.
      if (turn == 0.0f) {         // a straight-through point: drop it, it bounds nothing
        idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(k));
        clipped = true;
        break;
      }
      bool empty = true;
      for (size_t q : idx) {
        if (q == ia || q == ib || q == ic) continue;
        // Points standing on the same spot as a corner are passed over. As the border counts as
        // inside, a repeated point elsewhere in the outline would otherwise block this ear for
        // good.
        if (pts[q] != a && pts[q] != b && pts[q] != c && inside_triangle(pts[q], a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(k));
      clipped = true;
      break;
    }
    // A sweep that removes nothing means no ear is left. Successful sweeps each take one point, so
    // n points need at most n - 3 of them and the guard is a backstop. On this return out may hold
    // the ears cut so far, so it is to be read only when the result is true.
    if (!clipped || ++guard > pts.size() * pts.size()) return false;
  }
  // The last three corners may lie on a line, after the straight-through points went one by one,
  // and then they give no triangle.
  if (cross2(pts[idx[1]] - pts[idx[0]], pts[idx[2]] - pts[idx[1]]) > 0.0f)
    out.push_back({pts[idx[0]], pts[idx[1]], pts[idx[2]]});
  // Crossing edges show as triangles whose areas add up to more than the outline's.
  double sum = 0;
  // Both sides are doubled areas. A unit square is cut into two triangles of 1 each, making 2
  // against an outline of 2. The allowance grows with the area to cover float rounding, and its
  // fixed part serves very small outlines.
  for (const auto& t : out) sum += static_cast<double>(cross2(t[1] - t[0], t[2] - t[0]));
  return std::abs(sum - std::abs(area)) <= 1e-4 * std::abs(area) + 1e-6;
}

namespace {

// The outline lies in x and y and is drawn out along z to half_depth on either side. A refused
// outline returns before the first triangle is added, so the mesh is unchanged on false.
bool build_prism(Mesh& m, const std::vector<vec2>& pts, float half_depth) {
  std::vector<std::array<vec2, 3>> caps;
  if (!triangulate_polygon(pts, caps)) return false;
  for (const auto& t : caps) {
    // The caps come counter-clockwise in x and y, which faces +z, so the front one swaps its last
    // two corners to face the other way.
    m.tri(vec3(t[0], -half_depth), vec3(t[2], -half_depth), vec3(t[1], -half_depth));  // front, facing -z
    m.tri(vec3(t[0], half_depth), vec3(t[1], half_depth), vec3(t[2], half_depth));
  }
  // The triangulator turned its own copy, so the direction of the caller's outline has to be found
  // again for the walls.
  double area = 0;
  for (size_t i = 0; i < pts.size(); ++i) area += static_cast<double>(cross2(pts[i], pts[(i + 1) % pts.size()]));
  const bool ccw = area > 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    // For a clockwise outline each edge is turned round by itself, which has the same effect on
    // the walls as reversing the whole list.
    if (!ccw) std::swap(a, b);
    if (a == b) continue;
    m.quad(vec3(a, -half_depth), vec3(b, -half_depth), vec3(b, half_depth), vec3(a, half_depth));
  }
  return true;
}

// Cutting an outline into triangles takes time growing with the cube of its points.
constexpr size_t kMaxOutlinePoints = 256;

// Both are negative, so a caller can tell a real slot by testing for zero or more. They are kept
// apart because the full reader words the two faults differently.
constexpr int kUnknownColour = -1;
constexpr int kNotAColour = -2;

// The slot of a shape's colour: one of the model's named colours, or a "#rrggbb" literal, which is a
// slot of its own, the same in every material, so a hit flash that whitens the named colours leaves
// it alone. kUnknownColour or kNotAColour when it is neither.
int color_slot(Model& model, std::string_view name) {
  // The search covers literals added by earlier shapes too, so the same literal, spelled exactly
  // alike, shares one slot however many shapes use it.
  for (size_t i = 0; i < model.color_names.size(); ++i) {
    if (model.color_names[i] == name) return static_cast<int>(i);
  }
  if (name.empty() || name[0] != '#') return kUnknownColour;
  Color literal;
  if (!parse_hex_color(name, literal)) return kNotAColour;
  // The name and a value in every material are added together, which keeps each material as long
  // as color_names. With 2 named colours and 3 materials a new literal becomes slot 2 and all
  // three lists grow to 3. This works only if the materials are read already; one added later
  // would lack the entry.
  model.color_names.emplace_back(name);
  for (auto& mat : model.materials) mat.push_back(literal);
  return static_cast<int>(model.color_names.size() - 1);
}

// shape_kind casts a position in kKindNames straight to SolidKind, so the two lists must have the
// same order and length. kKinds, further down, repeats the names for messages.
enum class SolidKind { box, wedge, sphere, cylinder, cone, prism, glow };
constexpr std::string_view kKindNames[] = {"box", "wedge", "sphere", "cylinder", "cone", "prism", "glow"};

std::optional<SolidKind> shape_kind(std::string_view name) {
  for (size_t i = 0; i < std::size(kKindNames); ++i) {
    if (kKindNames[i] == name) return static_cast<SolidKind>(i);
  }
  return std::nullopt;
}

// One list for every kind of shape, checked by both readers. The full reader's message about an
// unknown key spells the same names out in its text, so a new key goes in both places.
constexpr std::string_view kShapeKeys[] = {"kind", "size", "position", "rotation", "color", "detail", "points", "radius"};

bool is_shape_key(std::string_view key) {
  return std::find(std::begin(kShapeKeys), std::end(kShapeKeys), key) != std::end(kShapeKeys);
}

// Makes a shape read and checked (by either reader) into the model's triangles or glow, or with
// `defer` keeps it to make later (only a prism's outline is cut now, which is what finds a crossing
// one). False when a prism's outline is not a simple polygon.
bool add_shape(Model& model, ModelShape&& s, bool defer) {
  // The shape carries its kind as a plain int, which both readers fill from a SolidKind, so the
  // cast gives back the same value.
  const auto kind = static_cast<SolidKind>(s.kind);
  if (defer) {
    // These triangles are thrown away: the cut is made to learn whether the outline is sound while
    // the file's position is still known, and is made again when the geometry is built.
    std::vector<std::array<vec2, 3>> caps;
    if (kind == SolidKind::prism && !triangulate_polygon(s.points, caps)) return false;
    model.unbuilt.push_back(std::move(s));
    return true;
  }
  if (kind == SolidKind::glow) {
    model.glows.push_back({s.position, s.radius, s.color});
    return true;
  }
  // Sizes in the content are full extents, while the builders measure from the centre: a size of
  // [2, 1, 4] becomes 1, 0.5 and 2.
  const vec3 h = s.size * 0.5f;
  // Marks where this shape's triangles begin. Those before it belong to earlier shapes and are
  // already in place, so moving them again would be wrong. It is an index because the vector may
  // reallocate as it grows.
  const size_t first = model.triangles.size();
  Mesh mesh{model.triangles, s.color};
  switch (kind) {
    case SolidKind::box: build_box(mesh, h); break;
    case SolidKind::wedge: build_wedge(mesh, h); break;
    case SolidKind::sphere: build_ellipsoid(mesh, h, s.detail); break;
    case SolidKind::cylinder: build_cylinder(mesh, h, s.detail); break;
    case SolidKind::cone: build_cone(mesh, h, s.detail); break;
    case SolidKind::prism:
      if (!build_prism(mesh, s.points, h.z)) return false;
      break;
    case SolidKind::glow: break;
  }
  // The builders work about the origin, so turning comes first and moving second; the other way
  // round would swing the shape about the model's origin. Normals are turned but not moved, and
  // brought back to length 1 after rounding.
  for (size_t i = first; i < model.triangles.size(); ++i) {
    ModelTriangle& t = model.triangles[i];
    t.a = s.rotation * t.a + s.position;
    t.b = s.rotation * t.b + s.position;
    t.c = s.rotation * t.c + s.position;
    t.normal = glm::normalize(s.rotation * t.normal);
  }
  return true;
}

// A glow as a shape.
ModelShape glow_shape(vec3 position, float radius, int color) {
  ModelShape g;
  g.kind = static_cast<int>(SolidKind::glow);
  g.color = color;
  g.position = position;
  g.radius = radius;
  return g;
}

// The radius is measured from the model's origin, not from the middle of its shapes, so an
// off-centre model gets a larger one. A glow at (3, 4, 0) with radius 0.5 gives 5 + 0.5 = 5.5.
void set_bound(Model& model) {
  if (!model.unbuilt.empty()) return;  // made with the triangles
  float r = 0.0f;
  for (const ModelTriangle& tri : model.triangles) {
    r = std::max({r, glm::length(tri.a), glm::length(tri.b), glm::length(tri.c)});
  }
  for (const ModelGlow& g : model.glows) r = std::max(r, glm::length(g.position) + g.radius);
  model.bound_radius = r;
}

constexpr const char* kKinds = "box, wedge, sphere, cylinder, cone, prism, glow";

// The reader that explains faults: each method throws at the first one it meets. The model it
// fills belongs to the caller and joins the library only after the whole file has been read, so a
// half-filled one is simply dropped.
struct ModelReader {
  LoadContext& ctx;
  Model& model;
  bool defer = false;

  int color_index(const toml::node& n) {
    if (!n.is_string()) {
      ctx.key = "color";
      wrong_type(ctx, n, "colour name or \"#rrggbb\"");
    }
    const std::string& name = n.as_string()->get();
    const int slot = color_slot(model, name);
    if (slot >= 0) return slot;
    if (slot == kNotAColour) fail_key(ctx, n, "color", "not a colour: " + in_quotes(name) + " (use \"#rrggbb\")");
    // Lists just the colours the model names. The literals that color_slot has added to the same
    // vector are left out, as they are not names a writer could have meant.
    std::string known;
    for (const auto& c : model.color_names) {
      if (c.empty() || c[0] == '#') continue;
      known += (known.empty() ? "" : ", ") + c;
    }
    fail_key(ctx, n, "color",
             "unknown colour " + in_quotes(name) + (known.empty() ? " (the model names no colours)" : " (the model's colours: " + known + ")"));
  }

  void read_colors(const toml::table& t) {
    const toml::node* names = t.get("colors");
    const toml::node* mats = t.get("materials");
    if (names) {
      const toml::array* a = names->as_array();
      if (!a) {
        ctx.key = "colors";
        wrong_type(ctx, *names, "array of colour names");
      }
      for (const toml::node& e : *a) {
        if (!e.is_string()) {
          ctx.key = "colors";
          wrong_type(ctx, e, "colour name");
        }
        const std::string& s = e.as_string()->get();
        // The leading # is kept for literals, so a named colour can never be mistaken for one in
        // color_slot or in the list of known colours.
        if (s.empty() || s[0] == '#') fail_key(ctx, e, "colors", "a colour name is a word, not " + in_quotes(s));
        if (std::find(model.color_names.begin(), model.color_names.end(), s) != model.color_names.end())
          fail_key(ctx, e, "colors", "colour " + in_quotes(s) + " named twice");
        model.color_names.push_back(s);
      }
    }
    if (!mats) {
      // names cannot be null here: color_names is filled from that array alone at this point.
      if (!model.color_names.empty()) fail_at(ctx, names->source(), "colors: the model has no materials giving them values");
      // One empty material stands in, so that literals have a list to go into and materials[0]
      // exists for every model.
      model.materials.emplace_back();
      return;
    }
    const toml::array* ma = mats->as_array();
    if (!ma || ma->empty()) {
      ctx.key = "materials";
      wrong_type(ctx, *mats, "array of colour lists");
    }
    for (size_t m = 0; m < ma->size(); ++m) {
      const toml::node& e = *ma->get(m);
      const toml::array* set = e.as_array();
      if (!set) {
        ctx.key = "materials";
        wrong_type(ctx, e, "array of colours");
      }
      // At this moment color_names holds the named colours alone, since literals arrive with the
      // shapes, so the lengths can be compared directly.
      if (set->size() != model.color_names.size())
        fail_key(ctx, e, "materials",
                 "material " + std::to_string(m) + " has " + std::to_string(set->size()) + " colours, the model names " +
                     std::to_string(model.color_names.size()));
      auto& out = model.materials.emplace_back();
      for (const toml::node& c : *set) out.push_back(color_value(c, "materials", ctx));
    }
  }

  void read_shape(const toml::table& s) {
    for (const auto& [k, v] : s) {
      if (!is_shape_key(k.str()))
        fail_at(ctx, k.source(), "unknown shape key " + in_quotes(k.str()) + " (kind, size, position, rotation, color, detail, points, radius)");
    }
    const toml::node* kind_node = s.get("kind");
    if (!kind_node) fail_at(ctx, s.source(), "shape has no kind (" + std::string(kKinds) + ")");
    if (!kind_node->is_string()) {
      ctx.key = "kind";
      wrong_type(ctx, *kind_node, "string");
    }
    const std::string& kind = kind_node->as_string()->get();
    const std::optional<SolidKind> shape = shape_kind(kind);
    if (!shape) fail_key(ctx, *kind_node, "kind", "unknown shape kind " + in_quotes(kind) + " (" + kKinds + ")");

    const toml::node* color_node = s.get("color");
    if (!color_node) fail_at(ctx, s.source(), kind + " has no color");
    // This may add a slot to the model, so slots for literals are numbered in the order in which
    // shapes first use them.
    const int color = color_index(*color_node);
    const vec3 position = s.get("position") ? numbers<3>(*s.get("position"), "position", ctx) : vec3(0.0f);

    if (*shape == SolidKind::glow) {
      float radius = 0.5f;
      if (const toml::node* r = s.get("radius")) {
        radius = number(*r, "radius", ctx);
        // Written as a negated comparison so that a value that is not a number is refused as well.
        if (!(radius > 0.0f)) fail_key(ctx, *r, "radius", "must be positive");
      }
      add_shape(model, glow_shape(position, radius, color), defer);
      return;
    }

    const toml::node* size_node = s.get("size");
    if (!size_node) fail_at(ctx, s.source(), kind + " has no size");
    const vec3 size = numbers<3>(*size_node, "size", ctx);
    // A prism's outline gives its width and height; only its depth comes from the size.
    const bool depth_only = *shape == SolidKind::prism;
    // For a prism the check starts at z, so a size of [0, 0, 0.4] is accepted; the other kinds
    // need all three above zero.
    for (int i = depth_only ? 2 : 0; i < 3; ++i) {
      if (!(size[i] > 0.0f) || !std::isfinite(size[i]))
        fail_key(ctx, *size_node, "size", "extents must be positive, got [" + std::to_string(size.x) + ", " +
                                              std::to_string(size.y) + ", " + std::to_string(size.z) + "]");
    }
    int detail = 12;
    if (const toml::node* d = s.get("detail")) {
      if (!d->is_integer()) {
        ctx.key = "detail";
        wrong_type(ctx, *d, "integer");
      }
      const int64_t v = d->as_integer()->get();
      if (v < 3 || v > 64) fail_key(ctx, *d, "detail", "segments run from 3 to 64");
      detail = static_cast<int>(v);
    }
    // The quaternion is written w first, so this one is no rotation.
    const quat rotation = s.get("rotation") ? euler(numbers<3>(*s.get("rotation"), "rotation", ctx)) : quat(1, 0, 0, 0);

    std::vector<vec2> pts;
    // Declared out here so that the failure after add_shape can point at the outline. Only a prism
    // makes add_shape return false, and for a prism pn has been set.
    const toml::node* pn = nullptr;
    if (*shape == SolidKind::prism) {
      pn = s.get("points");
      if (!pn) fail_at(ctx, s.source(), "prism has no points");
      const toml::array* pa = pn->as_array();
      if (!pa) {
        ctx.key = "points";
        wrong_type(ctx, *pn, "array of [x, y] points");
      }
      if (pa->size() < 3)
        fail_key(ctx, *pn, "points", "a polygon needs at least 3 points, got " + std::to_string(pa->size()));
      if (pa->size() > kMaxOutlinePoints)
        fail_key(ctx, *pn, "points",
                 "a polygon has at most " + std::to_string(kMaxOutlinePoints) + " points, got " +
                     std::to_string(pa->size()));
      for (const toml::node& p : *pa) pts.push_back(numbers<2>(p, "points", ctx));
    }
    if (!add_shape(model, {static_cast<int>(*shape), color, position, size, detail, rotation, 0.5f, std::move(pts)}, defer))
      fail_key(ctx, *pn, "points", "the outline is not a simple polygon (its edges cross or it has no area)");
  }

  void read(const toml::table& t) {
    for (const auto& [k, v] : t) {
      const std::string_view key = k.str();
      if (key != "colors" && key != "materials" && key != "shape")
        fail_at(ctx, k.source(), "unknown model key " + in_quotes(key) + " (colors, materials, shape)");
    }
    // Has to come before the shapes: color_slot looks names up in what this reads and extends the
    // materials it made.
    read_colors(t);
    const toml::node* shapes = t.get("shape");
    if (!shapes) fail_at(ctx, t.source(), "model " + in_quotes(model.name) + " has no shapes");
    const toml::array* sa = shapes->as_array();
    if (!sa || !sa->is_array_of_tables()) {
      ctx.key = "shape";
      wrong_type(ctx, *shapes, "array of tables");
    }
    for (const toml::node& s : *sa) read_shape(*s.as_table());
    set_bound(model);
  }
};

// The same reading of a plain file's tables (plain_toml.h), with the same checks; at any fault it
// gives up, and the full reader reads the file again to say what and where the fault is.
struct QuickModelReader {
  Model& model;
  bool defer;

  // The range is tested on the double, before it is narrowed to float, so a number too large for a
  // float never reaches the conversion.
  static bool number(const PlainValue& v, float& out) {
    if (!v.is_number() || !kModelUnits.contains(v.number())) return false;
    out = static_cast<float>(v.number());
    return true;
  }
  template <int N>
  static bool numbers(const PlainValue* v, glm::vec<N, float>& out) {
    // A null pointer is refused like a wrong type, so callers can pass the result of get directly
    // for a key that must be there.
    if (!v || v->type != PlainValue::Type::array || v->items.size() != static_cast<size_t>(N)) return false;
    for (int i = 0; i < N; ++i) {
      if (!number(v->items[static_cast<size_t>(i)], out[i])) return false;
    }
    return true;
  }
  static bool color(const PlainValue& v, Color& out) {
    if (v.type == PlainValue::Type::string) return parse_hex_color(v.string, out);
    if (v.type != PlainValue::Type::array || (v.items.size() != 3 && v.items.size() != 4)) return false;
    // Alpha starts at 1, so three numbers make an opaque colour and a fourth replaces it.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.items.size(); ++i) {
      if (!v.items[i].is_number()) return false;
      c[i] = static_cast<float>(v.items[i].number());
      if (!(c[i] >= 0.0f && c[i] <= 1.0f)) return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }

  bool read_colors(const PlainValue& t) {
    if (const PlainValue* names = t.get("colors")) {
      if (names->type != PlainValue::Type::array) return false;
      for (const PlainValue& e : names->items) {
        if (e.type != PlainValue::Type::string || e.string.empty() || e.string[0] == '#') return false;
        if (std::find(model.color_names.begin(), model.color_names.end(), e.string) != model.color_names.end()) return false;
        model.color_names.emplace_back(e.string);
      }
    }
    const PlainValue* mats = t.get("materials");
    if (!mats) {
      if (!model.color_names.empty()) return false;
      model.materials.emplace_back();
      return true;
    }
    if (mats->type != PlainValue::Type::array || mats->items.empty()) return false;
    for (const PlainValue& set : mats->items) {
      if (set.type != PlainValue::Type::array || set.items.size() != model.color_names.size()) return false;
      auto& out = model.materials.emplace_back();
      for (const PlainValue& c : set.items) {
        // The entry is added first and filled in place. A bad colour leaves it behind, which does
        // not matter because load_plain then drops the whole model.
        if (!color(c, out.emplace_back())) return false;
      }
    }
    return true;
  }

  bool read_shape(const PlainValue& s) {
    if (s.type != PlainValue::Type::table) return false;
    for (const auto& [k, v] : s.fields) {
      if (!is_shape_key(k)) return false;
    }
    const PlainValue* kind_value = s.get("kind");
    if (!kind_value || kind_value->type != PlainValue::Type::string) return false;
    const std::optional<SolidKind> kind = shape_kind(kind_value->string);
    if (!kind) return false;
    const PlainValue* color_value = s.get("color");
    if (!color_value || color_value->type != PlainValue::Type::string) return false;
    // An unknown name and a bad literal are treated alike here, as the full reader will tell them
    // apart.
    const int color = color_slot(model, color_value->string);
    if (color < 0) return false;
    vec3 position(0.0f);
    if (s.get("position") && !numbers<3>(s.get("position"), position)) return false;

    if (*kind == SolidKind::glow) {
      float radius = 0.5f;
      if (const PlainValue* r = s.get("radius"); r && (!number(*r, radius) || !(radius > 0.0f))) return false;
      add_shape(model, glow_shape(position, radius, color), defer);
      return true;
    }

    vec3 size;
    if (!numbers<3>(s.get("size"), size)) return false;
    // Has to refuse what the full reader refuses: a file accepted here is never read again, so a
    // missing check would let a bad shape through unreported.
    for (int i = *kind == SolidKind::prism ? 2 : 0; i < 3; ++i) {
      if (!(size[i] > 0.0f) || !std::isfinite(size[i])) return false;
    }
    int detail = 12;
    if (const PlainValue* d = s.get("detail")) {
      if (d->type != PlainValue::Type::integer || d->integer < 3 || d->integer > 64) return false;
      detail = static_cast<int>(d->integer);
    }
    vec3 turn(0.0f);
    const bool turned = s.get("rotation") != nullptr;
    if (turned && !numbers<3>(s.get("rotation"), turn)) return false;
    const quat rotation = turned ? euler(turn) : quat(1, 0, 0, 0);

    std::vector<vec2> pts;
    if (*kind == SolidKind::prism) {
      const PlainValue* pv = s.get("points");
      if (!pv || pv->type != PlainValue::Type::array || pv->items.size() < 3 || pv->items.size() > kMaxOutlinePoints)
        return false;
      pts.resize(pv->items.size());
      for (size_t i = 0; i < pts.size(); ++i) {
        if (!numbers<2>(&pv->items[i], pts[i])) return false;
      }
    }
    // False here means an outline that crosses itself or has no area, and sends the file to the
    // full reader like any other fault.
    return add_shape(model, {static_cast<int>(*kind), color, position, size, detail, rotation, 0.5f, std::move(pts)}, defer);
  }

  bool read(const PlainValue& t) {
    for (const auto& [k, v] : t.fields) {
      if (k != "colors" && k != "materials" && k != "shape") return false;
    }
    if (!read_colors(t)) return false;
    const PlainValue* shapes = t.get("shape");
    if (!shapes || shapes->type != PlainValue::Type::array || shapes->items.empty()) return false;
    for (const PlainValue& s : shapes->items) {
      if (!read_shape(s)) return false;
    }
    set_bound(model);
    return true;
  }
};

}  // namespace

// Nested in the library so that it can reach the private maps while the toml++ types stay out of
// the loading methods' signatures.
struct ModelLibrary::TableLoader {
  static void load(ModelLibrary& lib, const toml::table& root, const std::string& file);
  // False, leaving the library as it was, when the quick reader does not take the file.
  static bool load_plain(ModelLibrary& lib, std::string_view text, const std::string& file);
};

bool ModelLibrary::TableLoader::load_plain(ModelLibrary& lib, std::string_view text, const std::string& file) {
  const std::optional<PlainValue> root = read_plain(text);
  if (!root) return false;
  // Models gather here first and enter the library after the last one has been read, so returning
  // false halfway leaves nothing behind.
  std::vector<Model> loaded;
  loaded.reserve(root->fields.size());
  for (const auto& [name, v] : root->fields) {
    // A name the library already has is declined too: the full reader then says which file defined
    // it first.
    if (v.type != PlainValue::Type::table || lib.models_.find(name) != lib.models_.end()) return false;
    Model& m = loaded.emplace_back();
    m.name = std::string(name);
    if (!QuickModelReader{m, lib.defer_geometry_}.read(v)) return false;
  }
  for (Model& m : loaded) {
    lib.files_[m.name] = file;
    // The key is copied out because the model is moved in the same call, and its own name would go
    // with it.
    std::string name = m.name;
    lib.models_.emplace(std::move(name), std::move(m));
  }
  // Joined with or, so that loading a file without deferring does not forget shapes still waiting
  // from an earlier one.
  lib.unbuilt_ = lib.unbuilt_ || lib.defer_geometry_;
  return true;
}

void ModelLibrary::load_text(std::string_view text, const std::string& file, bool full_reader_only) {
  // Most model files are plain TOML, which the quick reader takes in a fraction of the full one's
  // time. Anything else, and any fault (the quick reader cannot place one: it keeps no lines and
  // columns), goes to the full reader, which reports it where it stands.
  if (!full_reader_only && TableLoader::load_plain(*this, text, file)) return;
  toml::table root;
  try {
    root = toml::parse(text, std::string_view{file});
  } catch (const toml::parse_error& err) {
    // The parser's exception becomes a ContentError with the file, line and column, so callers
    // meet one kind of error for bad syntax and for bad content.
    throw ContentError(file, static_cast<int>(err.source().begin.line), static_cast<int>(err.source().begin.column),
                       std::string(err.description()));
  }
  TableLoader::load(*this, root, file);
}

void ModelLibrary::TableLoader::load(ModelLibrary& lib, const toml::table& root, const std::string& file) {
  LoadContext ctx;
  ctx.file = file;
  // A file loads whole or not at all, so a fault leaves the library as it was.
  std::map<std::string, Model, std::less<>> loaded;
  for (const auto& [k, v] : root) {
    const std::string name(k.str());
    if (!v.is_table()) {
      ctx.key = name;
      wrong_type(ctx, v, "model table");
    }
    // files_ and models_ are filled together, so at() finds an entry for any model found here.
    if (auto it = lib.models_.find(name); it != lib.models_.end())
      fail_at(ctx, k.source(), "model " + in_quotes(name) + " already defined in " + lib.files_.at(name));
    Model m;
    m.name = name;
    ModelReader reader{ctx, m, lib.defer_geometry_};
    reader.read(*v.as_table());
    loaded.emplace(name, std::move(m));
  }
  for (auto& [name, m] : loaded) {
    lib.files_[name] = file;
    lib.models_.emplace(name, std::move(m));
  }
  lib.unbuilt_ = lib.unbuilt_ || lib.defer_geometry_;
}

// Makes the shapes that were put off at loading. It can be called at any time and again after
// further loads: with nothing waiting it returns at once, and models that already have their
// triangles are skipped.
void ModelLibrary::build_geometry() {
  if (!unbuilt_) return;
  unbuilt_ = false;
  for (auto& [name, m] : models_) {
    if (m.unbuilt.empty()) continue;
    std::vector<ModelShape> shapes = std::move(m.unbuilt);
    // Must be empty before set_bound runs, which otherwise takes the model for one still to be
    // built and returns without setting a radius.
    m.unbuilt.clear();
    // In the order they were read, as if made then: the same triangles and glows in the same order.
    for (ModelShape& s : shapes) add_shape(m, std::move(s), false);
    set_bound(m);
  }
}

void ModelLibrary::load_dir(const std::string& dir) {
  std::error_code ec;
  // The form with an error code does not throw, so a folder that cannot be examined is reported in
  // the same way as one that is not there.
  if (!fs::is_directory(dir, ec)) throw ContentError("model folder not found: " + dir);
  // Whole or nothing holds for one file, not for the folder: if the third file is at fault, the
  // models of the first two remain.
  for (const ContentFile& f : read_content_files(dir)) load_text(f.text, f.name);
}

// Reads a table per model giving new values for some of its named colours, and stores them under
// the set's name. Nothing changes on screen until use_colours picks the set.
void ModelLibrary::load_colours_text(std::string_view text, const std::string& file, const std::string& set) {
  toml::table root;
  try {
    root = toml::parse(text, std::string_view{file});
  } catch (const toml::parse_error& err) {
    throw ContentError(file, static_cast<int>(err.source().begin.line), static_cast<int>(err.source().begin.column),
                       std::string(err.description()));
  }
  LoadContext ctx;
  ctx.file = file;
  // Collected here and stored after the last table, so a fault leaves any earlier set of this name
  // as it was.
  std::vector<Recolour> out;
  for (const auto& [k, v] : root) {
    const std::string name(k.str());
    auto m = models_.find(name);
    if (m == models_.end()) fail_at(ctx, k.source(), "colours for unknown model " + in_quotes(name));
    const toml::table* t = v.as_table();
    if (!t) {
      ctx.key = name;
      wrong_type(ctx, v, "table of colours");
    }
    const auto& names = m->second.color_names;
    for (const auto& [ck, cv] : *t) {
      auto it = std::find(names.begin(), names.end(), ck.str());
      // Literals share the list of names but belong to single shapes, so a set may not replace
      // them.
      if (it == names.end() || ck.str().empty() || ck.str()[0] == '#')
        fail_at(ctx, ck.source(), "model " + in_quotes(name) + " has no colour " + in_quotes(ck.str()));
      // The colour is kept as its slot: for a model naming hull and trim, a new trim is stored as
      // 1. Literals are added at the end of the list, so slots of named colours do not shift.
      out.push_back({name, static_cast<size_t>(it - names.begin()), color_value(cv, std::string(ck.str()), ctx)});
    }
  }
  colour_sets_[set] = std::move(out);
}

bool ModelLibrary::use_colours(std::string_view set) {
  const std::vector<Recolour>* wanted = nullptr;
  if (!set.empty()) {
    auto it = colour_sets_.find(set);
    // An unknown set is refused before anything is touched, so the colours in use stay as they
    // are.
    if (it == colour_sets_.end()) return false;
    wanted = &it->second;
  }
  // The models' own colours go back first, so sets do not pile up. If one set paints the hull blue
  // and the next changes only the trim, switching between them brings back the hull's own colour.
  // An empty name stops after this step.
  for (auto& [name, own] : own_colours_) models_.find(name)->second.materials[0] = own;
  if (wanted) {
    for (const Recolour& r : *wanted) {
      Model& m = models_.find(r.model)->second;
      // Saves the first material before its first change. try_emplace keeps an entry that is
      // there, so a second recolour of the same model does not save the already changed list as
      // its own.
      own_colours_.try_emplace(r.model, m.materials[0]);
      // Only the first material is recoloured; the others keep the values from the model file.
      m.materials[0][r.color] = r.value;
    }
  }
  colours_in_use_ = std::string(set);
  return true;
}

std::vector<std::string> ModelLibrary::colour_sets() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : colour_sets_) out.push_back(k);
  return out;
}

size_t ModelLibrary::load_content(const std::string& root) {
  const std::vector<ContentFile> files = read_content_kind(root, ContentKind::models);
  // Models go first because a colours file naming a model not yet loaded is an error.
  for (const ContentFile& f : files) load_text(f.text, f.name);
  // The set takes its name from the folder the file is in: night/ships.toml belongs to the set
  // night. These files are not part of the count returned, which is of model files alone.
  for (const ContentFile& f : read_content_kind(root, ContentKind::colours))
    load_colours_text(f.text, f.name, fs::path(f.name).parent_path().filename().string());
  return files.size();
}

const Model* ModelLibrary::find(std::string_view name) const {
  // Counted whether or not the name is found. The answer for an unknown name is null, which the
  // caller has to check.
  count_name_lookup();
  auto it = models_.find(name);
  return it == models_.end() ? nullptr : &it->second;
}

std::vector<std::string> ModelLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : models_) out.push_back(k);
  return out;
}

}  // namespace engine
