#include "engine/render/world_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"

namespace engine {

namespace {

// One light for the whole world, from the upper left and in front of the picture; the ambient share
// keeps the faces turned away from it readable against a dark sky.
const vec3 kToLight = glm::normalize(vec3(-0.45f, 0.75f, -0.55f));
constexpr float kAmbient = 0.38f;
constexpr int kGlowTextureSize = 64;
// Covers: flat opaque runs of at most this many faces, filling at least this share of the view, and
// at most this many a frame, so finding what they hide stays a small part of the frame.
constexpr uint32_t kMostCoverTriangles = 64;
constexpr float kLeastCoverShare = 1.0f / 64.0f;
constexpr size_t kMostCovers = 16;

Uint8 to8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color sdl_color(const Color& c) { return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)}; }

void push_quad(std::vector<SDL_Vertex>& out, float x, float y, float half, SDL_Color c, bool textured) {
  const float u0 = 0.0f, u1 = textured ? 1.0f : 0.0f;
  const SDL_Vertex a{{x - half, y - half}, c, {u0, u0}}, b{{x + half, y - half}, c, {u1, u0}};
  const SDL_Vertex d{{x + half, y + half}, c, {u1, u1}}, e{{x - half, y + half}, c, {u0, u1}};
  out.push_back(a);
  out.push_back(b);
  out.push_back(d);
  out.push_back(a);
  out.push_back(d);
  out.push_back(e);
}

// Whether a model triangle in view pixels can light a pixel at all. A face that holds no pixel centre
// draws nothing, yet the renderer sets up every triangle it is given, and the many tiny faces of
// bullets across the screen are most of a busy frame. The software renderer first snaps corners to
// whole pixels (towards zero), so there a face that snaps flat is gone too.
struct PixelTest {
  bool snaps = false;
  float scale_x = 1.0f, scale_y = 1.0f;  // the renderer's own scale, applied before snapping
  float width = 0.0f, height = 0.0f;     // the view, in the renderer's pixels

  static PixelTest of(SDL_Renderer* r, float w, float h) {
    PixelTest t;
    SDL_RendererInfo info;
    t.snaps = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_RenderGetScale(r, &t.scale_x, &t.scale_y);
    t.width = w * t.scale_x;
    t.height = h * t.scale_y;
    return t;
  }

  // True when some pixel centre (k + 0.5) of [0, size) lies in [lo, hi]; a hair of slack keeps faces
  // that only touch a centre.
  static bool holds_centre(float lo, float hi, float size) {
    lo = std::max(lo, 0.0f);
    hi = std::min(hi, size);
    return std::floor(hi - 0.5f + 1e-3f) >= std::ceil(lo - 0.5f - 1e-3f);
  }

  bool visible(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) const {
    float ax = a.x * scale_x, ay = a.y * scale_y, bx = b.x * scale_x, by = b.y * scale_y;
    float cx = c.x * scale_x, cy = c.y * scale_y;
    if (snaps) {
      ax = std::trunc(ax), ay = std::trunc(ay), bx = std::trunc(bx), by = std::trunc(by);
      cx = std::trunc(cx), cy = std::trunc(cy);
      if ((bx - ax) * (cy - ay) == (cx - ax) * (by - ay)) return false;  // whole pixels: exact
    }
    return holds_centre(std::min({ax, bx, cx}), std::max({ax, bx, cx}), width) &&
           holds_centre(std::min({ay, by, cy}), std::max({ay, by, cy}), height);
  }
};

// Whether the view is the whole of what the renderer draws into, so clearing all of it is the same as
// filling the view.
bool fills_target(SDL_Renderer* r) {
  if (SDL_RenderIsClipEnabled(r)) return false;
  float sx = 1.0f, sy = 1.0f;
  SDL_RenderGetScale(r, &sx, &sy);
  if (sx != 1.0f || sy != 1.0f) return false;
  int w = 0, h = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(r)) {
    if (SDL_QueryTexture(target, nullptr, nullptr, &w, &h) != 0) return false;
  } else if (SDL_GetRendererOutputSize(r, &w, &h) != 0) {
    return false;
  }
  SDL_Rect vp{};
  SDL_RenderGetViewport(r, &vp);
  return vp.x == 0 && vp.y == 0 && vp.w == w && vp.h == h;
}

void submit(SDL_Renderer* r, SDL_Texture* texture, const std::vector<SDL_Vertex>& verts, int& calls) {
  if (verts.empty()) return;
  SDL_RenderGeometry(r, texture, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
  ++calls;
}

// Whether the segment p-q meets the closed rectangle [x0, x1] x [y0, y1] (clipped against it).
bool segment_meets(SDL_FPoint p, SDL_FPoint q, float x0, float y0, float x1, float y1) {
  float t0 = 0.0f, t1 = 1.0f;
  const float dx = q.x - p.x, dy = q.y - p.y;
  const auto clip = [&](float den, float num) {  // keeps the part where den * t <= num
    if (den == 0.0f) return num >= 0.0f;
    const float t = num / den;
    if (den > 0.0f) t1 = std::min(t1, t);
    else t0 = std::max(t0, t);
    return t0 <= t1;
  };
  return clip(-dx, p.x - x0) && clip(dx, x1 - p.x) && clip(-dy, p.y - y0) && clip(dy, y1 - p.y);
}

float side_of(SDL_FPoint a, SDL_FPoint b, SDL_FPoint p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool same_point(SDL_FPoint a, SDL_FPoint b) { return a.x == b.x && a.y == b.y; }

// A large flat opaque piece of one model facing the camera: a run of its triangles on one plane (a
// prism's front, a wall's face), drawn from its farthest triangle's place in the sort on. Whatever
// the sort puts before that place and lies wholly inside the piece's outline is painted over by it,
// so it need not be drawn.
struct Cover {
  uint32_t first = 0, count = 0;  // triangles in the frame's list
  uint64_t first_key = 0;         // the earliest of their sort keys
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds in view pixels
  float area = 0;                        // of its bounds in the view
  uint32_t edges = 0, edge_count = 0;    // its outline in the frame's edge list
};
struct Edge {
  SDL_FPoint p, q;
};

// Finds the outline of a cover: every triangle edge but those shared by two of its triangles that
// lie on either side of it. Faces that overlap or leave gaps only add outline, which makes the
// cover hide less, never more.
void outline(Cover& c, const std::vector<SDL_Vertex>& tris, std::vector<Edge>& edges) {
  c.edges = static_cast<uint32_t>(edges.size());
  const auto corner = [&](uint32_t t, int k) { return tris[(c.first + t) * 3 + static_cast<uint32_t>(k % 3)].position; };
  for (uint32_t t = 0; t < c.count; ++t) {
    for (int k = 0; k < 3; ++k) {
      const SDL_FPoint p = corner(t, k), q = corner(t, k + 1), o = corner(t, k + 2);
      int shared = 0;
      bool opposite = false;
      for (uint32_t u = 0; u < c.count; ++u) {
        if (u == t) continue;
        for (int j = 0; j < 3; ++j) {
          const SDL_FPoint a = corner(u, j), b = corner(u, j + 1);
          if (!((same_point(a, p) && same_point(b, q)) || (same_point(a, q) && same_point(b, p)))) continue;
          ++shared;
          const float mine = side_of(p, q, o), theirs = side_of(p, q, corner(u, j + 2));
          opposite = (mine > 0.0f && theirs < 0.0f) || (mine < 0.0f && theirs > 0.0f);
        }
      }
      if (shared != 1 || !opposite) edges.push_back({p, q});
    }
  }
  c.edge_count = static_cast<uint32_t>(edges.size()) - c.edges;
}

// Whether every pixel a thing within [x0, x1] x [y0, y1] could light is painted by the cover. The
// rectangle grows by `margin` (the software renderer moves corners by up to a pixel), and only the
// part in the view counts, as nothing is drawn outside it.
bool hides(const Cover& c, const std::vector<SDL_Vertex>& tris, const std::vector<Edge>& edges, float x0, float y0,
           float x1, float y1, float w, float h, float margin) {
  x0 = std::max(x0, 0.0f) - margin, y0 = std::max(y0, 0.0f) - margin;
  x1 = std::min(x1, w) + margin, y1 = std::min(y1, h) + margin;
  if (!(x0 <= x1 && y0 <= y1)) return false;
  if (x0 < c.x0 || y0 < c.y0 || x1 > c.x1 || y1 > c.y1) return false;
  for (uint32_t i = c.edges; i < c.edges + c.edge_count; ++i)
    if (segment_meets(edges[i].p, edges[i].q, x0, y0, x1, y1)) return false;
  // No outline crosses the rectangle: it is all inside the cover or all outside. Its centre says
  // which; on an edge between two faces it is inside both.
  const SDL_FPoint m{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  for (uint32_t t = 0; t < c.count; ++t) {
    const SDL_Vertex* v = &tris[(c.first + t) * 3];
    const float s0 = side_of(v[0].position, v[1].position, m), s1 = side_of(v[1].position, v[2].position, m);
    const float s2 = side_of(v[2].position, v[0].position, m);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
  }
  return false;
}

// Leaves out the hidden triangles of a batch without changing how the rest are drawn. The software
// renderer fills two triangles that follow each other and form a rectangle as one rectangle, whose
// edge pixels differ a little from the two triangles', so taking a triangle out of the list could
// change how its neighbours pair up. A hidden triangle is therefore swapped for a stand-in that
// pairs with nothing and lights nothing (all three corners on one point outside the view), and only
// when its whole chain of possible partners (neighbours sharing two corners) is hidden too.
// Returns how many triangles were swapped.
int stand_in_for_hidden(std::vector<SDL_Vertex>& verts, const std::vector<uint8_t>& gone) {
  const size_t n = verts.size() / 3;
  const auto linked = [&](size_t i) {  // triangles i and i + 1 might pair up
    int shared = 0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) shared += same_point(verts[i * 3 + static_cast<size_t>(a)].position,
                                                       verts[(i + 1) * 3 + static_cast<size_t>(b)].position);
    return shared >= 2;
  };
  int swapped = 0;
  for (size_t start = 0; start < n;) {
    size_t end = start + 1;  // the chain is [start, end)
    bool all_gone = gone[start] != 0;
    for (; end < n && linked(end - 1); ++end) all_gone = all_gone && gone[end] != 0;
    if (all_gone) {
      for (size_t i = start * 3; i < end * 3; ++i) verts[i].position = {-64.0f, -64.0f};
      swapped += static_cast<int>(end - start);
    }
    start = end;
  }
  return swapped;
}

}  // namespace

struct WorldRenderer::Frame {
  struct CachedModel {
    uint32_t generation = 0;
    std::string name;
    const Model* model = nullptr;
  };
  // Depth in the high half, made to sort farthest first as an unsigned number; the triangle's
  // place in the low half keeps equal depths in the order the objects gave them.
  using SortKey = uint64_t;
  static SortKey key(float depth, uint32_t index) {
    uint32_t bits;
    std::memcpy(&bits, &depth, 4);
    bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);  // float order as unsigned order
    return (static_cast<uint64_t>(~bits) << 32) | index;
  }
  std::vector<CachedModel> cache;  // by object slot, so a steady frame looks up no names
  std::vector<SDL_Vertex> tris;    // three per triangle, as the objects gave them
  std::vector<SortKey> keys;
  std::vector<SDL_Vertex> verts;  // a batch ready to draw
  std::vector<SDL_Vertex> glows;
  std::vector<SDL_Vertex> puffs;  // soft smoke and haze, blended over the world
  std::vector<ParticleEmitter*> emitters;
  std::vector<StarField*> star_fields;
  std::vector<Cover> covers;
  std::vector<Edge> edges;
  std::vector<uint8_t> gone;  // for each triangle of a batch, whether a cover hides it
  SDL_Renderer* glow_owner = nullptr;
  SDL_Texture* glow_texture = nullptr;
  SDL_Texture* puff_texture = nullptr;
  bool glow_texture_failed = false;

  const Model* model_of(const ModelLibrary& models, const GameObject& o) {
    const ObjectHandle h = o.handle();
    if (cache.size() <= h.index) cache.resize(h.index + 1);
    CachedModel& c = cache[h.index];
    if (c.generation != h.generation || c.name != o.model) {
      c.generation = h.generation;
      c.name = o.model;
      c.model = models.find(o.model);
    }
    return c.model;
  }
};

WorldRenderer::WorldRenderer(const ModelLibrary& models) : models_(&models), frame_(std::make_unique<Frame>()) {}
WorldRenderer::~WorldRenderer() = default;  // the glow texture belongs to its SDL_Renderer

void WorldRenderer::forget_renderer() {
  frame_->glow_owner = nullptr;
  frame_->glow_texture = nullptr;
  frame_->puff_texture = nullptr;
  frame_->glow_texture_failed = false;
}

namespace {

// A round soft spot, white with the light in its alpha: tinted by vertex colour and added to the
// picture, it reads as a glow of any colour. A puff (`glow` false) is fuller and is blended, not
// added: smoke and drifting dust that darken or tint what lies behind them.
SDL_Texture* make_spot_texture(SDL_Renderer* r, bool glow) {
  constexpr int n = kGlowTextureSize;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
  if (!t) return nullptr;
  std::vector<Uint32> pixels(static_cast<size_t>(n * n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
      const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      // A glow: bright core, long soft edge. A puff: nearly even, fading out over its outer half.
      const float k = glow ? (1.0f - d) * (1.0f - d) : (1.0f - d * d) * (1.0f - d * d);
      pixels[static_cast<size_t>(y * n + x)] = (static_cast<Uint32>(to8(k)) << 24) | 0x00ffffffu;
    }
  }
  SDL_UpdateTexture(t, nullptr, pixels.data(), n * 4);
  SDL_SetTextureBlendMode(t, glow ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  return t;
}

}  // namespace

void WorldRenderer::refuse(Engine& engine, const GameObject& o) {
  if (!refused_names_.insert(o.name()).second) return;
  const vec3 p = o.position();
  char where[96];
  std::snprintf(where, sizeof where, "%g %g %g", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  engine.log().warning("renderer: " + in_quotes(o.name()) + " has a transform that is not finite or is out of the " +
                       "world (position " + where + "); it is not drawn");
}

void WorldRenderer::draw(Engine& engine, SDL_Renderer* r, const Screen& screen) {
  Frame& f = *frame_;
  stats_ = {};
  const Camera* camera = Camera::current(engine);
  CameraView view;
  view.width = static_cast<float>(screen.width);
  view.height = static_cast<float>(screen.height);
  if (camera) {
    view = camera->view(screen);
  } else {
    view.half_height = 10.0f;
    view.half_width = 10.0f * view.width / std::max(view.height, 1.0f);
  }
  const float w = view.width, h = view.height;
  const float px_per_unit = h / (2.0f * view.half_height);
  const auto to_top_left = [&](const vec3& cam) {
    const vec3 p = view.to_pixels(cam);
    return SDL_FPoint{p.x, h - p.y};
  };

  // Models: every visible triangle of the frame, then one painter's sort.
  f.tris.clear();
  f.keys.clear();
  f.glows.clear();
  f.covers.clear();
  f.edges.clear();
  bool translucent = false;
  const float glow_scale = px_per_unit;
  const PixelTest pixels = PixelTest::of(r, w, h);
  for (const GameObject* o : engine.objects()) {
    if (o->model.empty() || !o->renderer_enabled || !o->active_in_hierarchy()) continue;
    const Model* m = f.model_of(*models_, *o);
    if (!m || m->materials.empty()) continue;
    const mat4 world = o->world_matrix();
    if (!usable_transform(world)) {
      refuse(engine, *o);
      continue;
    }
    const glm::mat3 basis(world);
    const float scale = std::max({glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])});
    const vec3 centre = view.to_camera(vec3(world[3]));
    const float radius = m->bound_radius * scale;
    if (!in_reach(radius)) {
      refuse(engine, *o);
      continue;
    }
    if (std::abs(centre.x) > view.half_width + radius || std::abs(centre.y) > view.half_height + radius ||
        centre.z + radius < 0.0f) {
      ++stats_.culled_objects;
      continue;
    }
    ++stats_.objects;
    const mat4 to_cam = view.view * world;
    // Normals go through the inverse transpose, so a squashed model still lights and culls right;
    // a mirrored one (negative scale) turns its triangles inside out, which the sign puts back.
    const glm::mat3 normal_m = glm::transpose(glm::inverse(basis));
    const float mirror = glm::determinant(basis) < 0.0f ? -1.0f : 1.0f;
    const auto& colours =
        m->materials[o->material >= 0 && static_cast<size_t>(o->material) < m->materials.size() ? static_cast<size_t>(o->material) : 0];
    // The rim light: the object's own, else the nearest parent's.
    vec4 rim = o->rim;
    for (const GameObject* up = o->parent(); rim.w <= 0.0f && up; up = up->parent()) rim = up->rim;
    // A tint mixes the object's colours with its second set, so a hit lights it without washing it out.
    const bool tinted = o->flash > 0.0f && o->material == 0 && m->materials.size() > 1;
    const float tint = std::min(o->flash, 1.0f);
    const auto colour_of = [&](int index) {
      const Color& own = colours[static_cast<size_t>(index)];
      if (!tinted) return own;
      const Color& lit = m->materials[1][static_cast<size_t>(index)];
      return Color{own.r + (lit.r - own.r) * tint, own.g + (lit.g - own.g) * tint, own.b + (lit.b - own.b) * tint, own.a};
    };
    // The run of opaque faces on one plane the model's faces are in, which may hide what lies
    // behind it; a face drawn elsewhere ends it (those not drawn leave at most a hole in its outline).
    Cover run;
    vec3 run_normal{0.0f};
    float run_plane = 0.0f;
    const auto end_run = [&] {
      const float cw = std::min(run.x1, w) - std::max(run.x0, 0.0f), ch = std::min(run.y1, h) - std::max(run.y0, 0.0f);
      if (run.count > 0 && run.count <= kMostCoverTriangles && cw > 0.0f && ch > 0.0f &&
          cw * ch >= w * h * kLeastCoverShare) {
        run.area = cw * ch;
        f.covers.push_back(run);
      }
      run.count = 0;
    };
    for (const ModelTriangle& t : m->triangles) {
      const vec3 n = glm::normalize(normal_m * t.normal);
      if (glm::dot(n, view.forward) >= 0.0f) continue;  // turned away from the camera
      const vec3 a = vec3(to_cam * vec4(t.a, 1.0f)), b = vec3(to_cam * vec4(t.b, 1.0f)), cc = vec3(to_cam * vec4(t.c, 1.0f));
      const SDL_FPoint pa = to_top_left(a), pb = to_top_left(b), pc = to_top_left(cc);
      ++stats_.triangles;
      if (!pixels.visible(pa, pb, pc)) {
        ++stats_.unlit_triangles;
        continue;
      }
      const float light = kAmbient + (1.0f - kAmbient) * std::max(0.0f, glm::dot(n, kToLight));
      const Color base = colour_of(t.color);
      if (base.a < 1.0f) translucent = true;
      Color lit = base.scaled(light);
      if (rim.w > 0.0f) {
        const float edge = 1.0f + glm::dot(n, view.forward);  // 0 facing the camera, 1 edge-on
        const float k = rim.w * edge * edge;
        lit = {std::min(1.0f, lit.r + rim.x * k), std::min(1.0f, lit.g + rim.y * k), std::min(1.0f, lit.b + rim.z * k), lit.a};
      }
      const SDL_Color c = sdl_color(lit);
      const uint32_t index = static_cast<uint32_t>(f.tris.size() / 3);
      const Frame::SortKey sort_key = Frame::key((a.z + b.z + cc.z) * (1.0f / 3.0f), index);
      f.keys.push_back(sort_key);
      f.tris.push_back({pa, c, {0, 0}});
      f.tris.push_back({mirror > 0.0f ? pb : pc, c, {0, 0}});
      f.tris.push_back({mirror > 0.0f ? pc : pb, c, {0, 0}});
      const float plane = glm::dot(t.normal, t.a);
      const bool on_plane = run.count > 0 && glm::dot(t.normal, run_normal) > 0.99999f &&
                            std::abs(plane - run_plane) <= 1e-4f * (1.0f + std::abs(run_plane));
      if (c.a != 255 || !on_plane) end_run();
      if (c.a != 255) continue;
      if (run.count == 0) {
        run = {};
        run.first = index;
        run.first_key = sort_key;
        run.x0 = run.y0 = std::numeric_limits<float>::max();
        run.x1 = run.y1 = std::numeric_limits<float>::lowest();
        run_normal = t.normal;
        run_plane = plane;
      }
      ++run.count;
      run.first_key = std::min(run.first_key, sort_key);
      run.x0 = std::min({run.x0, pa.x, pb.x, pc.x}), run.y0 = std::min({run.y0, pa.y, pb.y, pc.y});
      run.x1 = std::max({run.x1, pa.x, pb.x, pc.x}), run.y1 = std::max({run.y1, pa.y, pb.y, pc.y});
    }
    end_run();
    for (const ModelGlow& g : m->glows) {
      const vec3 p = vec3(to_cam * vec4(g.position, 1.0f));
      const SDL_FPoint s = to_top_left(p);
      push_quad(f.glows, s.x, s.y, g.radius * scale * glow_scale, sdl_color(colour_of(g.color)), true);
      ++stats_.glows;
    }
  }
  // Farthest first; equal depths keep the order the objects gave, so the picture is the same every
  // run.
  std::sort(f.keys.begin(), f.keys.end());
  // The largest covers only, the first made first among equals.
  if (f.covers.size() > kMostCovers) {
    std::sort(f.covers.begin(), f.covers.end(),  // not stable_sort, which takes a buffer from the heap
              [](const Cover& a, const Cover& b) { return a.area != b.area ? a.area > b.area : a.first < b.first; });
    f.covers.resize(kMostCovers);
  }
  Frame::SortKey last_cover_key = 0;
  for (Cover& c : f.covers) {
    outline(c, f.tris, f.edges);
    last_cover_key = std::max(last_cover_key, c.first_key);
  }
  // A margin of two of the renderer's pixels, for the corners it snaps.
  const float margin = 2.0f / std::max(std::min(pixels.scale_x, pixels.scale_y), 1e-3f);
  // Whether a nearer cover drawn after the place `key` in the sort hides the rectangle.
  const auto hidden = [&](Frame::SortKey key, float x0, float y0, float x1, float y1) {
    for (const Cover& c : f.covers)
      if (c.first_key > key && hides(c, f.tris, f.edges, x0, y0, x1, y1, w, h, margin)) return true;
    return false;
  };

  // Background and stars, drawn before every model; what a cover hides is left out.
  const Color bg = camera ? camera->background : Color{0.02f, 0.02f, 0.06f, 1.0f};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  // The sky's own alpha: a window shows it opaque whatever it is, and a picture with a see-through
  // sky (the game's icon) keeps only what the models cover.
  SDL_SetRenderDrawColor(r, bg.r8(), bg.g8(), bg.b8(), bg.a8());
  const bool sky_hidden = !f.covers.empty() && hidden(0, 0.0f, 0.0f, w, h);
  if (sky_hidden) {
    ++stats_.hidden_sky;
  } else if (camera && camera->has_gradient()) {
    const Color top = camera->background_top;
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software) {
      // Bands of plain colour a few pixels high: the software renderer fills a rectangle many times
      // faster than it shades a full-view triangle pair pixel by pixel, and the steps between bands
      // are a level or two of each channel, too fine to see.
      constexpr int kBandPixels = 6;
      const int bands = std::max(1, static_cast<int>(std::ceil(h / kBandPixels)));
      for (int i = 0; i < bands; ++i) {
        const float y0 = std::floor(h * static_cast<float>(i) / static_cast<float>(bands));
        const float y1 = std::floor(h * static_cast<float>(i + 1) / static_cast<float>(bands));
        if (!f.covers.empty() && hidden(0, 0.0f, y0, w, y1)) {
          ++stats_.hidden_sky;
          continue;
        }
        const Color c = lerp(top, bg, (static_cast<float>(i) + 0.5f) / static_cast<float>(bands));
        SDL_SetRenderDrawColor(r, c.r8(), c.g8(), c.b8(), 255);
        const SDL_FRect band{0.0f, y0, w, y1 - y0};
        SDL_RenderFillRectF(r, &band);
      }
    } else {
      // A GPU blends the corner colours down the view in one call. Where covers hide every row from
      // some height down, the call is clipped to the rows above: the same colours, less to fill.
      const SDL_Color ct = sdl_color(top.with_alpha(1.0f)), cb = sdl_color(bg.with_alpha(1.0f));
      const SDL_Vertex sky[6] = {{{0, 0}, ct, {0, 0}}, {{w, 0}, ct, {0, 0}}, {{w, h}, cb, {0, 0}},
                                 {{0, 0}, ct, {0, 0}}, {{w, h}, cb, {0, 0}}, {{0, h}, cb, {0, 0}}};
      int open_rows = static_cast<int>(std::ceil(h));
      if (!f.covers.empty() && !SDL_RenderIsClipEnabled(r) && hidden(0, 0.0f, static_cast<float>(open_rows - 1), w, h)) {
        int lo = 0, hi = open_rows - 1;  // the first hidden row lies in (lo, hi]
        if (hidden(0, 0.0f, 0.0f, w, h)) hi = 0;
        while (hi - lo > 1) {
          const int mid = (lo + hi) / 2;
          (hidden(0, 0.0f, static_cast<float>(mid), w, h) ? hi : lo) = mid;
        }
        open_rows = hi;
      }
      if (open_rows < static_cast<int>(std::ceil(h))) {
        const SDL_Rect clip{0, 0, static_cast<int>(std::ceil(w)), open_rows};
        SDL_RenderSetClipRect(r, &clip);
        SDL_RenderGeometry(r, nullptr, sky, 6, nullptr, 0);
        SDL_RenderSetClipRect(r, nullptr);
        ++stats_.hidden_sky;
      } else {
        SDL_RenderGeometry(r, nullptr, sky, 6, nullptr, 0);
      }
      ++stats_.geometry_calls;
    }
  } else if (fills_target(r)) {
    SDL_RenderClear(r);  // a GPU clears far faster than it fills
  } else {
    SDL_RenderFillRect(r, nullptr);
  }

  f.verts.clear();
  f.gone.clear();
  engine.find_objects_of_type<StarField>(f.star_fields);
  const float ui = screen.ui_scale();
  for (const StarField* field : f.star_fields) {
    const int layers = std::max(field->layers, 1);
    for (const StarField::Star& s : field->points()) {
      const float depth = static_cast<float>(s.layer) / static_cast<float>(layers);  // 0 near .. <1 far
      float x = s.place.x - field->layer_scroll(s.layer) / (2.0f * view.half_width);
      x -= std::floor(x);
      const float half = std::max(0.5f, (1.6f - 1.1f * depth) * ui);
      const SDL_Color c = sdl_color(field->color.scaled(1.0f - 0.6f * depth));
      const float sx = x * w, sy = s.place.y * h;
      push_quad(f.verts, sx, sy, half, c, false);
      const bool gone = !f.covers.empty() && hidden(0, sx - half, sy - half, sx + half, sy + half);
      f.gone.push_back(gone);
      f.gone.push_back(gone);
      ++stats_.stars;
    }
  }
  stats_.hidden_sky += stand_in_for_hidden(f.verts, f.gone);
  submit(r, nullptr, f.verts, stats_.geometry_calls);

  // Blending costs the software renderer several times a plain fill, so only the runs of translucent
  // faces (a haze, a glass dome) are blended; a frame with none is still one call.
  f.verts.clear();
  bool run_blended = false;
  f.gone.clear();
  const auto flush = [&] {
    stats_.hidden_triangles += stand_in_for_hidden(f.verts, f.gone);
    SDL_SetRenderDrawBlendMode(r, run_blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    submit(r, nullptr, f.verts, stats_.geometry_calls);
    f.verts.clear();
    f.gone.clear();
  };
  for (const Frame::SortKey k : f.keys) {
    const SDL_Vertex* v = &f.tris[static_cast<size_t>(k & 0xffffffffu) * 3];
    const bool blended = translucent && v->color.a < 255;
    if (blended != run_blended && !f.verts.empty()) flush();
    run_blended = blended;
    f.verts.insert(f.verts.end(), v, v + 3);
    bool gone = false;
    if (k < last_cover_key) {
      const SDL_FPoint a = v[0].position, b = v[1].position, c = v[2].position;
      gone = hidden(k, std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                    std::max({a.y, b.y, c.y}));
    }
    f.gone.push_back(gone);
  }
  flush();

  // Particles: smoke blended over the world, sparks added to it with the glows (the software
  // renderer turns untextured quads into rectangle fills that do not add). Smoke of a few pixels is
  // a plain quad; bigger puffs are soft round spots, as a square of haze reads as a tile, not dust.
  constexpr float kPuffHalf = 3.0f;  // pixels: from this size on smoke is drawn as a soft spot
  engine.find_objects_of_type<ParticleEmitter>(f.emitters);
  f.verts.clear();
  f.puffs.clear();
  for (const ParticleEmitter* e : f.emitters) {
    for (const Particle& p : e->particles()) {
      if (!in_reach(p.position.x) || !in_reach(p.position.y) || !in_reach(p.position.z) || !in_reach(p.size)) {
        refuse(engine, e->game_object());
        continue;
      }
      const SDL_FPoint s = to_top_left(view.to_camera(p.position));
      float half = std::max(0.5f, p.size * 0.5f * px_per_unit);
      const bool puff = !e->additive && half >= kPuffHalf;
      if (e->additive) half *= 1.6f;
      if (puff) half *= 1.4f;  // the spot's soft edge, as big to the eye as the square was
      if (s.x + half < 0 || s.y + half < 0 || s.x - half > w || s.y - half > h) continue;
      std::vector<SDL_Vertex>& out = e->additive ? f.glows : puff ? f.puffs : f.verts;
      push_quad(out, s.x, s.y, half, sdl_color(e->color_of(p)), e->additive || puff);
      ++stats_.particles;
    }
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  submit(r, nullptr, f.verts, stats_.geometry_calls);

  if ((!f.glows.empty() || !f.puffs.empty()) && f.glow_owner != r) {
    f.glow_owner = r;
    f.glow_texture = make_spot_texture(r, true);
    f.puff_texture = make_spot_texture(r, false);
    f.glow_texture_failed = f.glow_texture == nullptr || f.puff_texture == nullptr;
  }
  if (f.puff_texture) submit(r, f.puff_texture, f.puffs, stats_.geometry_calls);
  // Glows last, added on top of everything.
  if (f.glow_texture) submit(r, f.glow_texture, f.glows, stats_.geometry_calls);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

}  // namespace engine
