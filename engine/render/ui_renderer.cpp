#include "engine/render/ui_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/render/focus.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/screen.h"
#include "engine/render/gui.h"
#include "engine/render/sprite_raster.h"
#include "engine/render/ui_batch.h"
#include "engine/render/ui.h"
#include "engine/render/ui_assets.h"

namespace engine {

namespace {

// A string not drawn for this many frames is let go; the cap bounds a run that never ticks.
constexpr uint64_t kTextIdleFrames = 300;
constexpr size_t kTextCacheCap = 1024;
// The atlases: rendered strings in one, sprites (and a patch of white for plain fills) in another,
// that one twice, as filtered and nearest sampling are a texture's own setting.
constexpr int kTextAtlasWidth = 1024, kTextAtlasHeight = 1024;
constexpr int kSpriteAtlasSize = 512;
constexpr int kWhitePatch = 4;  // pixels square at the sprite atlas's corner

struct TextKey {
  std::string text;
  int size;
  bool bold;
  bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
  size_t operator()(const TextKey& k) const {
    return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.size) * 0x9e3779b97f4a7c15ull) ^
           (k.bold ? 0x51ed27u : 0u);
  }
};

// A rendered string: a place in the text atlas, or a texture of its own when too big for it.
struct TextEntry {
  SDL_Texture* texture = nullptr;
  bool own = false;
  int x = 0, y = 0;           // its inked pixels in the texture
  int width = 0, height = 0;  // the whole string's box, which it is laid out by
  int ink_x = 0, ink_y = 0, ink_w = 0, ink_h = 0;  // the part of the box with ink
  uint64_t last_used = 0;
};

// A sprite's pixels, ringed by a copy of its edge pixels so that filtering at its edges samples what
// a texture of its own would (edge pixels repeated), in the sprite atlases or a pair of its own.
struct SpriteTexture {
  SDL_Texture* linear = nullptr;
  SDL_Texture* nearest = nullptr;
  bool own = false;
  int x = 0, y = 0;          // its pixels in the textures
  int tex_w = 0, tex_h = 0;  // the textures' size
  int width = 0, height = 0;
  int inset = 0;  // nine-piece border in source pixels; 0: drawn as one piece
};

// Stand-ins for the joystick when the content has no sprites for it.
const SpriteDef& builtin_ring() {
  static const SpriteDef s = [] {
    SpriteDef d;
    d.name = "joystick_base";
    d.width = d.height = 128;
    d.shape = "ring";
    d.thickness = 10;
    d.fill = d.fill_to = Color::white();
    return d;
  }();
  return s;
}

const SpriteDef& builtin_knob() {
  static const SpriteDef s = [] {
    SpriteDef d;
    d.name = "joystick_knob";
    d.width = d.height = 64;
    d.shape = "circle";
    d.fill = d.fill_to = Color::white();
    return d;
  }();
  return s;
}

int round_px(float v) { return static_cast<int>(std::lround(v)); }

// A batch's clip set for one copy drawn at once, and the renderer's own put back after.
class ClipFor {
 public:
  ClipFor(SDL_Renderer* r, const UiBatcher::Key& key) : renderer_(r), set_(key.clipped) {
    if (!set_) return;
    had_ = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
    if (had_) SDL_RenderGetClipRect(r, &kept_);
    SDL_RenderSetClipRect(r, &key.clip);
  }
  ~ClipFor() {
    if (set_) SDL_RenderSetClipRect(renderer_, had_ ? &kept_ : nullptr);
  }
  ClipFor(const ClipFor&) = delete;
  ClipFor& operator=(const ClipFor&) = delete;

 private:
  SDL_Renderer* renderer_;
  bool set_, had_ = false;
  SDL_Rect kept_{};
};

// The UI may reach past the view into the window's black bands, so it draws on the whole target,
// shifted to where the view's viewport put its origin, and gives the viewport back afterwards.
class WholeTarget {
 public:
  explicit WholeTarget(SDL_Renderer* r) : renderer_(r) {
    SDL_RenderGetViewport(r, &view_);
    SDL_RenderSetViewport(r, nullptr);
  }
  ~WholeTarget() { SDL_RenderSetViewport(renderer_, &view_); }
  WholeTarget(const WholeTarget&) = delete;
  WholeTarget& operator=(const WholeTarget&) = delete;
  Rect moved(const Rect& r) const {
    return {r.x + static_cast<float>(view_.x), r.y + static_cast<float>(view_.y), r.width, r.height};
  }

 private:
  SDL_Renderer* renderer_;
  SDL_Rect view_{};
};

}  // namespace

struct UiRenderer::Impl {
  Impl(const UiAssets* a, SDL_Renderer* r) : assets(a), renderer(r) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  const UiAssets* assets;
  SDL_Renderer* renderer;
  Log* log = nullptr;
  std::string font_paths[2] = {kDefaultFont, kDefaultBoldFont};
  bool font_missing[2] = {false, false};
  bool ttf_ready = false;
  bool ttf_failed = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  std::unordered_map<TextKey, TextEntry, TextKeyHash> texts;
  std::unordered_map<const SpriteDef*, SpriteTexture> sprites;
  std::unordered_set<uint16_t> warned_sprites;
  std::vector<std::pair<int, Behaviour*>> order;  // reused each frame
  TextKey probe;                                   // reused for lookups
  uint64_t frame = 1;
  Stats stats;
  UiBatcher batch;
  SDL_Texture* text_atlas = nullptr;
  bool text_atlas_failed = false;
  ShelfPacker text_packer{kTextAtlasWidth, kTextAtlasHeight};
  SDL_Texture* sprite_atlas[2] = {nullptr, nullptr};  // filtered, nearest
  bool sprite_atlas_failed = false;
  ShelfPacker sprite_packer{kSpriteAtlasSize, kSpriteAtlasSize};
  std::vector<uint32_t> pixels, staging;  // reused for uploads
  // Gathered into batches, or each piece drawn at once. SDL's software renderer copies a picture
  // faster than it fills textured triangles and pays little for a call, so it draws at once.
  bool batched = false;

  ~Impl() {
    drop_texts();
    for (auto& [k, s] : sprites) {
      if (!s.own) continue;
      SDL_DestroyTexture(s.linear);
      SDL_DestroyTexture(s.nearest);
    }
    if (text_atlas) SDL_DestroyTexture(text_atlas);
    for (SDL_Texture* t : sprite_atlas)
      if (t) SDL_DestroyTexture(t);
    close_fonts();
    if (ttf_ready) TTF_Quit();
  }

  void drop_texts() {
    for (auto& [k, e] : texts)
      if (e.own) SDL_DestroyTexture(e.texture);
    texts.clear();
    text_packer.reset();
  }

  // What is gathered so far is drawn; the frame's UI calls end with this.
  void flush() { stats.draw_calls += static_cast<size_t>(batch.submit(renderer)); }

  // Strings come from the font renderer as ARGB8888, sprites are made as RGBA32; each atlas keeps
  // its pictures' own format, so they are drawn as a texture made from them alone would be.
  static SDL_Texture* make_texture(SDL_Renderer* r, Uint32 format, int w, int h, SDL_ScaleMode mode) {
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, mode);
    return t;
  }

  void close_fonts() {
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
    fonts.clear();
  }

  void say(const std::string& line) const {
    if (log) log->warning(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
  }

  // --- text --------------------------------------------------------------------------------------

  TTF_Font* font(int size, bool bold) {
    if (ttf_failed) return nullptr;
    if (!ttf_ready) {
      if (TTF_Init() != 0) {
        ttf_failed = true;
        say(std::string("UI text is off: SDL_ttf does not start: ") + TTF_GetError());
        return nullptr;
      }
      ttf_ready = true;
    }
    auto [it, fresh] = fonts.try_emplace({size, bold}, nullptr);
    if (!fresh) return it->second;
    const int which = bold ? 1 : 0;
    if (font_missing[which]) return nullptr;
    it->second = TTF_OpenFont(font_paths[which].c_str(), size);
    if (!it->second) {
      font_missing[which] = true;
      say("UI text is off: cannot open the font " + font_paths[which] + " (" + TTF_GetError() + ")");
    }
    return it->second;
  }

  const TextEntry* text(std::string_view s, int size, bool bold) {
    if (s.empty() || size <= 0) return nullptr;
    probe.text.assign(s);
    probe.size = size;
    probe.bold = bold;
    if (auto it = texts.find(probe); it != texts.end()) {
      it->second.last_used = frame;
      return &it->second;
    }
    TTF_Font* f = font(size, bold);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = s.find('\n') != std::string_view::npos
                               ? TTF_RenderUTF8_Blended_Wrapped(f, probe.text.c_str(), white, 0)
                               : TTF_RenderUTF8_Blended(f, probe.text.c_str(), white);
    if (!surface) return nullptr;
    ++stats.text_renders;
    TextEntry e;
    e.width = surface->w;
    e.height = surface->h;
    e.last_used = frame;
    if (!place_text(surface, e)) {
      e.texture = SDL_CreateTextureFromSurface(renderer, surface);
      e.own = true;
      e.x = e.y = e.ink_x = e.ink_y = 0;
      e.ink_w = e.width;
      e.ink_h = e.height;
      if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(surface);
    if (!e.texture) return nullptr;
    if (texts.size() >= kTextCacheCap) evict(true);
    return &texts.emplace(probe, e).first->second;
  }

  // Copies the inked part of a rendered string into the text atlas with a clear pixel round it:
  // the rows and columns with no ink (above capitals, below the line) would only be blended to no
  // effect, and the rasteriser pays for every pixel it is given. A full atlas is emptied (what was
  // gathered drawn first) and every string rendered again as it is next drawn.
  bool place_text(SDL_Surface* surface, TextEntry& e) {
    if (text_atlas_failed) return false;
    if (!text_atlas) {
      text_atlas = make_texture(renderer, SDL_PIXELFORMAT_ARGB8888, kTextAtlasWidth, kTextAtlasHeight, SDL_ScaleModeLinear);
      if (!text_atlas) {
        text_atlas_failed = true;
        return false;
      }
    }
    const int sw = surface->w, sh = surface->h;
    pixels.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh));
    if (SDL_ConvertPixels(sw, sh, surface->format->format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                          pixels.data(), sw * 4) != 0)
      return false;
    int x0 = sw, y0 = sh, x1 = -1, y1 = -1;
    for (int y = 0; y < sh; ++y) {
      const uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(sw);
      for (int x = 0; x < sw; ++x) {
        if ((row[x] >> 24) == 0) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    e.texture = text_atlas;
    if (x1 < 0) {  // no ink at all: nothing to draw
      e.ink_w = e.ink_h = 0;
      return true;
    }
    e.ink_x = x0, e.ink_y = y0, e.ink_w = x1 - x0 + 1, e.ink_h = y1 - y0 + 1;
    const int w = e.ink_w + 2, h = e.ink_h + 2;
    int x = 0, y = 0;
    if (!text_packer.place(w, h, x, y)) {
      if (w > kTextAtlasWidth || h > kTextAtlasHeight) return false;
      flush();
      drop_texts();
      if (!text_packer.place(w, h, x, y)) return false;
    }
    staging.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    for (int r = 0; r < e.ink_h; ++r)
      std::copy_n(pixels.data() + static_cast<size_t>(y0 + r) * static_cast<size_t>(sw) + static_cast<size_t>(x0),
                  e.ink_w, staging.data() + static_cast<size_t>(r + 1) * static_cast<size_t>(w) + 1);
    const SDL_Rect at{x, y, w, h};
    if (SDL_UpdateTexture(text_atlas, &at, staging.data(), w * 4) != 0) return false;
    e.x = x + 1;
    e.y = y + 1;
    return true;
  }

  // Lets go of strings idle for a while; `oldest` also drops the least recently drawn one.
  void evict(bool oldest) {
    auto victim = texts.end();
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.last_used > kTextIdleFrames) {
        if (it->second.own) SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
        continue;
      }
      if (victim == texts.end() || it->second.last_used < victim->second.last_used) victim = it;
      ++it;
    }
    if (oldest && texts.size() >= kTextCacheCap && victim != texts.end()) {
      if (victim->second.own) SDL_DestroyTexture(victim->second.texture);
      texts.erase(victim);
    }
  }

  void draw_text(std::string_view s, const Rect& r, TextAlign align, int size, bool bold, const Color& color,
                 bool shadow, vec2 offset = vec2(0.0f), float pad = 0.0f) {
    if (color.a <= 0.0f) return;
    const TextEntry* e = text(s, size, bold);
    if (!e) return;
    const int a = static_cast<int>(align);
    const float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
    float x = r.x + pad;
    if (a % 3 == 1) x = r.x + (r.width - w) * 0.5f;
    else if (a % 3 == 2) x = r.x + r.width - w - pad;
    float y = r.y;
    if (a / 3 == 1) y = r.y + (r.height - h) * 0.5f;
    else if (a / 3 == 2) y = r.y + r.height - h;
    if (e->ink_w <= 0) return;
    const SDL_Rect dst{round_px(x + offset.x) + e->ink_x, round_px(y + offset.y) + e->ink_y, e->ink_w, e->ink_h};
    int tw = e->width, th = e->height;
    if (!e->own) tw = kTextAtlasWidth, th = kTextAtlasHeight;
    const SDL_Rect src{e->x, e->y, e->ink_w, e->ink_h};
    const UiBatcher::Key key{e->texture, SDL_BLENDMODE_BLEND, false, {}};
    if (shadow) {
      const int d = std::max(1, size / 16);
      const SDL_Rect sd{dst.x + d, dst.y + d, dst.w, dst.h};
      copy(key, src, tw, th, sd, {0, 0, 0, static_cast<uint8_t>(color.a8() * 3 / 5)});
    }
    copy(key, src, tw, th, dst, {color.r8(), color.g8(), color.b8(), color.a8()});
  }

  // A copy of the `src` pixels of a texture of tw x th onto `dst`.
  void copy(const UiBatcher::Key& key, const SDL_Rect& src, int tw, int th, const SDL_Rect& dst, SDL_Color c) {
    if (dst.w <= 0 || dst.h <= 0 || c.a == 0) return;
    if (!batched) {
      const ClipFor clip(renderer, key);
      SDL_SetTextureColorMod(key.texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(key.texture, c.a);
      SDL_SetTextureBlendMode(key.texture, key.blend);
      SDL_RenderCopy(renderer, key.texture, &src, &dst);
      return;
    }
    const float iw = 1.0f / static_cast<float>(tw), ih = 1.0f / static_cast<float>(th);
    batch.add(key, {static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.x + dst.w),
                    static_cast<float>(dst.y + dst.h), static_cast<float>(src.x) * iw, static_cast<float>(src.y) * ih,
                    static_cast<float>(src.x + src.w) * iw, static_cast<float>(src.y + src.h) * ih, c});
  }

  // --- sprites -----------------------------------------------------------------------------------

  bool make_sprite_atlas() {
    if (sprite_atlas[0]) return true;
    if (sprite_atlas_failed) return false;
    sprite_atlas[0] = make_texture(renderer, SDL_PIXELFORMAT_RGBA32, kSpriteAtlasSize, kSpriteAtlasSize, SDL_ScaleModeLinear);
    sprite_atlas[1] = make_texture(renderer, SDL_PIXELFORMAT_RGBA32, kSpriteAtlasSize, kSpriteAtlasSize, SDL_ScaleModeNearest);
    int x = 0, y = 0;
    pixels.assign(kWhitePatch * kWhitePatch, 0xffffffffu);
    const SDL_Rect patch{0, 0, kWhitePatch, kWhitePatch};
    if (!sprite_atlas[0] || !sprite_atlas[1] || !sprite_packer.place(kWhitePatch, kWhitePatch, x, y) ||
        SDL_UpdateTexture(sprite_atlas[0], &patch, pixels.data(), kWhitePatch * 4) != 0) {
      for (SDL_Texture*& t : sprite_atlas) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
      }
      sprite_atlas_failed = true;
      return false;
    }
    return true;
  }

  const SpriteTexture* texture_of(const SpriteDef& def) {
    auto [it, fresh] = sprites.try_emplace(&def);
    if (!fresh) return it->second.linear ? &it->second : nullptr;
    const std::vector<uint8_t> rgba = rasterise_sprite(def);
    // The sprite with its edge pixels repeated once all round.
    const int w = def.width + 2, h = def.height + 2;
    std::vector<uint8_t> ringed(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    for (int y = 0; y < h; ++y) {
      const int sy = std::clamp(y - 1, 0, def.height - 1);
      for (int x = 0; x < w; ++x) {
        const int sx = std::clamp(x - 1, 0, def.width - 1);
        std::copy_n(rgba.data() + (static_cast<size_t>(sy) * static_cast<size_t>(def.width) + static_cast<size_t>(sx)) * 4u,
                    4, ringed.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u);
      }
    }
    SpriteTexture& st = it->second;
    int x = 0, y = 0;
    if (make_sprite_atlas() && sprite_packer.place(w, h, x, y)) {
      const SDL_Rect at{x, y, w, h};
      if (SDL_UpdateTexture(sprite_atlas[0], &at, ringed.data(), w * 4) != 0 ||
          SDL_UpdateTexture(sprite_atlas[1], &at, ringed.data(), w * 4) != 0)
        return nullptr;
      st = {sprite_atlas[0], sprite_atlas[1], false, x + 1, y + 1, kSpriteAtlasSize, kSpriteAtlasSize, def.width,
            def.height, 0};
    } else {
      // No room: a pair of its own.
      SDL_Texture* lin = make_texture(renderer, SDL_PIXELFORMAT_RGBA32, w, h, SDL_ScaleModeLinear);
      SDL_Texture* point = make_texture(renderer, SDL_PIXELFORMAT_RGBA32, w, h, SDL_ScaleModeNearest);
      if (!lin || !point || SDL_UpdateTexture(lin, nullptr, ringed.data(), w * 4) != 0 ||
          SDL_UpdateTexture(point, nullptr, ringed.data(), w * 4) != 0) {
        if (lin) SDL_DestroyTexture(lin);
        if (point) SDL_DestroyTexture(point);
        return nullptr;
      }
      st = {lin, point, true, 1, 1, w, h, def.width, def.height, 0};
    }
    ++stats.sprite_rasters;
    if (def.shape == "round_box") {
      const int inset = static_cast<int>(std::ceil(std::max(def.corner, def.border_width))) + 1;
      if (inset > 1 && inset * 2 < std::min(def.width, def.height)) st.inset = inset;
    }
    return &st;
  }

  const SpriteDef* lookup(SpriteRef ref) {
    if (!ref) return nullptr;
    const SpriteDef* def = assets->sprite(ref);
    if (!def && warned_sprites.insert(ref.key.id()).second) say("UI: no sprite \"" + ref.name() + "\"");
    return def;
  }

  // The frame round what has the keyboard's or the controller's focus: bright, a little outside it.
  void focus_ring(const Rect& r, float scale) {
    const float t = std::max(2.0f, 3.0f * scale), gap = std::max(2.0f, 4.0f * scale);
    const Rect o{r.x - gap - t, r.y - gap - t, r.width + 2 * (gap + t), r.height + 2 * (gap + t)};
    const Color c{1.0f, 0.82f, 0.29f, 1.0f};
    fill_rect({o.x, o.y, o.width, t}, c);
    fill_rect({o.x, o.y + o.height - t, o.width, t}, c);
    fill_rect({o.x, o.y + t, t, o.height - 2 * t}, c);
    fill_rect({o.x + o.width - t, o.y + t, t, o.height - 2 * t}, c);
  }

  // A plain fill samples the sprite atlas's white patch, so it joins the sprites' batch; without
  // the atlas it is drawn untextured, in a batch of its own.
  void fill_rect(const Rect& r, const Color& c) {
    if (c.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    if (!batched) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, c.r8(), c.g8(), c.b8(), c.a8());
      const SDL_FRect f{r.x, r.y, r.width, r.height};
      SDL_RenderFillRectF(renderer, &f);
      return;
    }
    const bool white = make_sprite_atlas();
    const float mid = (static_cast<float>(kWhitePatch) * 0.5f) / static_cast<float>(kSpriteAtlasSize);
    batch.add({white ? sprite_atlas[0] : nullptr, SDL_BLENDMODE_BLEND, false, {}},
              {r.x, r.y, r.x + r.width, r.y + r.height, mid, mid, mid, mid, {c.r8(), c.g8(), c.b8(), c.a8()}});
  }

  void copy_pieces(const SpriteTexture& t, const Rect& r, float scale, SDL_Color tint, SDL_BlendMode blend,
                   const SDL_Rect* clip) {
    const int x0 = round_px(r.x), x3 = round_px(r.x + r.width);
    const int y0 = round_px(r.y), y3 = round_px(r.y + r.height);
    const auto key = [&](bool filtered) {
      UiBatcher::Key k{filtered ? t.linear : t.nearest, blend, clip != nullptr, {}};
      if (clip) k.clip = *clip;
      return k;
    };
    if (t.inset == 0) {
      const SDL_Rect dst{x0, y0, x3 - x0, y3 - y0};
      copy(key(true), {t.x, t.y, t.width, t.height}, t.tex_w, t.tex_h, dst, tint);
      return;
    }
    // Corners keep their shape; edges stretch one way, the middle both ways.
    const float ds = static_cast<float>(t.inset) * scale;
    const int xs[4] = {x0, round_px(r.x + ds), round_px(r.x + r.width - ds), x3};
    const int ys[4] = {y0, round_px(r.y + ds), round_px(r.y + r.height - ds), y3};
    const int sx[4] = {0, t.inset, t.width - t.inset, t.width};
    const int sy[4] = {0, t.inset, t.height - t.inset, t.height};
    // Edges and middle are smooth runs of colour (a gradient at most), so nearest sampling looks the
    // same there and is several times cheaper on the software renderer than filtering.
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
        const SDL_Rect dst{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        if (dst.w <= 0 || dst.h <= 0) continue;
        const bool corner = i != 1 && j != 1;
        copy(key(corner), {t.x + src.x, t.y + src.y, src.w, src.h}, t.tex_w, t.tex_h, dst, tint);
      }
    }
  }

  static bool flat(const SpriteDef& d) {
    return d.shape == "round_box" && d.corner <= 0.0f && (d.border_width <= 0.0f || d.border.a <= 0.0f) &&
           d.fill == d.fill_to;
  }

  // `ui_scale`: how large corners may grow (a panel stretched to a dialog keeps slim borders).
  void draw_sprite(const SpriteDef& def, const Rect& r, const Color& tint, float fill, float ui_scale,
                   bool bright = false) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0.0f || tint.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    if (flat(def)) {
      // A plain box (a dialog backdrop) is a filled rectangle: far cheaper than a stretched texture
      // on the software renderer, and the same picture.
      const Color c{def.fill.r * tint.r, def.fill.g * tint.g, def.fill.b * tint.b, def.fill.a * tint.a};
      fill_rect({r.x, r.y, r.width * fill, r.height}, bright ? c.scaled(1.4f) : c);
      return;
    }
    const SpriteTexture* t = texture_of(def);
    if (!t) return;
    const float scale = std::min({r.width / static_cast<float>(t->width), r.height / static_cast<float>(t->height),
                                  std::max(ui_scale, 0.01f)});
    // Filling crops from the left: the sprite keeps its place and shape, only its right part goes.
    SDL_Rect clip{};
    if (fill < 1.0f) {
      clip = {round_px(r.x), round_px(r.y) - 1, round_px(r.x + r.width * fill) - round_px(r.x), round_px(r.height) + 2};
      if (clip.w <= 0) return;
      if (SDL_RenderIsClipEnabled(renderer) == SDL_TRUE) {
        SDL_Rect old_clip{};
        SDL_RenderGetClipRect(renderer, &old_clip);
        SDL_IntersectRect(&clip, &old_clip, &clip);
      }
    }
    const SDL_Color c{tint.r8(), tint.g8(), tint.b8(), tint.a8()};
    copy_pieces(*t, r, scale, c, SDL_BLENDMODE_BLEND, fill < 1.0f ? &clip : nullptr);
    if (bright) {
      const SDL_Color lit{c.r, c.g, c.b, static_cast<uint8_t>(tint.a8() * 2 / 5)};
      copy_pieces(*t, r, scale, lit, SDL_BLENDMODE_ADD, fill < 1.0f ? &clip : nullptr);
    }
  }

  void draw_image(const UiImage& img, const Rect& r, float k, bool bright, float alpha) {
    const Color tint = img.color.with_alpha(img.color.a * alpha);
    if (const SpriteDef* def = lookup(img.sprite)) {
      draw_sprite(*def, r, tint, img.fill_amount, k, bright);
    } else {
      const float fill = std::clamp(img.fill_amount, 0.0f, 1.0f);
      fill_rect({r.x, r.y, r.width * fill, r.height}, bright ? tint.scaled(1.3f) : tint);
    }
  }
};

UiRenderer::UiRenderer(const UiAssets& assets, SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(&assets, renderer)) {
  SDL_RendererInfo info;
  impl_->batched = !(SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0);
}

void UiRenderer::set_batched(bool on) {
  impl_->flush();
  impl_->batched = on;
}

bool UiRenderer::batched() const { return impl_->batched; }
UiRenderer::~UiRenderer() = default;

void UiRenderer::set_log(Log* log) { impl_->log = log; }

void UiRenderer::set_fonts(std::string regular, std::string bold) {
  Impl& im = *impl_;
  im.close_fonts();
  im.flush();
  im.drop_texts();
  im.font_paths[0] = std::move(regular);
  im.font_paths[1] = std::move(bold);
  im.font_missing[0] = im.font_paths[0].empty();
  im.font_missing[1] = im.font_paths[1].empty();
}

UiRenderer::Stats UiRenderer::stats() const {
  Stats s = impl_->stats;
  s.cached_texts = impl_->texts.size();
  return s;
}

void UiRenderer::draw_ui(Engine& engine, const Screen& screen) {
  Impl& im = *impl_;
  if (!im.log) im.log = &engine.log();
  ++im.frame;
  im.stats.draw_calls = 0;
  if (im.frame % 60 == 0) im.evict(false);

  const BehaviourType& image_type = BehaviourType::of<UiImage>();
  const BehaviourType& label_type = BehaviourType::of<UiLabel>();
  const BehaviourType& button_type = BehaviourType::of<UiButton>();
  im.order.clear();
  for (GameObject* o : engine.objects()) {
    if (!o->active_in_hierarchy()) continue;
    for (const auto& b : o->behaviours()) {
      if (b->destroyed() || !b->enabled()) continue;
      const BehaviourType* t = &b->type();
      if (t == &image_type || t == &label_type || t == &button_type)
        im.order.emplace_back(static_cast<const UiElement*>(b.get())->layer, b.get());
    }
  }
  std::stable_sort(im.order.begin(), im.order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const WholeTarget target(im.renderer);
  const UiFocus* focus = engine.service<UiFocus>();
  const Input* input = engine.service<Input>();
  const UiButton* focused = focus && focus->visible() ? focus->focused(engine) : nullptr;
  for (const auto& [layer, b] : im.order) {
    const BehaviourType* t = &b->type();
    const UiElement::Placement at = static_cast<const UiElement*>(b)->place(screen);
    const Rect r = target.moved(at.rect);
    if (t == &label_type) {
      const auto& l = *static_cast<const UiLabel*>(b);
      im.draw_text(l.text, r, l.align, std::max(1, round_px(static_cast<float>(l.font_size) * at.scale)), l.bold,
                   l.color, l.shadow);
    } else if (t == &image_type) {
      im.draw_image(*static_cast<const UiImage*>(b), r, at.scale, false, 1.0f);
    } else {
      const auto& button = *static_cast<const UiButton*>(b);
      if (button.touch_control && input && !input->touch_buttons_shown()) continue;
      const float alpha = button.held() ? 1.0f : std::clamp(button.idle_alpha, 0.0f, 1.0f);
      im.draw_image(button, r, at.scale, button.held(), alpha);
      im.draw_text(button.caption, r, TextAlign::middle_center,
                   std::max(1, round_px(static_cast<float>(button.font_size) * at.scale)), true,
                   Color::white().with_alpha(alpha), true);
      if (&button == focused) im.focus_ring(r, at.scale);
    }
  }
  im.flush();
}

void UiRenderer::draw_joystick(const JoystickState& j, const Screen& screen) {
  if (!j.held || !j.by_touch) return;
  Impl& im = *impl_;
  static const SpriteRef base_name("joystick_base"), knob_name("joystick_knob");
  const SpriteDef* base = im.assets->sprite(base_name);
  const SpriteDef* knob = im.assets->sprite(knob_name);
  const float rb = j.radius * 1.2f, rk = j.radius * 0.45f;
  const WholeTarget target(im.renderer);
  im.draw_sprite(base ? *base : builtin_ring(), target.moved({j.base.x - rb, j.base.y - rb, rb * 2, rb * 2}),
                 Color::white().with_alpha(0.45f), 1.0f, screen.hud_scale());
  im.draw_sprite(knob ? *knob : builtin_knob(), target.moved({j.knob.x - rk, j.knob.y - rk, rk * 2, rk * 2}),
                 Color::white().with_alpha(0.7f), 1.0f, screen.hud_scale());
  im.flush();
}

void UiRenderer::draw_gui(const Gui& gui, const Screen& screen) {
  Impl& im = *impl_;
  // Corners and borders follow the size dialogs are laid out at, which on a phone held upright is
  // larger than the view's.
  const float k = screen.dialog_rect().height / 720.0f;
  const WholeTarget target(im.renderer);
  for (const GuiCommand& c : gui.commands()) {
    const Rect rect = target.moved(c.rect);
    const GuiStyle& st = c.style;
    const int size = st.font_size > 0 ? st.font_size : gui.font_size_of(st);
    const float pad = static_cast<float>(size) * 0.3f;
    switch (c.kind) {
      case GuiCommand::Kind::box:
        if (const SpriteDef* bg = im.lookup(st.background)) im.draw_sprite(*bg, rect, Color::white(), 1.0f, k);
        else im.fill_rect(rect, st.background_color);
        im.draw_text(c.text, rect, st.alignment, size, true, st.normal_text, false, st.content_offset, pad);
        break;
      case GuiCommand::Kind::label:
        im.draw_text(c.text, rect, st.alignment, size, false, st.normal_text, false, st.content_offset, pad);
        break;
      case GuiCommand::Kind::button: {
        const SpriteDef* pressed = c.pressed_look ? im.lookup(st.pressed_background) : nullptr;
        const SpriteDef* bg = im.lookup(st.background);
        if (pressed) im.draw_sprite(*pressed, rect, Color::white(), 1.0f, k);
        else if (bg) im.draw_sprite(*bg, rect, Color::white(), 1.0f, k, c.pressed_look);
        else im.fill_rect(rect, c.pressed_look ? st.hover_background_color : st.background_color);
        im.draw_text(c.text, rect, st.alignment, size, true, st.normal_text, true, st.content_offset, pad);
        if (c.focused) im.focus_ring(rect, k);
        break;
      }
      case GuiCommand::Kind::texture:
        if (const SpriteDef* def = im.lookup(c.texture)) im.draw_sprite(*def, rect, Color::white(), 1.0f, k);
        break;
    }
  }
  im.flush();
}

}  // namespace engine
