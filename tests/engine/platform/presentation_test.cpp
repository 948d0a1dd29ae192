// The windowed presentation under SDL's dummy video driver: a real focus event from the window
// reaches the scene's behaviours.

#include "engine/platform/presentation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "helpers/temp_dir.h"

namespace {

// Records each focus change a behaviour is told of, so the test can follow an event from SDL's
// queue through the presentation and the engine's frame to a component. Between a push and its
// check the test calls nothing but Engine::frame(), so the frame itself has to drain the queue.
class FocusWatcher : public engine::Behaviour {
 public:
  std::vector<bool> heard;
  void on_application_focus(bool focused) override { heard.push_back(focused); }
};

TEST(PresentationWindow, FocusEventsReachTheBehaviours) {
  testing_support::TempDir folder;
  engine::Engine e;
  engine::Presentation p(e);
  p.attach(nullptr);
  std::string why;
  // Without a usable video driver the test is skipped, not failed.
  if (!p.start_window("test", 640, 360, folder.path(), why)) GTEST_SKIP() << "no window here: " << why;
  FocusWatcher& watcher = e.create_object("watcher").add_component<FocusWatcher>();
  e.frame(1.0 / 60.0);

  const auto push = [&](Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    // A window event names its window by ID, so it has to carry this one's.
    ev.window.windowID = SDL_GetWindowID(p.window()->sdl_window());
    SDL_PushEvent(&ev);
  };
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  push(SDL_WINDOWEVENT_FOCUS_LOST);  // said twice, heard once
  e.frame(1.0 / 60.0);
  EXPECT_EQ(watcher.heard, (std::vector<bool>{false}));
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  e.frame(1.0 / 60.0);
  EXPECT_EQ(watcher.heard, (std::vector<bool>{false, true}));
}

}  // namespace
