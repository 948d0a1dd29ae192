// The game scene's HUD and dialogs on the window shapes players bring: 16:9 screens, phones held
// upright and wide phones. Every item stays on the window, apart from the others and large enough
// to read; a finger put where FIRE, POWER and pause are drawn presses them; the dialogs keep their
// 16:9 geometry and grow on a narrow window. Pictures are checked by regions, never hashes; with
// ZONEFALL_RENDER_PNG set to a folder they are kept there.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "engine/render/ui_renderer.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/player/player_controller1.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using engine::Rect;
using Ship = game::PlayerController1;

// Text smaller than this many real pixels is hard to read on a phone.
constexpr float kReadablePx = 16.0f;

struct Shape {
  int width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
// 16:9, phones held upright, wide phones, and a desktop's 16:10 and a tablet's 4:3 between them.
const std::vector<Shape> kShapes{{1280, 720},  {1920, 1080}, {720, 1560}, {1080, 2340},
                                 {2340, 1080}, {2400, 1080}, {1280, 800}, {2048, 1536}};

class HudTest : public ::testing::Test {
 protected:
  void TearDown() override { reset_bar(); }
  static void reset_bar() {
    game::run_state.ship.bounce_cnt = game::run_state.ship.magicb_cnt = game::run_state.ship.speed_cnt = 0;
    game::run_state.ship.isdouble = game::run_state.ship.islaser = game::run_state.ship.ismissile = false;
  }

  void boot(const Shape& shape) {
    game::run_state.menu.which_zone = 1;
    session.reset();
    data = std::make_unique<testing_support::TempDir>();
    app::Options o = testing_support::headless_options(data->path());
    o.scene = "snake1";
    session = std::make_unique<app::Session>(o);
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen::fit(shape.width, shape.height));
    session->presentation().feed_input = [this](engine::Input& in) {
      for (const SDL_Event& ev : pending) in.handle_event(ev, screen());
      pending.clear();
    };
    frame();
  }

  void frame() { session->engine().frame(1.0 / 60.0); }
  engine::Engine& engine() { return session->engine(); }
  const engine::Screen& screen() { return session->presentation().screen(); }
  game::GameUI& ui() { return *engine().find_object_of_type<game::GameUI>(); }
  engine::GameObject& named(const std::string& name) {
    for (engine::GameObject* o : engine().objects())
      if (o->name() == name && !o->destroy_pending()) return *o;
    throw std::runtime_error("no object " + name);
  }
  // Where an element is drawn, in window pixels.
  Rect on_window(const Rect& view_rect) {
    return {view_rect.x + static_cast<float>(screen().offset_x), view_rect.y + static_cast<float>(screen().offset_y),
            view_rect.width, view_rect.height};
  }
  Rect drawn(const std::string& name) {
    return on_window(named(name).get_component<engine::UiElement>()->rect(screen()));
  }

  // A finger going down (and in the next frame up) at a window pixel, as SDL reports it: in 0..1 of
  // the window.
  void finger(Uint32 type, engine::vec2 window_px) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = 7;
    ev.tfinger.x = window_px.x / static_cast<float>(screen().window_width);
    ev.tfinger.y = window_px.y / static_cast<float>(screen().window_height);
    pending.push_back(ev);
    frame();
  }
  void tap(engine::vec2 window_px) {
    finger(SDL_FINGERDOWN, window_px);
    finger(SDL_FINGERUP, window_px);
  }
  static engine::vec2 centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  // The whole window as the run draws it, 0xAARRGGBB row by row.
  std::vector<uint32_t> draw_window(const std::string& png) { return testing_support::draw_frame(*session, png, true); }
  uint32_t pixel(const std::vector<uint32_t>& px, engine::vec2 at) {
    return px[static_cast<size_t>(static_cast<int>(at.y) * screen().window_width + static_cast<int>(at.x))] & 0xffffffu;
  }
  // Pixels in a window rectangle for which `pred(r, g, b)` holds.
  template <class P>
  int count(const std::vector<uint32_t>& px, const Rect& r, P pred) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        const uint32_t c = pixel(px, {static_cast<float>(x), static_cast<float>(y)});
        n += pred(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xff), static_cast<int>(c & 0xff)) ? 1 : 0;
      }
    return n;
  }

  std::unique_ptr<testing_support::TempDir> data;
  std::unique_ptr<app::Session> session;
  std::vector<SDL_Event> pending;
};

// The HUD as drawn now: every shown element with its rectangle and, for text, its size in pixels.
struct Item {
  const engine::UiElement* element;
  Rect rect;
  float text_px;  // 0: no text
};

TEST_F(HudTest, EveryItemStaysOnTheWindowApartFromTheOthersAndReadable) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name());
    boot(shape);
    const engine::Screen& s = screen();
    const Rect window = s.window_rect();
    const bool tall = s.hud_bands();
    std::vector<Item> items;
    for (engine::GameObject* o : engine().objects()) {
      if (!o->active_in_hierarchy()) continue;
      for (auto* e : o->get_components_in_children<engine::UiElement>()) {
        if (&e->game_object() != o || !e->enabled()) continue;
        const engine::UiElement::Placement at = e->place(s);
        float text_px = 0;
        if (const auto* l = dynamic_cast<const engine::UiLabel*>(e); l && !l->text.empty())
          text_px = static_cast<float>(l->font_size) * at.scale;
        if (const auto* b = dynamic_cast<const engine::UiButton*>(e); b && !b->caption.empty())
          text_px = static_cast<float>(b->font_size) * at.scale;
        items.push_back({e, at.rect, text_px});
      }
    }
    ASSERT_GE(items.size(), 25u) << "lives, labels, six slots with captions and three buttons";
    for (const Item& it : items) {
      const std::string& name = it.element->game_object().name();
      EXPECT_TRUE(it.rect.inside(window)) << name << " leaves the window";
      if (it.text_px > 0) {
        EXPECT_GE(it.text_px, kReadablePx) << name << "'s text is too small to read";
      }
      // On a phone held upright the HUD lives in the bands and leaves the whole picture to the play.
      if (tall) {
        EXPECT_FALSE(it.rect.overlaps(s.view_rect())) << name << " covers the play";
      }
    }
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const engine::GameObject &a = items[i].element->game_object(), &b = items[j].element->game_object();
        if (a.parent() == &b || b.parent() == &a) continue;  // a slot and its own caption
        EXPECT_FALSE(items[i].rect.overlaps(items[j].rect)) << a.name() << " overlaps " << b.name();
      }
    // The touch buttons stay large enough for a thumb.
    for (const char* name : {"FireRight", "BarButton", "PauseButton"}) {
      const Rect r = drawn(name);
      EXPECT_GE(std::min(r.width, r.height), 60.0f) << name;
    }
  }
}

TEST_F(HudTest, AFingerWhereTheButtonsAreDrawnPressesThem) {
  for (const Shape& shape : {Shape{720, 1560}, Shape{2340, 1080}, Shape{1280, 720}}) {
    SCOPED_TRACE(shape.name());
    boot(shape);
    Ship* ship = engine().find_object_of_type<Ship>();
    ASSERT_NE(ship, nullptr);
    const auto px = draw_window("hud_buttons_" + shape.name() + ".png");
    const Rect fire = drawn("FireRight"), power = drawn("BarButton"), pause = drawn("PauseButton");
    // What is drawn at each button's middle is that button: red FIRE, amber POWER, blue pause.
    // (The captions cover the round buttons' middles: looked at below them.)
    const uint32_t f = pixel(px, {centre(fire).x, fire.y + fire.height * 0.8f}),
                   p = pixel(px, {centre(power).x, power.y + power.height * 0.8f}), q = pixel(px, centre(pause));
    const auto r = [](uint32_t c) { return static_cast<int>(c >> 16); };
    const auto g = [](uint32_t c) { return static_cast<int>((c >> 8) & 0xff); };
    const auto b = [](uint32_t c) { return static_cast<int>(c & 0xff); };
    EXPECT_GT(r(f), b(f) + 40) << std::hex << f;
    EXPECT_GT(r(p), b(p) + 30) << std::hex << p;
    EXPECT_GT(g(p), b(p)) << std::hex << p;
    EXPECT_GT(b(q), r(q) + 20) << std::hex << q;

    // A finger beside FIRE, on the play, does not fire; one on it does, until it lifts.
    finger(SDL_FINGERDOWN, {fire.x - fire.width * 0.6f, fire.y - fire.height * 0.6f});
    EXPECT_FALSE(ship->but_onfire);
    finger(SDL_FINGERUP, {fire.x - fire.width * 0.6f, fire.y - fire.height * 0.6f});
    finger(SDL_FINGERDOWN, {fire.x + fire.width * 0.3f, fire.y + fire.height * 0.7f});
    EXPECT_TRUE(ship->but_onfire);
    finger(SDL_FINGERUP, {fire.x + fire.width * 0.3f, fire.y + fire.height * 0.7f});
    EXPECT_FALSE(ship->but_onfire);

    game::run_state.ship.bounce_cnt = 2;  // MISSILE lit
    tap(centre(power));
    EXPECT_TRUE(game::run_state.ship.ismissile);
    EXPECT_EQ(game::run_state.ship.bounce_cnt, 0);

    tap(centre(pause));
    EXPECT_EQ(ui().Mode, game::GameUI::kPaused);
    reset_bar();
  }
}

// The dialog's geometry for a screen of w x h, placed at `at`.
struct DialogRects {
  Rect box, first, second;
};
DialogRects formulas(const Rect& at) {
  const int w = static_cast<int>(at.width), h = static_cast<int>(at.height);
  const float bw = 0.6f * static_cast<float>(w / 2), bh = static_cast<float>(h / 6);
  const float bx = at.x + static_cast<float>(w / 2) - 0.5f * bw, y1 = at.y + bh + static_cast<float>(h / 4);
  return {{at.x + static_cast<float>(w / 4), at.y + static_cast<float>(h / 4), static_cast<float>(w / 2),
           0.6f * static_cast<float>(h)},
          // Each button a tenth of its height inside its place, so the two never touch.
          {bx, y1 + 0.1f * bh, bw, bh - 0.2f * bh},
          {bx, y1 + bh + 0.1f * bh, bw, bh - 0.2f * bh}};
}

TEST_F(HudTest, DialogsKeepTheirGeometryAt16By9AndGrowOnANarrowWindow) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name());
    boot(shape);
    const engine::Screen& s = screen();
    ui().Pause_But();
    frame();
    ASSERT_EQ(ui().Mode, game::GameUI::kPaused);
    const engine::Gui& gui = *engine().service<engine::Gui>();
    const auto find = [&](engine::GuiCommand::Kind kind, const std::string& text) -> const engine::GuiCommand* {
      for (const engine::GuiCommand& c : gui.commands())
        if (c.kind == kind && c.text == text) return &c;
      return nullptr;
    };
    const engine::GuiCommand* box = find(engine::GuiCommand::Kind::box, "Pause");
    const engine::GuiCommand* resume = find(engine::GuiCommand::Kind::button, "Resume");
    const engine::GuiCommand* menu = find(engine::GuiCommand::Kind::button, "Main menu");
    ASSERT_TRUE(box && resume && menu);
    // On 16:9 and wider windows the dialog's screen is the view; on a narrower one it is as wide as
    // the window, higher than the view and centred on it.
    const Rect dialog_screen = s.dialog_rect();
    if (s.window_width * 9 >= s.window_height * 16) {
      EXPECT_EQ(dialog_screen, s.view_rect());
    } else {
      EXPECT_EQ(dialog_screen.width, static_cast<float>(s.window_width));
      EXPECT_GT(dialog_screen.height, static_cast<float>(s.height));
      EXPECT_LE(dialog_screen.height, static_cast<float>(s.window_height));
      EXPECT_NEAR(dialog_screen.y + dialog_screen.height / 2, s.height / 2.0f, 1.0f);
    }
    const DialogRects want = formulas(dialog_screen);
    // The pause box stands aside from the ship (or in a band below the view); its buttons keep
    // their places within it.
    const float dx = box->rect.x + box->rect.width / 2 - (want.box.x + want.box.width / 2),
                dy = box->rect.y - want.box.y;
    EXPECT_EQ(box->rect.height, want.box.height);
    EXPECT_EQ(resume->rect, (Rect{want.first.x + dx, want.first.y + dy, want.first.width, want.first.height}));
    EXPECT_EQ(menu->rect, (Rect{want.second.x + dx, want.second.y + dy, want.second.width, want.second.height}));
    EXPECT_TRUE(resume->rect.inside(box->rect) && menu->rect.inside(box->rect));
    EXPECT_EQ(box->style.font_size, static_cast<int>(dialog_screen.height) / 15);
    EXPECT_EQ(menu->style.font_size, static_cast<int>(dialog_screen.height) / 17);
    EXPECT_GE(menu->style.font_size, 28) << "a dialog button reads at arm's length";
    EXPECT_TRUE(box->rect.inside(s.window_rect()));
    // The backdrop dims the whole window, HUD bands included.
    for (const engine::GuiCommand& c : gui.commands())
      if (c.kind == engine::GuiCommand::Kind::texture) {
        EXPECT_EQ(c.rect, s.window_rect());
      }

    // "Resume" answers a finger where it is drawn.
    tap(centre(on_window(resume->rect)));
    EXPECT_EQ(ui().Mode, game::GameUI::kPlaying);
    EXPECT_EQ(engine().time().time_scale(), 1.0f);

    // The continue offer stands where the formulas put it.
    ui().Mode = game::GameUI::kContinue;
    frame();
    const engine::GuiCommand* offer = find(engine::GuiCommand::Kind::box, "Continue?");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->rect, want.box);
    EXPECT_EQ(find(engine::GuiCommand::Kind::button, "OK")->rect, want.first);
  }
}

TEST_F(HudTest, ThePauseDialogLeavesTheShipInSightWhereverItFlies) {
  // 16:9, a phone held upright (the box goes to the band below the view) and 16:10 (the dialog's
  // screen is higher than the view).
  for (const Shape& shape : {Shape{1280, 720}, Shape{720, 1560}, Shape{1280, 800}}) {
    SCOPED_TRACE(shape.name());
    boot(shape);
    Ship* ship = engine().find_object_of_type<Ship>();
    const engine::Camera* camera = engine::Camera::current(engine());
    ASSERT_TRUE(ship && camera);
    const engine::Gui& gui = *engine().service<engine::Gui>();
    // Left, middle and right of the lane, high and low.
    for (const engine::vec2 at : {engine::vec2{-12, 1}, engine::vec2{-4, -5}, engine::vec2{0, 1}, engine::vec2{0.5f, 8},
                                  engine::vec2{6, -5}, engine::vec2{11, 7}}) {
      SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
      ship->game_object().set_position({at.x, at.y, 0.0f});
      ui().Pause_But();
      frame();
      ASSERT_EQ(ui().Mode, game::GameUI::kPaused);
      // The ship's hull (its collider) and its flame behind it, in view pixels from the top.
      const float h = static_cast<float>(screen().height);
      const engine::vec3 a = camera->world_to_screen({at.x - 1.6f, at.y - 0.25f, 0.0f}, screen());
      const engine::vec3 b = camera->world_to_screen({at.x + 0.95f, at.y + 0.25f, 0.0f}, screen());
      const Rect hull{a.x, h - b.y, b.x - a.x, b.y - a.y};
      ASSERT_TRUE(hull.inside(screen().view_rect())) << "the ship is in the picture";
      int drawn = 0;
      for (const engine::GuiCommand& c : gui.commands()) {
        if (c.kind == engine::GuiCommand::Kind::texture) continue;  // the backdrop only dims
        ++drawn;
        EXPECT_FALSE(c.rect.overlaps(hull)) << "\"" << c.text << "\" covers the ship";
      }
      EXPECT_GE(drawn, 4) << "the box and its three buttons";
      ui().Mode = game::GameUI::kPlaying;
      engine().time().set_time_scale(1.0f);
    }
  }
}

TEST_F(HudTest, ScreenshotsShowTheHudInTheBandsOfATallWindowAndBesideTheViewOfAWideOne) {
  const auto lit = [](int r, int g, int b) { return r + g + b > 150; };
  {
    SCOPED_TRACE("720x1560");
    boot({720, 1560});
    const auto px = draw_window("hud_tall.png");
    const engine::Screen& s = screen();
    const float view_top = static_cast<float>(s.offset_y), view_bottom = view_top + static_cast<float>(s.height);
    // Lives, score and the zone above the picture; the bar just below it; FIRE at the bottom, under
    // the thumb.
    for (const char* name : {"PlayLift1", "PlayLift4", "ScoreObj", "ZoneText", "UI_HiScore"}) {
      const Rect r = drawn(name);
      EXPECT_LE(r.y + r.height, view_top) << name;
      EXPECT_GT(count(px, r, lit), 20) << name << " is drawn where it is laid out";
    }
    for (int n = 1; n <= 6; ++n) {
      const Rect r = drawn("Bounce_B" + std::to_string(n));
      EXPECT_GE(r.y, view_bottom);
      EXPECT_LT(r.y, view_bottom + 40) << "the bar sits right under the picture";
      EXPECT_GT(count(px, r, lit), 20) << "slot " << n << " is drawn";
    }
    const Rect fire = drawn("FireRight");
    EXPECT_GE(fire.y, s.window_height * 0.85f);
    EXPECT_GT(count(px, fire, [](int r, int, int b) { return r > b + 40; }), fire.width * fire.height / 3);
    // The band between the bar and the buttons stays black: nothing is drawn there by mistake.
    EXPECT_EQ(count(px, {0, view_bottom + 80, 720, fire.y - view_bottom - 100}, lit), 0);
  }
  {
    SCOPED_TRACE("2340x1080");
    boot({2340, 1080});
    const auto px = draw_window("hud_wide.png");
    const engine::Screen& s = screen();
    // FIRE stands mostly in the right-hand band beside the view; the left band stays black.
    const Rect fire = drawn("FireRight");
    const float view_right = static_cast<float>(s.offset_x + s.width);
    EXPECT_GT(fire.x + fire.width / 2, view_right);
    EXPECT_GT(count(px, {view_right, fire.y, fire.x + fire.width - view_right, fire.height},
                    [](int r, int, int b) { return r > b + 40; }),
              1000);
    EXPECT_EQ(count(px, {0, 0, static_cast<float>(s.offset_x), static_cast<float>(s.window_height)}, lit), 0);
  }
}

}  // namespace
