#pragma once
// Turns a sprite's shape into pixels: anti-aliased from the shape's signed distance at each pixel
// centre, so edges are smooth at the sprite's own size without supersampling.

#include <cstdint>
#include <vector>

namespace engine {

struct SpriteDef;

// width x height RGBA bytes (straight alpha), rows top to bottom.
std::vector<uint8_t> rasterise_sprite(const SpriteDef& sprite);

// Distance from the point (pixels, origin top-left) to the shape's outline: negative inside.
float sprite_distance(const SpriteDef& sprite, float x, float y);

}  // namespace engine
