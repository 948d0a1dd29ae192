/*
 * Carries the player's choices between the settings and the running audio, input, window and
 * render scale. The constructor reads the settings into choices_, warns about names it does not
 * know and applies the result; choose() limits new values, applies them, then writes them back and
 * saves. The window may not exist yet, so its part can be applied again on its own. Bindings are
 * not part of choices_: they are written to the settings and loaded into the input from there.
 */
#include "engine/platform/player_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/platform/presentation.h"
#include "engine/platform/settings.h"
#include "engine/platform/window.h"

namespace engine {

namespace {
// "auto" and an unrecognised name both give automatic; only `known` tells them apart, so the
// caller can warn about the second.
Input::TouchButtons touch_buttons_from(std::string_view name, bool& known) {
  known = true;
  if (name == "auto") return Input::TouchButtons::automatic;
  if (name == "always") return Input::TouchButtons::always;
  if (name == "never") return Input::TouchButtons::never;
  known = false;
  return Input::TouchButtons::automatic;
}
// Limits a volume to 0 to 1 before narrowing it, so 1.4 becomes 1.0 and -0.2 becomes 0.
float volume(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }
}  // namespace

// These spellings must match the ones touch_buttons_from() accepts, because choose() stores them
// and the constructor reads them back.
const char* PlayerOptions::touch_buttons_name(Input::TouchButtons mode) {
  switch (mode) {
    case Input::TouchButtons::always: return "always";
    case Input::TouchButtons::never: return "never";
    default: return "auto";
  }
}

PlayerOptions::PlayerOptions(Settings& settings, Presentation& presentation, Log& log)
    : settings_(settings), presentation_(presentation), log_(log) {
  PlayerChoices& c = choices_;
  c.music_volume = volume(settings.get_number("audio.music_volume", 1.0));
  c.effects_volume = volume(settings.get_number("audio.effects_volume", 1.0));
  c.fullscreen = settings.get_bool("window.fullscreen", false);
  c.vsync = settings.get_bool("window.vsync", true);
  c.render_scale = read_render_scale();
  c.pause_on_focus_loss = settings.get_bool("controls.pause_on_focus_loss", true);
  const std::string touch = settings.get_string("controls.touch_buttons", "auto");
  bool known = false;
  c.touch_buttons = touch_buttons_from(touch, known);
  if (!known)
    log.warning("settings " + settings.path().string() + ": controls.touch_buttons should be \"auto\", \"always\" or " +
                "\"never\", not \"" + touch.substr(0, 40) + "\"; using \"auto\"");
  warn_unknown();
  apply();
}

// Compares the file's tables, then the keys inside them, with the list below and only logs. For
// example, musik_volume under [audio] is reported as "audio.musik_volume" with its location. A
// setting read under a new name has to be added to the list, or players who use it get a warning.
void PlayerOptions::warn_unknown() {
  // What the game reads, table by table; [bindings] names actions of the player's own choosing.
  static const std::vector<std::pair<const char*, std::vector<const char*>>> known{
      {"audio", {"music_volume", "effects_volume"}},
      {"window", {"fullscreen", "vsync", "width", "height", "render_scale"}},
      {"controls", {"touch_buttons", "pause_on_focus_loss"}},
      {"ads", {"provider", "interstitial_unit", "rewarded_unit", "fill_rate", "delay", "interstitial_seconds",
               "rewarded_seconds"}},
      {"bindings", {}}};
  const toml::table* root = settings_.root();
  if (!root) return;
  for (const auto& [table, node] : *root) {
    const std::string_view name = table.str();  // a lambda may not name a structured binding (clang)
    const auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return name == k.first; });
    if (it == known.end()) {
      log_.warning("settings " + settings_.location(node) + ": unknown table \"" + std::string(table.str()).substr(0, 40) +
                   "\" (known: audio, window, controls, ads, bindings)");
      continue;
    }
    const toml::table* t = node.as_table();
    // An empty key list means that any key is allowed; without this test each entry in [bindings]
    // would be reported as unknown.
    if (!t || it->second.empty()) continue;
    for (const auto& [key, value] : *t) {
      const std::string_view key_name = key.str();
      const bool ok = std::any_of(it->second.begin(), it->second.end(), [&](const char* k) { return key_name == k; });
      if (!ok)
        log_.warning("settings " + settings_.location(value) + ": unknown key \"" + std::string(table.str()) + "." +
                     std::string(key.str()).substr(0, 40) + "\"");
    }
  }
}

// Returns 0 for automatic, which is also the answer when the table or key is absent or the value
// is refused; only a refused value is logged.
float PlayerOptions::read_render_scale() const {
  const toml::table* root = settings_.root();
  const toml::table* window = root ? (*root)["window"].as_table() : nullptr;
  const toml::node* node = window ? window->get("render_scale") : nullptr;
  if (!node) return 0.0f;
  std::string shown;
  if (const auto* text = node->as_string()) {
    bool automatic = true;
    float fixed = 1.0f;
    std::string why;
    if (RenderScale::parse(text->get(), automatic, fixed, why)) return automatic ? 0.0f : fixed;
    shown.assign(1, '"').append(text->get(), 0, 40).push_back('"');
  } else if (node->is_number()) {
    // Whole numbers count too, so render_scale = 1 is read as 1.0.
    const double v = node->value<double>().value_or(0.0);
    if (RenderScale::accepts(v)) return static_cast<float>(v);
    char number[32];
    std::snprintf(number, sizeof number, "%g", v);
    shown = number;
  } else {
    shown = "a value of another kind";
  }
  log_.warning("settings " + settings_.location(*node) + ": window.render_scale should be \"auto\" or a number " +
               "from 0.5 to 1.0, not " + shown + "; using \"auto\"");
  return 0.0f;
}

// These names double as keys in the settings: rebind() turns "fire" into bindings.fire.
const std::vector<std::string>& PlayerOptions::actions() {
  static const std::vector<std::string> list{"fire", "bar", "pause"};
  return list;
}

void PlayerOptions::apply() {
  presentation_.audio().set_music_volume(choices_.music_volume);
  presentation_.audio().set_effects_volume(choices_.effects_volume);
  presentation_.input().set_touch_buttons(choices_.touch_buttons);
  apply_window();
  // Zero is the marker for automatic, not a scale, so it must not reach set_fixed().
  if (choices_.render_scale > 0.0f) presentation_.render_scale().set_fixed(choices_.render_scale);
  else presentation_.render_scale().set_automatic();
}

void PlayerOptions::apply_window() {
  // Without a window nothing is lost: the values wait in choices_ until this is called again.
  if (Window* w = presentation_.window()) {
    w->set_fullscreen(choices_.fullscreen);
    if (w->vsync() != choices_.vsync) w->set_vsync(choices_.vsync);
  }
}

// Asks the window itself rather than choices_, so the state it really has at the end is what gets
// stored.
void PlayerOptions::remember_window() {
  Window* w = presentation_.window();
  if (!w) return;
  settings_.set_bool("window.fullscreen", w->fullscreen());
  // A session that ends in fullscreen leaves the stored width and height alone, which keeps the
  // last windowed size for later.
  if (!w->fullscreen()) {
    int width = 0, height = 0;
    w->size(width, height);
    if (width > 0 && height > 0) {
      settings_.set_int("window.width", width);
      settings_.set_int("window.height", height);
    }
  }
  save();
}

// The limits are put on choices_ before apply(), so the values in use and the values written come
// from the same numbers.
void PlayerOptions::choose(const PlayerChoices& c) {
  choices_ = c;
  choices_.music_volume = volume(c.music_volume);
  choices_.effects_volume = volume(c.effects_volume);
  // A positive scale is brought into the range kMin to kMax; zero or less becomes 0, which keeps
  // the automatic mode from being clamped up to a fixed scale.
  choices_.render_scale = c.render_scale > 0.0f ? std::clamp(c.render_scale, RenderScale::kMin, RenderScale::kMax) : 0.0f;
  apply();
  // Written as the player reads them, in hundredths.
  settings_.set_number("audio.music_volume", std::round(static_cast<double>(choices_.music_volume) * 100.0) / 100.0);
  // The rounding is done in double to hide float error: 0.7f widens to about 0.69999999, times 100
  // rounds to 70, and 70 / 100 is stored as 0.7.
  settings_.set_number("audio.effects_volume", std::round(static_cast<double>(choices_.effects_volume) * 100.0) / 100.0);
  settings_.set_bool("window.fullscreen", choices_.fullscreen);
  settings_.set_bool("window.vsync", choices_.vsync);
  // A fixed scale is stored as a number and automatic as the text "auto", the two forms
  // read_render_scale() takes back.
  if (choices_.render_scale > 0.0f) settings_.set_number("window.render_scale", std::round(static_cast<double>(choices_.render_scale) * 100.0) / 100.0);
  else settings_.set_string("window.render_scale", "auto");
  settings_.set_string("controls.touch_buttons", touch_buttons_name(choices_.touch_buttons));
  settings_.set_bool("controls.pause_on_focus_loss", choices_.pause_on_focus_loss);
  save();
}

std::vector<std::string> PlayerOptions::bindings(std::string_view action) const {
  return presentation_.input().binding_names(action);
}

void PlayerOptions::rebind(std::string_view action, const std::vector<std::string>& names) {
  // The settings have to change first, because read_bindings() builds the input's bindings from
  // them; the other order would load the old ones again.
  settings_.set_strings("bindings." + std::string(action), names);
  presentation_.input().load_bindings(read_bindings(settings_, &log_), &log_);
  save();
}

void PlayerOptions::reset_bindings() {
  // Dropping the whole table resets all actions at once, and the reload below then finds no player
  // entries.
  settings_.remove("bindings");
  presentation_.input().load_bindings(read_bindings(settings_, &log_), &log_);
  save();
}

void PlayerOptions::save() { settings_.save(); }

}  // namespace engine
