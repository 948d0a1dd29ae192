#include "engine/render/world_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

  // Background and stars.
  const Color bg = camera ? camera->background : Color{0.02f, 0.02f, 0.06f, 1.0f};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  // The sky's own alpha: a window shows it opaque whatever it is, and a picture with a see-through
  // sky (the game's icon) keeps only what the models cover.
  SDL_SetRenderDrawColor(r, bg.r8(), bg.g8(), bg.b8(), bg.a8());
  if (camera && camera->has_gradient()) {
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
        const Color c = lerp(top, bg, (static_cast<float>(i) + 0.5f) / static_cast<float>(bands));
        SDL_SetRenderDrawColor(r, c.r8(), c.g8(), c.b8(), 255);
        const SDL_FRect band{0.0f, y0, w, y1 - y0};
        SDL_RenderFillRectF(r, &band);
      }
    } else {
      // A GPU blends the corner colours down the view for nothing, in one call.
      const SDL_Color ct = sdl_color(top.with_alpha(1.0f)), cb = sdl_color(bg.with_alpha(1.0f));
      const SDL_Vertex sky[6] = {{{0, 0}, ct, {0, 0}}, {{w, 0}, ct, {0, 0}}, {{w, h}, cb, {0, 0}},
                                 {{0, 0}, ct, {0, 0}}, {{w, h}, cb, {0, 0}}, {{0, h}, cb, {0, 0}}};
      SDL_RenderGeometry(r, nullptr, sky, 6, nullptr, 0);
      ++stats_.geometry_calls;
    }
  } else if (fills_target(r)) {
    SDL_RenderClear(r);  // a GPU clears far faster than it fills
  } else {
    SDL_RenderFillRect(r, nullptr);
  }

  f.verts.clear();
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
      push_quad(f.verts, x * w, s.place.y * h, half, c, false);
      ++stats_.stars;
    }
  }
  submit(r, nullptr, f.verts, stats_.geometry_calls);

  // Models: every visible triangle of the frame, then one painter's sort.
  f.tris.clear();
  f.keys.clear();
  f.glows.clear();
  bool translucent = false;
  const float glow_scale = px_per_unit;
  const PixelTest pixels = PixelTest::of(r, w, h);
  for (const GameObject* o : engine.objects()) {
    if (o->model.empty() || !o->renderer_enabled || !o->active_in_hierarchy()) continue;
    const Model* m = f.model_of(*models_, *o);
    if (!m || m->materials.empty()) continue;
    const mat4 world = o->world_matrix();
    const glm::mat3 basis(world);
    const float scale = std::max({glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])});
    const vec3 centre = view.to_camera(vec3(world[3]));
    const float radius = m->bound_radius * scale;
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
      const Color& base = colours[static_cast<size_t>(t.color)];
      if (base.a < 1.0f) translucent = true;
      const SDL_Color c = sdl_color(base.scaled(light));
      f.keys.push_back(Frame::key((a.z + b.z + cc.z) * (1.0f / 3.0f), static_cast<uint32_t>(f.tris.size() / 3)));
      f.tris.push_back({pa, c, {0, 0}});
      f.tris.push_back({mirror > 0.0f ? pb : pc, c, {0, 0}});
      f.tris.push_back({mirror > 0.0f ? pc : pb, c, {0, 0}});
    }
    for (const ModelGlow& g : m->glows) {
      const vec3 p = vec3(to_cam * vec4(g.position, 1.0f));
      const SDL_FPoint s = to_top_left(p);
      push_quad(f.glows, s.x, s.y, g.radius * scale * glow_scale, sdl_color(colours[static_cast<size_t>(g.color)]), true);
      ++stats_.glows;
    }
  }
  // Farthest first; equal depths keep the order the objects gave, so the picture is the same every
  // run.
  std::sort(f.keys.begin(), f.keys.end());
  // Blending costs the software renderer several times a plain fill, so only the runs of translucent
  // faces (a haze, a glass dome) are blended; a frame with none is still one call.
  f.verts.clear();
  bool run_blended = false;
  const auto flush = [&] {
    SDL_SetRenderDrawBlendMode(r, run_blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    submit(r, nullptr, f.verts, stats_.geometry_calls);
    f.verts.clear();
  };
  for (const Frame::SortKey k : f.keys) {
    const SDL_Vertex* v = &f.tris[static_cast<size_t>(k & 0xffffffffu) * 3];
    const bool blended = translucent && v->color.a < 255;
    if (blended != run_blended && !f.verts.empty()) flush();
    run_blended = blended;
    f.verts.insert(f.verts.end(), v, v + 3);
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
