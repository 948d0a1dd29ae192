/*
 * Turns content colours into four floats, and floats into bytes. A string goes through the hex
 * parser, which divides each digit pair by 255; an array is read component by component and must
 * lie in 0..1. Only the byte getters clamp, so a colour scaled past 1 keeps its floats until it is
 * converted.
 */
#include "engine/render/color.h"

#include <algorithm>
#include <cmath>

#include "engine/core/content_error.h"

namespace engine {

namespace {
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

uint8_t Color::r8() const { return to8(r); }
uint8_t Color::g8() const { return to8(g); }
uint8_t Color::b8() const { return to8(b); }
uint8_t Color::a8() const { return to8(a); }

bool parse_hex_color(std::string_view text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float c[4] = {1, 1, 1, 1};
  // Pair i starts at character 1 + 2i: seven characters give three pairs and leave alpha at 1,
  // nine give four. `out` stays untouched if a digit is bad.
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = hex_digit(text[1 + i * 2]), lo = hex_digit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// `t` is not clamped: outside 0..1 the result runs past `a` or `b`.
Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color FieldCodec<Color>::parse(const toml::node& n, LoadContext& ctx) {
  Color c;
  if (const auto* s = n.as_string()) {
    if (!parse_hex_color(s->get(), c)) content_fail(ctx, n, "not a colour: \"" + s->get() + "\" (use \"#rrggbb\")");
    return c;
  }
  const auto* a = n.as_array();
  if (!a || (a->size() != 3 && a->size() != 4)) wrong_type(ctx, n, type_name);
  float v[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < a->size(); ++i) {
    const toml::node& e = *a->get(i);
    if (e.is_integer()) v[i] = static_cast<float>(e.as_integer()->get());
    else if (e.is_floating_point()) v[i] = static_cast<float>(e.as_floating_point()->get());
    else wrong_type(ctx, e, type_name);
    // Negated so that nan, which TOML allows, fails too.
    if (!(v[i] >= 0.0f && v[i] <= 1.0f)) content_fail(ctx, e, "colour components run from 0 to 1");
  }
  return {v[0], v[1], v[2], v[3]};
}

}  // namespace engine
