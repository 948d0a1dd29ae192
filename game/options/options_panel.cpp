#include "game/options/options_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/platform/player_options.h"
#include "engine/render/gui.h"

namespace game {

namespace {
const char* on_off(bool on) { return on ? "On" : "Off"; }

std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "(none)" : out;
}

const char* action_title(const std::string& action) {
  if (action == "fire") return "Fire";
  if (action == "bar") return "Power-up";
  return "Pause";
}

// A long list of keys gets a smaller font rather than running out of its button: the size at which
// the text fills nine tenths of the width, a character of the bold face being about 0.62 of the size
// wide.
int fitting_font(const std::string& text, float width, int size) {
  const float chars = static_cast<float>(std::max<size_t>(text.size(), 1));
  return std::max(1, std::min(size, static_cast<int>(width * 0.9f / (0.62f * chars))));
}

float stepped(float v, float by) { return std::round(std::clamp(v + by, 0.0f, 1.0f) * 10.0f) / 10.0f; }
}  // namespace

bool OptionsPanel::on_gui(engine::Engine& engine, engine::Gui& gui, const engine::Rect& screen) {
  if (!open_) return false;
  engine::PlayerOptions* options = engine.service<engine::PlayerOptions>();
  const engine::Input* input = engine.service<engine::Input>();
  gui.modal();

  // "Press a key": the next key or pad button is the action's, replacing the keys (or the pad's
  // buttons) it had; Escape gives up.
  const bool was_waiting = !waiting_for_.empty();
  if (was_waiting && input && options) {
    const std::string pressed = input->pressed_binding_name();
    if (pressed == "Escape") {
      waiting_for_.clear();
    } else if (!pressed.empty()) {
      const bool pad = pressed.rfind("pad:", 0) == 0;
      std::vector<std::string> names{pressed};
      for (const std::string& n : options->bindings(waiting_for_)) {
        if ((n.rfind("pad:", 0) == 0) != pad) names.push_back(n);
      }
      options->rebind(waiting_for_, names);
      waiting_for_.clear();
    }
  }

  // The screen under it dims, the window's bands too.
  static const engine::SpriteRef backdrop("dialog_backdrop");
  const engine::Screen* view = engine.service<engine::Screen>();
  gui.draw_texture(view ? view->window_rect() : screen, backdrop);

  // Laid out as fractions of the rectangle given: the dialogs' 16:9 screen, or on a phone held upright
  // the upright layout's tall rectangle, where the rows stack down a narrow panel at sizes taken from
  // its width.
  const float w = screen.width, h = screen.height;
  const bool tall = h > w;
  const float u = w / 720.0f;  // upright: pixels per layout pixel
  engine::GuiSkin& s = gui.skin();
  s.box.font_size = static_cast<int>(tall ? 44 * u : h / 18);
  s.box.content_offset.y = tall ? 14 * u : 0;
  s.box.alignment = engine::TextAlign::upper_center;
  s.label.font_size = static_cast<int>(tall ? 24 * u : h / 30);
  s.label.alignment = engine::TextAlign::middle_left;
  s.label.normal_text = engine::Color::white();
  const int button_font = static_cast<int>(tall ? 26 * u : h / 32);
  const int bindings_font = static_cast<int>(tall ? 20 * u : h / 40);  // a binding's list of keys can be long
  s.button.font_size = button_font;

  const engine::Rect panel = tall ? engine::Rect{screen.x + w * 0.03f, screen.y + h * 0.1f, w * 0.94f, h * 0.8f}
                                  : engine::Rect{screen.x + w * 0.12f, screen.y + h * 0.06f, w * 0.76f, h * 0.88f};
  gui.box(panel, "Options");
  const float row_h = tall ? 70 * u : h * 0.062f, gap = tall ? 10 * u : h * 0.008f;
  const float label_x = panel.x + (tall ? 20 * u : w * 0.04f), label_w = tall ? 250 * u : w * 0.30f;
  const float value_x = panel.x + (tall ? 282 * u : w * 0.36f), value_w = tall ? 378 * u : w * 0.36f;
  float y = panel.y + (tall ? 110 * u : h * 0.11f);
  const auto row = [&](const char* title) {
    gui.label({label_x, y, label_w, row_h}, title);
    const engine::Rect value{value_x, y, value_w, row_h};
    y += row_h + gap;
    return value;
  };

  bool back = false;
  if (options) {
    engine::PlayerChoices c = options->choices();
    bool changed = false;
    const auto volume_row = [&](const char* title, float& v) {
      const engine::Rect r = row(title);
      const float third = r.width / 3;
      if (gui.button({r.x, r.y, third * 0.9f, r.height}, "-")) v = stepped(v, -0.1f), changed = true;
      gui.label({r.x + third, r.y, third, r.height}, "   " + percent(v));
      if (gui.button({r.x + 2 * third + third * 0.1f, r.y, third * 0.9f, r.height}, "+")) v = stepped(v, 0.1f), changed = true;
    };
    volume_row("Music volume", c.music_volume);
    volume_row("Effects volume", c.effects_volume);
    if (gui.button(row("Fullscreen"), on_off(c.fullscreen))) c.fullscreen = !c.fullscreen, changed = true;
    if (gui.button(row("Vsync"), on_off(c.vsync))) c.vsync = !c.vsync, changed = true;
    const char* touch = c.touch_buttons == engine::Input::TouchButtons::always  ? "Always"
                        : c.touch_buttons == engine::Input::TouchButtons::never ? "Never"
                                                                                  : "Auto (hidden on keys)";
    if (gui.button(row("Touch buttons"), touch)) {
      c.touch_buttons = c.touch_buttons == engine::Input::TouchButtons::automatic ? engine::Input::TouchButtons::always
                        : c.touch_buttons == engine::Input::TouchButtons::always  ? engine::Input::TouchButtons::never
                                                                                   : engine::Input::TouchButtons::automatic;
      changed = true;
    }
    if (gui.button(row("Pause on focus loss"), on_off(c.pause_on_focus_loss)))
      c.pause_on_focus_loss = !c.pause_on_focus_loss, changed = true;
    if (changed) options->choose(c);

    s.button.font_size = bindings_font;
    for (const std::string& action : engine::PlayerOptions::actions()) {
      const bool waiting = waiting_for_ == action;
      std::string keys = waiting ? "Press a key or button..." : joined(options->bindings(action));
      engine::Rect place;
      if (tall) {
        // Upright the value column is too narrow for a list of keys: the button takes the whole
        // row and names its action itself.
        keys = std::string(action_title(action)) + ":  " + keys;
        place = {label_x, y, value_x + value_w - label_x, row_h};
        y += row_h + gap;
      } else {
        place = row(action_title(action));
      }
      s.button.font_size = fitting_font(keys, place.width, bindings_font);
      if (gui.button(place, keys)) waiting_for_ = waiting ? std::string() : action;
    }
    s.button.font_size = button_font;
    y += gap * 2;
    if (gui.button({label_x, y, label_w, row_h}, "Reset bindings")) {
      options->reset_bindings();
      waiting_for_.clear();
    }
  } else {
    gui.label(row("Options"), "not available in this run");
  }
  // While a key is awaited, Escape is that key's answer, not the screen's.
  if (gui.button({value_x, y, value_w, row_h}, "Back", !was_waiting ? engine::GuiRole::cancel
                                                                              : engine::GuiRole::plain))
    back = true;
  if (back) close();
  return true;
}

}  // namespace game
