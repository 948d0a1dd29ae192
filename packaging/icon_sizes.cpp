// Shrinks the icon the game draws (zonefall --headless --scene Icon, a large square PNG) to the
// desktop's icon sizes. Each small pixel is the average of the large pixels it covers, weighted by
// how much of each it covers, with colours weighted by their alpha so the see-through sky does not
// darken the ship's edges: the small icons come out smooth where the renderer's edges are hard.
//
//   icon_sizes LARGE.png OUT_DIR NAME SIZE...   writes OUT_DIR/SIZExSIZE/apps/NAME.png

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Pixels {
  int w = 0, h = 0;
  std::vector<float> rgba;  // premultiplied, 0..1
};

bool load(const char* path, Pixels& out) {
  SDL_Surface* loaded = IMG_Load(path);
  if (!loaded) {
    std::fprintf(stderr, "icon_sizes: cannot read %s: %s\n", path, IMG_GetError());
    return false;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  out.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const float a = static_cast<float>(row[x * 4 + 3]) / 255.0f;
      float* p = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(s->w) + static_cast<size_t>(x)) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<float>(row[x * 4 + c]) / 255.0f * a;
      p[3] = a;
    }
  }
  SDL_FreeSurface(s);
  return true;
}

// How much of source cell i (of n) falls inside [lo, hi), in source cells.
float overlap(int i, float lo, float hi) {
  return std::max(0.0f, std::min(hi, static_cast<float>(i + 1)) - std::max(lo, static_cast<float>(i)));
}

bool write_shrunk(const Pixels& big, int size, const std::filesystem::path& file) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const float fx = static_cast<float>(big.w) / static_cast<float>(size);
  const float fy = static_cast<float>(big.h) / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    const float y0 = static_cast<float>(y) * fy, y1 = y0 + fy;
    for (int x = 0; x < size; ++x) {
      const float x0 = static_cast<float>(x) * fx, x1 = x0 + fx;
      float sum[4] = {0, 0, 0, 0}, weight = 0;
      for (int sy = static_cast<int>(y0); sy < std::min(big.h, static_cast<int>(std::ceil(y1))); ++sy) {
        const float wy = overlap(sy, y0, y1);
        for (int sx = static_cast<int>(x0); sx < std::min(big.w, static_cast<int>(std::ceil(x1))); ++sx) {
          const float wgt = wy * overlap(sx, x0, x1);
          const float* p = &big.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(big.w) + static_cast<size_t>(sx)) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c] * wgt;
          weight += wgt;
        }
      }
      const float a = weight > 0 ? sum[3] / weight : 0.0f;
      for (int c = 0; c < 3; ++c) {
        const float v = a > 0 ? sum[c] / weight / a : 0.0f;  // back from premultiplied
        row[x * 4 + c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      }
      row[x * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  if (!ok) std::fprintf(stderr, "icon_sizes: cannot write %s: %s\n", file.string().c_str(), IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: icon_sizes LARGE.png OUT_DIR NAME SIZE...\n");
    return 2;
  }
  Pixels big;
  if (!load(argv[1], big)) return 1;
  if (big.w != big.h) {
    std::fprintf(stderr, "icon_sizes: %s is %dx%d, not square\n", argv[1], big.w, big.h);
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > big.w) {
      std::fprintf(stderr, "icon_sizes: size %s is not between 1 and %d\n", argv[i], big.w);
      return 2;
    }
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    if (!write_shrunk(big, size, std::filesystem::path(argv[2]) / dir / "apps" / (std::string(argv[3]) + ".png")))
      return 1;
  }
  return 0;
}
