#pragma once
// Colours as four floats in 0..1. In content a colour is "#rrggbb", "#rrggbbaa" or [r, g, b(, a)]
// with components in 0..1.

#include <cstdint>
#include <string_view>

#include "engine/core/fields.h"

namespace engine {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  Color scaled(float k) const { return {r * k, g * k, b * k, a}; }
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  uint8_t r8() const;
  uint8_t g8() const;
  uint8_t b8() const;
  uint8_t a8() const;
};

// "#rrggbb" or "#rrggbbaa"; false when `text` is neither.
bool parse_hex_color(std::string_view text, Color& out);
Color lerp(const Color& a, const Color& b, float t);

template <>
struct FieldCodec<Color> {
  using Stored = Color;
  static constexpr const char* type_name = "colour (\"#rrggbb\" or [r, g, b, a])";
  static Stored parse(const toml::node& n, LoadContext& ctx);
  static void apply(Color& f, const Stored& s, const InstanceContext&) { f = s; }
};

}  // namespace engine
