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
#include "engine/render/ui.h"
#include "engine/render/ui_assets.h"

namespace engine {

namespace {

// A string not drawn for this many frames is let go; the cap bounds a run that never ticks.
constexpr uint64_t kTextIdleFrames = 300;
constexpr size_t kTextCacheCap = 1024;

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

struct TextEntry {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  uint64_t last_used = 0;
};

struct SpriteTexture {
  SDL_Texture* texture = nullptr;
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

  ~Impl() {
    for (auto& [k, e] : texts) SDL_DestroyTexture(e.texture);
    for (auto& [k, s] : sprites) SDL_DestroyTexture(s.texture);
    close_fonts();
    if (ttf_ready) TTF_Quit();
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
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, surface);
    TextEntry e{tex, surface->w, surface->h, frame};
    SDL_FreeSurface(surface);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (texts.size() >= kTextCacheCap) evict(true);
    return &texts.emplace(probe, e).first->second;
  }

  // Lets go of strings idle for a while; `oldest` also drops the least recently drawn one.
  void evict(bool oldest) {
    auto victim = texts.end();
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.last_used > kTextIdleFrames) {
        SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
        continue;
      }
      if (victim == texts.end() || it->second.last_used < victim->second.last_used) victim = it;
      ++it;
    }
    if (oldest && texts.size() >= kTextCacheCap && victim != texts.end()) {
      SDL_DestroyTexture(victim->second.texture);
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
    SDL_Rect dst{round_px(x + offset.x), round_px(y + offset.y), e->width, e->height};
    if (shadow) {
      const int d = std::max(1, size / 16);
      SDL_Rect sd{dst.x + d, dst.y + d, dst.w, dst.h};
      SDL_SetTextureColorMod(e->texture, 0, 0, 0);
      SDL_SetTextureAlphaMod(e->texture, static_cast<uint8_t>(color.a8() * 3 / 5));
      SDL_RenderCopy(renderer, e->texture, nullptr, &sd);
    }
    SDL_SetTextureColorMod(e->texture, color.r8(), color.g8(), color.b8());
    SDL_SetTextureAlphaMod(e->texture, color.a8());
    SDL_RenderCopy(renderer, e->texture, nullptr, &dst);
  }

  // --- sprites -----------------------------------------------------------------------------------

  const SpriteTexture* texture_of(const SpriteDef& def) {
    auto [it, fresh] = sprites.try_emplace(&def);
    if (!fresh) return it->second.texture ? &it->second : nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, def.width, def.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    std::vector<uint8_t> rgba = rasterise_sprite(def);
    SDL_LockSurface(surface);
    for (int y = 0; y < def.height; ++y) {
      std::copy_n(rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(def.width) * 4u,
                  static_cast<size_t>(def.width) * 4u,
                  static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch);
    }
    SDL_UnlockSurface(surface);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!tex) return nullptr;
    ++stats.sprite_rasters;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SpriteTexture& st = it->second;
    st = {tex, def.width, def.height, 0};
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

  void fill_rect(const Rect& r, const Color& c) {
    if (c.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r8(), c.g8(), c.b8(), c.a8());
    const SDL_FRect f{r.x, r.y, r.width, r.height};
    SDL_RenderFillRectF(renderer, &f);
  }

  void copy_pieces(const SpriteTexture& t, const Rect& r, float scale) {
    const int x0 = round_px(r.x), x3 = round_px(r.x + r.width);
    const int y0 = round_px(r.y), y3 = round_px(r.y + r.height);
    if (t.inset == 0) {
      const SDL_Rect dst{x0, y0, x3 - x0, y3 - y0};
      SDL_RenderCopy(renderer, t.texture, nullptr, &dst);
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
        SDL_SetTextureScaleMode(t.texture, corner ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer, t.texture, &src, &dst);
      }
    }
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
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
    SDL_Rect old_clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(renderer, &old_clip);
    if (fill < 1.0f) {
      SDL_Rect clip{round_px(r.x), round_px(r.y) - 1, round_px(r.x + r.width * fill) - round_px(r.x),
                    round_px(r.height) + 2};
      if (clip.w <= 0) return;
      if (clipped) SDL_IntersectRect(&clip, &old_clip, &clip);
      SDL_RenderSetClipRect(renderer, &clip);
    }
    SDL_SetTextureColorMod(t->texture, tint.r8(), tint.g8(), tint.b8());
    SDL_SetTextureAlphaMod(t->texture, tint.a8());
    copy_pieces(*t, r, scale);
    if (bright) {
      SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_ADD);
      SDL_SetTextureAlphaMod(t->texture, static_cast<uint8_t>(tint.a8() * 2 / 5));
      copy_pieces(*t, r, scale);
      SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    }
    if (fill < 1.0f) SDL_RenderSetClipRect(renderer, clipped ? &old_clip : nullptr);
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

UiRenderer::UiRenderer(const UiAssets& assets, SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(&assets, renderer)) {}
UiRenderer::~UiRenderer() = default;

void UiRenderer::set_log(Log* log) { impl_->log = log; }

void UiRenderer::set_fonts(std::string regular, std::string bold) {
  Impl& im = *impl_;
  im.close_fonts();
  for (auto& [k, e] : im.texts) SDL_DestroyTexture(e.texture);
  im.texts.clear();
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
}

}  // namespace engine
