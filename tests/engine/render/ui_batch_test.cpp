// The UI's batches and atlas shelves: batching must never change what ends up on top, and the
// packer must never hand out overlapping places.

#include "engine/render/ui_batch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Draws quads through UiBatcher onto a software renderer whose target is a plain memory surface,
// then reads the surface's bytes back to see which quad ended on top. The tests add quads under
// keys of texture, blend mode and clip, submit them, and compare the number of draw calls as well
// as the pixels. ShelfPacker needs no renderer and is judged by the places it returns.
class UiBatchTest : public ::testing::Test {
 protected:
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  SDL_Texture* red = nullptr;
  SDL_Texture* blue = nullptr;

  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    red = plain(0xff0000ffu);
    blue = plain(0x0000ffffu);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
  }
  void TearDown() override {
    // Textures go before the renderer that made them, and the renderer before the surface it draws
    // into.
    SDL_DestroyTexture(red);
    SDL_DestroyTexture(blue);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  SDL_Texture* plain(uint32_t rgba) {
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    // RGBA8888 is a packed format, so 0xff0000ff is opaque red on either byte order. The 16 passed
    // as pitch is bytes per row: 4 pixels of 4 bytes.
    std::vector<uint32_t> px(16, rgba);
    SDL_UpdateTexture(t, nullptr, px.data(), 16);
    return t;
  }
  static UiBatcher::Quad quad(float x0, float y0, float x1, float y1) {
    return {x0, y0, x1, y1, 0, 0, 1, 1, {255, 255, 255, 255}};
  }
  // 'r', 'b' or '.' for the pixel's colour.
  char at(int x, int y) const {
    // RGBA32 keeps red, green, blue, alpha in that order in memory, so p[0] is red and p[2] is
    // blue.
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    return p[0] > 200 && p[2] < 50 ? 'r' : p[2] > 200 && p[0] < 50 ? 'b' : '.';
  }
};

TEST_F(UiBatchTest, QuadsJoinEarlierBatchesOnlyPastWhatTheyDoNotOverlap) {
  const UiBatcher::Key r{red, SDL_BLENDMODE_BLEND, false, {}}, b{blue, SDL_BLENDMODE_BLEND, false, {}};
  struct Case {
    const char* what;
    std::vector<std::pair<bool, UiBatcher::Quad>> quads;  // red?, quad
    int calls;
    std::vector<std::pair<SDL_Point, char>> expect;
  };
  // In the second case the last red (30 to 50) overlaps the blue (20 to 60). Joined to the first
  // red it would be painted under the blue and (40,40) would read 'b', so it needs a third call.
  // In the third case x = 20 belongs to the blue quad alone, so the reds may still join.
  const std::vector<Case> cases = {
      {"apart: the second red joins the first",
       {{true, quad(0, 0, 20, 20)}, {false, quad(30, 0, 50, 20)}, {true, quad(60, 0, 80, 20)}},
       2,
       {{{10, 10}, 'r'}, {{40, 10}, 'b'}, {{70, 10}, 'r'}}},
      {"red over blue over red stays so",
       {{true, quad(0, 0, 40, 40)}, {false, quad(20, 20, 60, 60)}, {true, quad(30, 30, 50, 50)}},
       3,
       {{{10, 10}, 'r'}, {{25, 25}, 'b'}, {{40, 40}, 'r'}, {{55, 55}, 'b'}}},
      {"touching edges share no pixel",
       {{true, quad(0, 0, 20, 20)}, {false, quad(20, 0, 40, 20)}, {true, quad(0, 20, 20, 40)}},
       2,
       {{{19, 10}, 'r'}, {{20, 10}, 'b'}, {{10, 20}, 'r'}}},
      {"empty quads are dropped", {{true, quad(10, 10, 10, 30)}}, 0, {{{10, 15}, '.'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    UiBatcher batcher;
    for (const auto& [is_red, q] : c.quads) batcher.add(is_red ? r : b, q);
    EXPECT_EQ(batcher.submit(sdl), c.calls);
    EXPECT_EQ(batcher.batches(), 0u) << "submitting empties the list";
    for (const auto& [p, colour] : c.expect) EXPECT_EQ(at(p.x, p.y), colour) << p.x << "," << p.y;
  }
}

TEST_F(UiBatchTest, AClippedBatchIsClippedAndTheRenderersOwnClipComesBack) {
  const SDL_Rect own{0, 0, 150, 100};
  SDL_RenderSetClipRect(sdl, &own);
  UiBatcher batcher;
  UiBatcher::Key clipped{red, SDL_BLENDMODE_BLEND, true, {0, 0, 30, 100}};
  batcher.add(clipped, quad(0, 0, 60, 20));
  // This quad comes after the clipped one, so the renderer's own clip (up to x = 150) has to be
  // back between the two batches, not just at the end.
  batcher.add({blue, SDL_BLENDMODE_BLEND, false, {}}, quad(0, 40, 200, 60));
  EXPECT_EQ(batcher.submit(sdl), 2);
  EXPECT_EQ(at(25, 10), 'r');
  EXPECT_EQ(at(35, 10), '.') << "cut off by the batch's clip";
  EXPECT_EQ(at(140, 50), 'b');
  EXPECT_EQ(at(160, 50), '.') << "the renderer's own clip held for the unclipped batch";
  SDL_Rect now{};
  SDL_RenderGetClipRect(sdl, &now);
  EXPECT_TRUE(SDL_RenderIsClipEnabled(sdl));
  EXPECT_EQ(now.w, 150);
}

TEST(ShelfPacker, PlacesWithoutOverlapUntilFullAndAgainAfterReset) {
  ShelfPacker p(256, 64);
  std::vector<SDL_Rect> placed;
  const int sizes[][2] = {{100, 20}, {100, 20}, {100, 20}, {30, 12}, {200, 30}, {40, 10}, {256, 5}};
  for (const auto& s : sizes) {
    int x = -1, y = -1;
    // A refusal is allowed here; the count after the loop keeps a packer that refuses too much
    // from passing.
    if (!p.place(s[0], s[1], x, y)) continue;
    const SDL_Rect r{x, y, s[0], s[1]};
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + r.w, 256);
    EXPECT_LE(y + r.h, 64);
    for (const SDL_Rect& o : placed) EXPECT_FALSE(SDL_HasIntersection(&r, &o)) << x << "," << y;
    placed.push_back(r);
  }
  EXPECT_GE(placed.size(), 5u);
  int x = 0, y = 0;
  EXPECT_FALSE(p.place(257, 1, x, y)) << "wider than the texture";
  EXPECT_FALSE(p.place(250, 60, x, y)) << "no room left";
  // The same 250 x 60 request that was just refused must now succeed, and at the origin.
  p.reset();
  EXPECT_TRUE(p.place(250, 60, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace engine
