// The main menu on the window shapes players bring. On a phone held upright its pieces stack across
// the window's width (title, zone and START, the weapons, the switches) instead of shrinking into the
// view's strip: every piece lies on the window, no two buttons or texts overlap, buttons are large
// enough for a thumb and text reads. On 16:9 and wider windows nothing moves. The exit dialog, the
// video offer and the options screen keep to the same rules.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/screen.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "game/menu/menu_start.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {
using engine::Rect;

constexpr float kReadablePx = 16.0f;
constexpr float kThumbPx = 60.0f;

struct Shape {
  int width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
// Phones held upright, 16:9 to 9:19.5, and a 3:4 tablet (the layout then fits the height); 16:9 screens.
const std::vector<Shape> kUpright{{720, 1280}, {1080, 1920}, {720, 1560}, {1080, 2340}, {1536, 2048}};
const std::vector<Shape> kLandscape{{1280, 720}, {1920, 1080}};

struct Piece {
  const engine::UiElement* element;
  Rect rect;
  float text_px;  // 0: no text
  bool button;
};

class MenuLayoutTest : public ::testing::Test {
 protected:
  void boot(const Shape& shape) {
    session.reset();
    data = std::make_unique<testing_support::TempDir>();
    session = std::make_unique<app::Session>(testing_support::headless_options(data->path()));
    std::ostringstream err;
    ASSERT_LT(session->boot(err), 0) << err.str();
    session->presentation().start_headless(engine::Screen::fit(shape.width, shape.height));
    frame();
    ASSERT_EQ(session->engine().scene_name(), "Menus");
  }
  void frame() { session->engine().frame(1.0 / 60.0); }
  engine::Engine& engine() { return session->engine(); }
  const engine::Screen& screen() { return session->presentation().screen(); }
  game::MenuStart& menu() { return *engine().find_object_of_type<game::MenuStart>(); }
  void show(const std::string& name, bool on) {
    for (engine::GameObject* o : engine().objects())
      if (o->name() == name) o->set_active(on);
  }

  // Every piece shown now, laid out for the screen.
  std::vector<Piece> pieces() {
    std::vector<Piece> out;
    for (engine::GameObject* o : engine().objects()) {
      if (!o->active_in_hierarchy()) continue;
      for (const engine::UiElement* e : o->get_components_in_children<engine::UiElement>()) {
        if (&e->game_object() != o || !e->enabled()) continue;
        const engine::UiElement::Placement at = e->place(screen());
        float text_px = 0;
        const auto* b = dynamic_cast<const engine::UiButton*>(e);
        if (const auto* l = dynamic_cast<const engine::UiLabel*>(e); l && !l->text.empty())
          text_px = static_cast<float>(l->font_size) * at.scale;
        if (b && !b->caption.empty()) text_px = static_cast<float>(b->font_size) * at.scale;
        out.push_back({e, at.rect, text_px, b != nullptr});
      }
    }
    return out;
  }

  // The upright rules for the pieces shown now.
  void expect_upright_layout(const std::vector<Piece>& shown) {
    const Rect window = screen().window_rect();
    for (const Piece& p : shown) {
      const std::string& name = p.element->game_object().name();
      EXPECT_TRUE(p.element->has_upright_place()) << name << " has no place on an upright window";
      if (p.rect.width >= window.width && p.rect.height >= window.height) continue;  // a dialog's backdrop
      EXPECT_TRUE(p.rect.inside(window)) << name << " leaves the window";
      if (p.text_px > 0) {
        EXPECT_GE(p.text_px, kReadablePx) << name << "'s text is too small to read";
      }
      if (p.button) {
        EXPECT_GE(std::min(p.rect.width, p.rect.height), kThumbPx * screen().upright_rect().width / 720.0f)
            << name << " is too small for a thumb";
      }
    }
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const Piece &a = shown[i], &b = shown[j];
        const bool a_text = a.text_px > 0 && !a.button, b_text = b.text_px > 0 && !b.button;
        // Buttons apart from buttons, texts from texts; a text may sit on a button only inside it.
        bool clash = false;
        if (a.button && b.button) clash = a.rect.overlaps(b.rect);
        if (a_text && b_text) clash = a.rect.overlaps(b.rect);
        if (a_text != b_text && (a.button || b.button))
          clash = a.rect.overlaps(b.rect) && !(a.rect.inside(b.rect) || b.rect.inside(a.rect));
        EXPECT_FALSE(clash) << a.element->game_object().name() << " overlaps " << b.element->game_object().name();
      }
  }

  std::unique_ptr<testing_support::TempDir> data;
  std::unique_ptr<app::Session> session;
};

TEST_F(MenuLayoutTest, UprightTheMenuStacksOnTheWindowWithButtonsApartAndLargeEnough) {
  for (const Shape& shape : kUpright) {
    SCOPED_TRACE(shape.name());
    boot(shape);
    ASSERT_TRUE(screen().upright());
    const std::vector<Piece> shown = pieces();
    int buttons = 0;
    for (const Piece& p : shown) buttons += p.button ? 1 : 0;
    ASSERT_GE(buttons, 14) << "arrows, START, eight variants, two switches and OPTIONS";
    expect_upright_layout(shown);
    // Stacked, not squeezed into the view: the title stands above the zone's START, which stands
    // above the switches, and the menu spans most of the window's width.
    const auto rect_of = [&](const char* name) {
      for (const Piece& p : shown)
        if (p.element->game_object().name() == name) return p.rect;
      ADD_FAILURE() << "no " << name;
      return Rect{};
    };
    const Rect title = rect_of("Title"), start = rect_of("StartBut"), music = rect_of("MusicBut");
    EXPECT_LT(title.y + title.height, start.y);
    EXPECT_LT(start.y + start.height, music.y);
    EXPECT_GE(rect_of("WeaponPanel").width, 0.8f * screen().upright_rect().width);

    // The dialogs over it, one at a time.
    for (const char* dialog : {"DialogExit", "DialogVideo"}) {
      SCOPED_TRACE(dialog);
      show(dialog, true);
      frame();
      std::vector<Piece> in_dialog;
      for (const Piece& p : pieces())
        if (p.element->layer >= 20) in_dialog.push_back(p);
      ASSERT_GE(in_dialog.size(), 4u);
      expect_upright_layout(in_dialog);
      for (const Piece& p : in_dialog)
        if (p.rect.width >= screen().window_rect().width) {
          EXPECT_TRUE(screen().window_rect().inside(p.rect)) << "the backdrop covers the whole window";
        }
      show(dialog, false);
    }
  }
}

TEST_F(MenuLayoutTest, UprightTheOptionsScreenStacksItsRowsOnTheWindow) {
  for (const Shape& shape : {Shape{720, 1280}, Shape{1080, 2340}}) {
    SCOPED_TRACE(shape.name());
    boot(shape);
    menu().Options_But();
    frame();
    const engine::Gui& gui = *engine().service<engine::Gui>();
    const Rect window = screen().window_rect();
    std::vector<Rect> buttons;
    for (const engine::GuiCommand& c : gui.commands()) {
      if (c.kind == engine::GuiCommand::Kind::texture) continue;  // the backdrop, over the whole window
      EXPECT_TRUE(c.rect.inside(window)) << c.text << " leaves the window";
      if (!c.text.empty()) {
        EXPECT_GE(static_cast<float>(gui.font_size_of(c.style)), kReadablePx) << c.text;
      }
      if (c.kind != engine::GuiCommand::Kind::button) continue;
      EXPECT_GE(c.rect.height, 0.9f * kThumbPx * window.width / 720.0f) << c.text << " is too small for a thumb";
      for (const Rect& other : buttons) EXPECT_FALSE(c.rect.overlaps(other)) << c.text << " overlaps another button";
      buttons.push_back(c.rect);
    }
    EXPECT_GE(buttons.size(), 11u) << "volumes, switches, bindings, reset and back";
  }
}

TEST_F(MenuLayoutTest, OnSixteenByNineAndWiderNothingMoves) {
  for (const Shape& shape : kLandscape) {
    SCOPED_TRACE(shape.name());
    boot(shape);
    ASSERT_FALSE(screen().upright());
    const float k = screen().ui_scale();
    for (const Piece& p : pieces()) {
      const engine::UiElement& e = *p.element;
      ASSERT_EQ(e.anchor, engine::Anchor::top_left) << e.game_object().name();
      const Rect want{e.offset.x * k, e.offset.y * k, e.size.x * k, e.size.y * k};
      EXPECT_EQ(p.rect, want) << e.game_object().name();
    }
  }
}

}  // namespace
