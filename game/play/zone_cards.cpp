/*
 * Times the zone's cards from three moments, the zone's start, the boss's arrival and its death,
 * and draws whichever are due. start, Boss_Arrived and Zone_Clear stamp the moments, the shown
 * tests compare the stamps with the clock, and on_gui draws from their answers. The boss and clear
 * stamps are never set back, so one component serves one boss and one clear. update samples the
 * boss's health, and the bar is drawn from that stored sample.
 */
#include "game/play/zone_cards.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/replay/run_keeper.h"
#include "game/play/game_manager.h"
#include "game/play/game_ui.h"
#include "game/state/run_state.h"

namespace game {

namespace {

using engine::Color;
using engine::Rect;

// The cards' display style: large bold-looking capitals with a dark outline, so they read over any
// sky and any explosion.
void outlined(engine::Gui& gui, const Rect& r, const std::string& text, int size, Color fill, float alpha) {
  // This edits the skin's shared label style and leaves it edited; on_gui puts the skin back after
  // the last card.
  engine::GuiStyle& s = gui.skin().label;
  s.font_size = size;
  s.alignment = engine::TextAlign::middle_center;
  s.content_offset = {0, 0};
  // The outline grows with the text but stays at least 2 pixels: size 120 gives about 8.6, size 20
  // gives 2.
  const float o = std::max(2.0f, static_cast<float>(size) / 14.0f);
  s.normal_text = Color{0.05f, 0.03f, 0.08f, 0.85f * alpha};
  // Five dark copies, one to each side and one on the diagonal, go down before the fill, which
  // must come last to stay on top.
  for (const auto& [dx, dy] : {std::pair{-o, 0.0f}, {o, 0.0f}, {0.0f, -o}, {0.0f, o}, {o, o}})
    gui.label({r.x + dx, r.y + dy, r.width, r.height}, text);
  s.normal_text = fill.with_alpha(fill.a * alpha);
  gui.label(r, text);
}

// A flat colour needs the style's background image cleared. The hover colour is set to match, so a
// pointer over the band does not change it.
void panel(engine::Gui& gui, const Rect& r, Color colour) {
  engine::GuiStyle& s = gui.skin().box;
  s.background = {};
  s.background_color = colour;
  s.hover_background_color = colour;
  gui.box(r, "");
}

// Rises over the first `edge` seconds and falls over the last; outside 0..length it is 0. With
// length 3.5 and edge 0.4, both t = 0.2 and t = 3.3 give 0.5. `edge` must be above zero, as it
// divides.
float fade(double t, double length, double edge) {
  if (t < 0 || t > length) return 0.0f;
  return static_cast<float>(std::clamp(std::min(t, length - t) / edge, 0.0, 1.0));
}

}  // namespace

void ZoneCards::describe(engine::Describe<ZoneCards>& d) {
  d.field("TitleTime", &ZoneCards::TitleTime);
  d.field("WarningTime", &ZoneCards::WarningTime);
  d.field("ClearDelay", &ZoneCards::ClearDelay);
  d.field("WarningSound", &ZoneCards::WarningSound);
}

std::string ZoneCards::zone_title(int zone) { return "ZONE " + std::to_string(zone); }

double ZoneCards::now() const { return engine().time().time(); }

void ZoneCards::start() {
  started_at_ = now();
  const int zone = run_state.menu.which_zone;
  if (zone >= 1 && zone <= 7) title_ = zone_title(zone);  // no zone runs: no card
}

void ZoneCards::Boss_Arrived(engine::ObjectHandle boss, std::function<float()> health) {
  if (cleared_at_ >= 0 || !boss_.is_null()) return;  // one boss per zone: a second part is not a second boss
  boss_ = boss;
  health_ = std::move(health);
  // With no health callback the bar stays full, since update then has nothing to read.
  last_health_ = health_ ? std::clamp(health_(), 0.0f, 1.0f) : 1.0f;
  boss_seen_at_ = now();
  // The siren needs the boss's position, so it is skipped if the object is gone; the banner's
  // stamp is already set either way.
  if (engine::GameObject* o = engine().get(boss); o && WarningSound)
    engine::AudioSource::play_clip_at_point(engine(), WarningSound, o->position());
}

void ZoneCards::update() {
  if (cleared_at_ >= 0 || boss_.is_null() || !health_) return;
  // The callback is asked only while the boss exists, as it may read from the boss itself. The
  // clamp keeps the bar's fill inside its frame.
  if (engine().get(boss_)) last_health_ = std::clamp(health_(), 0.0f, 1.0f);
}

void ZoneCards::Zone_Clear(int zone) {
  // The first death counts: a second call neither restarts the card's delay nor replaces its
  // score.
  if (cleared_at_ >= 0) return;
  cleared_at_ = now();
  replay_kept_.clear();
  cleared_zone_ = zone;
  // Copied now, so points scored after the boss's death do not change the number on the card.
  cleared_score_ = GameManager::Score;
  last_health_ = 0;
}

// A boss that comes within the title's seconds (a zone started at its boss) takes the screen: the
// warning is not drawn over the zone's name.
bool ZoneCards::title_shown() const {
  return !title_.empty() && now() - started_at_ < static_cast<double>(TitleTime) && boss_seen_at_ < 0;
}
bool ZoneCards::warning_shown() const {
  return boss_seen_at_ >= 0 && cleared_at_ < 0 && now() - boss_seen_at_ < static_cast<double>(WarningTime);
}
// Nothing ends this card by time: once the delay has passed it stays true for the life of the
// component.
bool ZoneCards::clear_shown() const { return cleared_at_ >= 0 && now() - cleared_at_ >= static_cast<double>(ClearDelay); }
// The object's existence is tested as well as the stamp, so the bar goes even if the boss vanishes
// without a Zone_Clear.
bool ZoneCards::boss_bar_shown() const {
  return cleared_at_ < 0 && !boss_.is_null() && engine().get(boss_) != nullptr;
}
float ZoneCards::boss_health() const { return boss_bar_shown() ? last_health_ : 0.0f; }

void ZoneCards::on_gui() {
  engine::Gui* gui = engine().service<engine::Gui>();
  if (!gui) return;
  // Under a dialog the cards wait: the dialog is what the player must read.
  if (const GameUI* ui = game_object().get_component<GameUI>(); ui && ui->Mode != GameUI::kPlaying) return;
  const bool title = title_shown(), warning = warning_shown(), bar = boss_bar_shown(), clear = clear_shown();
  if (!title && !warning && !bar && !clear) return;
  const engine::Screen* screen = engine().service<engine::Screen>();
  const Rect view = screen ? screen->view_rect()
                           : Rect{0, 0, static_cast<float>(gui->screen_width()), static_cast<float>(gui->screen_height())};
  // A full copy of the skin, because the draw methods change its label, box and button styles,
  // which other GUI code shares. A new early return after this point must restore it too.
  const engine::GuiSkin kept = gui->skin();
  if (title) draw_title(*gui, view, fade(now() - started_at_, static_cast<double>(TitleTime), 0.4));
  if (bar) draw_boss_bar(*gui, view);
  if (warning) draw_warning(*gui, view);
  if (clear) draw_clear(*gui, view);
  gui->set_skin(kept);
}

void ZoneCards::draw_title(engine::Gui& gui, const Rect& view, float alpha) {
  const float h = view.height;
  // Sizes are fractions of the view's height, so the card scales with the window: at 1080 the band
  // runs from 324 to about 605 and the title's font is 120.
  const Rect band{view.x, view.y + h * 0.30f, view.width, h * 0.26f};
  panel(gui, band, Color{0.02f, 0.02f, 0.06f, 0.45f * alpha});
  panel(gui, {band.x, band.y, band.width, std::max(2.0f, h * 0.004f)}, Color{1.0f, 0.78f, 0.3f, 0.9f * alpha});
  panel(gui, {band.x, band.y + band.height - std::max(2.0f, h * 0.004f), band.width, std::max(2.0f, h * 0.004f)},
        Color{1.0f, 0.78f, 0.3f, 0.9f * alpha});
  const bool named = !subtitle_.empty();
  // Without a subtitle the title moves down, close to the band's middle, instead of leaving a gap
  // below it.
  outlined(gui, {band.x, band.y + (named ? h * 0.02f : h * 0.05f), band.width, h * 0.14f}, title_,
           static_cast<int>(h / 9), Color{1.0f, 0.93f, 0.7f, 1.0f}, alpha);
  if (named)
    outlined(gui, {band.x, band.y + h * 0.15f, band.width, h * 0.09f}, subtitle_, static_cast<int>(h / 17),
             Color{1.0f, 0.72f, 0.35f, 1.0f}, alpha);
}

void ZoneCards::draw_warning(engine::Gui& gui, const Rect& view) {
  // One clock drives both the fade and the blink: in each half second the bands are bright for
  // 0.32 s and dim for 0.18 s.
  const double t = now() - boss_seen_at_;
  const float h = view.height;
  const float alpha = fade(t, static_cast<double>(WarningTime), 0.25);
  // Red hazard bands that blink twice a second, the word steady between them.
  const bool lit = std::fmod(t, 0.5) < 0.32;
  const Rect band{view.x, view.y + h * 0.2f, view.width, h * 0.16f};  // above the lane's middle, where the ship flies
  panel(gui, band, Color{0.35f, 0.0f, 0.02f, 0.55f * alpha});
  const float edge = std::max(3.0f, h * 0.008f);
  const Color red{1.0f, lit ? 0.18f : 0.05f, 0.1f, (lit ? 0.95f : 0.5f) * alpha};
  panel(gui, {band.x, band.y, band.width, edge}, red);
  panel(gui, {band.x, band.y + band.height - edge, band.width, edge}, red);
  outlined(gui, {band.x, band.y, band.width, band.height * 0.7f}, "WARNING", static_cast<int>(h / 9),
           Color{1.0f, lit ? 0.3f : 0.55f, 0.25f, 1.0f}, alpha);
  outlined(gui, {band.x, band.y + band.height * 0.62f, band.width, band.height * 0.32f}, "A GREAT FOE APPROACHES",
           static_cast<int>(h / 30), Color{1.0f, 0.85f, 0.8f, 1.0f}, alpha);
}

void ZoneCards::draw_boss_bar(engine::Gui& gui, const Rect& view) {
  const float h = view.height, w = view.width;
  // Under the score row, clear of the lane's middle and of the power-up bar at the bottom.
  const Rect frame{view.x + w * 0.3f, view.y + h * 0.145f, w * 0.45f, std::max(10.0f, h * 0.022f)};
  const float in = std::max(2.0f, h * 0.003f);
  // Drawn first and larger by `in` on each side, so it shows as a dark rim round the frame.
  panel(gui, {frame.x - in, frame.y - in, frame.width + 2 * in, frame.height + 2 * in}, Color{0.0f, 0.0f, 0.0f, 0.75f});
  panel(gui, frame, Color{0.22f, 0.05f, 0.06f, 0.9f});
  // The bar's colour tells the stage: gold while strong, orange under two thirds, red under one.
  const float k = last_health_;
  // The comparisons are strict, so exactly two thirds is already orange and exactly one third is
  // red.
  const Color fill = k > 2.0f / 3.0f ? Color{1.0f, 0.82f, 0.25f, 1.0f}
                     : k > 1.0f / 3.0f ? Color{1.0f, 0.5f, 0.12f, 1.0f}
                                       : Color{1.0f, 0.16f, 0.12f, 1.0f};
  if (k > 0) panel(gui, {frame.x, frame.y, frame.width * k, frame.height}, fill);
  // The marks stand at the same thirds where the colour changes, and are drawn after the fill so
  // that it does not cover them.
  for (const float mark : {1.0f / 3.0f, 2.0f / 3.0f})
    panel(gui, {frame.x + frame.width * mark - in * 0.5f, frame.y, in, frame.height}, Color{0.0f, 0.0f, 0.0f, 0.6f});
  outlined(gui, {frame.x - w * 0.1f, frame.y - h * 0.01f, w * 0.09f, frame.height + h * 0.02f}, "BOSS",
           static_cast<int>(h / 28), Color{1.0f, 0.9f, 0.75f, 1.0f}, 1.0f);
}

void ZoneCards::draw_clear(engine::Gui& gui, const Rect& view) {
  const float h = view.height;
  // Fades in only, since the card does not time out. With the default delay of 0.6, it is at half
  // strength 0.75 s after the death and full at 0.9 s.
  const float alpha = static_cast<float>(std::clamp((now() - cleared_at_ - static_cast<double>(ClearDelay)) / 0.3, 0.0, 1.0));
  const Rect band{view.x, view.y + h * 0.30f, view.width, h * 0.3f};
  panel(gui, band, Color{0.02f, 0.03f, 0.08f, 0.55f * alpha});
  const float edge = std::max(2.0f, h * 0.004f);
  panel(gui, {band.x, band.y, band.width, edge}, Color{0.55f, 0.95f, 1.0f, 0.9f * alpha});
  panel(gui, {band.x, band.y + band.height - edge, band.width, edge}, Color{0.55f, 0.95f, 1.0f, 0.9f * alpha});
  outlined(gui, {band.x, band.y + h * 0.03f, band.width, h * 0.14f}, zone_title(cleared_zone_) + " CLEAR",
           static_cast<int>(h / 9), Color{0.75f, 1.0f, 1.0f, 1.0f}, alpha);
  outlined(gui, {band.x, band.y + h * 0.17f, band.width, h * 0.09f}, "SCORE  " + std::to_string(cleared_score_),
           static_cast<int>(h / 16), Color{1.0f, 0.93f, 0.7f, 1.0f}, alpha);
  // The run so far may be kept while the card shows, as the game-over dialog offers too.
  if (engine::RunKeeper* keeper = engine().service<engine::RunKeeper>(); keeper && alpha >= 1.0f) {
    // Reached only at full strength, so the button cannot be pressed while the card is still
    // fading in.
    gui.skin().button.font_size = static_cast<int>(h / 26);
    const Rect at{band.x + band.width * 0.4f, band.y + band.height + h * 0.02f, band.width * 0.2f, h * 0.07f};
    // The button is called before the second test, so it is still drawn after a press but further
    // presses do nothing. keep_run therefore runs at most once per card, and an empty result
    // leaves "Not kept" showing with no second try.
    if (gui.button(at, replay_kept_.empty() ? "Keep replay" : replay_kept_) && replay_kept_.empty())
      replay_kept_ = keeper->keep_run().empty() ? "Not kept" : "Replay kept";
  }
}

}  // namespace game
