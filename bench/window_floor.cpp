// The fixed cost of a window, apart from the game: SDL's window and GL renderer opened the way the
// game opens them, one textured and one filled shape drawn a frame, and nothing else. Prints the
// time from the process's start to its first presented frame, and how long opening took; run under
// /usr/bin/time it gives the peak memory the driver alone takes. bench/startup.sh runs it beside
// the game, so what the game adds can be told from what the driver (Mesa's software GL under a
// virtual X server) costs whatever the program.
//
//   window_floor [FRAMES] [DRIVER]   (default 120 frames, SDL's own choice of renderer)
//
// DRIVER names one of SDL's renderers ("software", "opengl", "opengles2"): "software" draws with
// SDL's own rasteriser into the window's surface, shown without GL (SDL would otherwise show that
// surface through a GL texture), so no GL driver and no LLVM is loaded: what a first frame costs
// without the GL driver.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame_stats.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
  const Uint64 begin = SDL_GetPerformanceCounter();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (argc > 2) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, argv[2]);
    // Else SDL shows the software renderer's surface through a GL texture, loading the driver after all.
    if (std::strcmp(argv[2], "software") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  const double opened =
      static_cast<double>(SDL_GetPerformanceCounter() - begin) / static_cast<double>(SDL_GetPerformanceFrequency());
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
  static Uint32 pixels[64 * 64];
  for (Uint32& p : pixels) p = 0xff80c0ffu;
  SDL_UpdateTexture(texture, nullptr, pixels, 64 * sizeof(Uint32));
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  double first = -1;
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 20, 30, 60, 255);
    SDL_RenderClear(renderer);
    const SDL_Color c{255, 255, 255, 255};
    const SDL_Vertex tri[3] = {{{100, 100}, c, {0, 0}}, {{900, 150}, c, {1, 0}}, {{300, 650}, c, {0, 1}}};
    SDL_RenderGeometry(renderer, texture, tri, 3, nullptr, 0);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 200, 80, 40, 128);
    const SDL_Rect box{600, 300, 400, 200};
    SDL_RenderFillRect(renderer, &box);
    SDL_RenderPresent(renderer);
    if (i == 0) first = app::seconds_since_process_start();
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  std::printf("first frame ms %.0f after process start\nwindow ms %.0f\nrenderer %s\n", first * 1000.0, opened * 1000.0,
              info.name ? info.name : "?");
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
