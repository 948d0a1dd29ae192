#include "game/play/game_ui.h"

#include <cmath>
#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/replay/run_keeper.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/key_store.h"
#include "engine/platform/player_options.h"
#include "game/play/game_manager.h"
#include "game/play/zone_cards.h"
#include "game/state/lookup.h"
#include "game/state/persisted_keys.h"

namespace game {

namespace {

constexpr const char* kGameScene = "snake1";
constexpr const char* kMenuScene = "Menus";

// Power-up bar captions, slot 1..6.
constexpr std::array<const char*, 6> kSlotCaptions{"SPEEDUP", "MISSILE", "DOUBLE", "LASER", "OPTION", "SHIELD"};

// The ship's respawn and boss invulnerability are its own operations; the controller triggers them by
// the names the ship exposes, as the on-screen buttons do.
void call_operation(engine::Behaviour& target, const char* name) {
  const int i = target.type().method_index(name);
  if (i < 0) {
    target.log().warning(target.type().name() + " has no operation \"" + name + "\"");
    return;
  }
  (target.*(target.type().methods()[static_cast<size_t>(i)].method))();
}

void load(engine::Engine& engine, const char* scene) {
  try {
    engine.load_scene(scene);
  } catch (const std::out_of_range& e) {
    engine.log().error(std::string("GameUI: ") + e.what());
  }
}

}  // namespace

GameUI::GameUI() = default;
GameUI::~GameUI() = default;

void GameUI::describe(engine::Describe<GameUI>& d) {
  d.field("skin", &GameUI::skin);
  d.field("Mode", &GameUI::Mode);
  d.field("ZoneText", &GameUI::ZoneText);
  d.field("Level6Obj", &GameUI::Level6Obj);
  d.field("Level7Obj", &GameUI::Level7Obj);
  d.field("TimeObj", &GameUI::TimeObj);
  d.field("Bounce_B1", &GameUI::Bounce_B1);
  d.field("Bounce_B2", &GameUI::Bounce_B2);
  d.field("Bounce_B3", &GameUI::Bounce_B3);
  d.field("Bounce_B4", &GameUI::Bounce_B4);
  d.field("Bounce_B5", &GameUI::Bounce_B5);
  d.field("Bounce_B6", &GameUI::Bounce_B6);
  d.field("Bounce_B7", &GameUI::Bounce_B7);
  d.field("MagicBall1", &GameUI::MagicBall1);
  d.field("MagicBall2", &GameUI::MagicBall2);
  d.field("MagicBall3", &GameUI::MagicBall3);
  d.field("MagicBall4", &GameUI::MagicBall4);
  d.field("Player", &GameUI::Player);
  d.field("PlayLift1", &GameUI::PlayLift1);
  d.field("PlayLift2", &GameUI::PlayLift2);
  d.field("PlayLift3", &GameUI::PlayLift3);
  d.field("PlayLift4", &GameUI::PlayLift4);
  d.field("PlayLift5", &GameUI::PlayLift5);
  d.field("SelectImg", &GameUI::SelectImg);
  d.field("UnSelectImg", &GameUI::UnSelectImg);
  d.field("gui_dialogb", &GameUI::gui_dialogb);
  d.field("FireLeft", &GameUI::FireLeft);
  d.field("FireRight", &GameUI::FireRight);
  d.field("play_life", &GameUI::play_life, engine::NumberRange::between(1, 99));
  d.method("Pause_But", &GameUI::Pause_But);
  d.method("Reset_RealTime", &GameUI::Reset_RealTime);
  d.method("Disable_MagicBall", &GameUI::Disable_MagicBall);
  d.method("Show_Dead_Dialog", &GameUI::Show_Dead_Dialog);
  d.method("Goto_Mode4", &GameUI::Goto_Mode4);
  d.method("Go_Next_Level", &GameUI::Go_Next_Level);
  d.method("RealTime1S", &GameUI::RealTime1S);
  d.method("Request_Ads", &GameUI::Request_Ads);
  d.method("Save_Weapons", &GameUI::Save_Weapons);
  d.method("Show_Ads", &GameUI::Show_Ads);
}

std::array<SceneRef*, 7> GameUI::slots() {
  return {&Bounce_B1, &Bounce_B2, &Bounce_B3, &Bounce_B4, &Bounce_B5, &Bounce_B6, &Bounce_B7};
}
std::array<SceneRef*, 4> GameUI::magic_balls() { return {&MagicBall1, &MagicBall2, &MagicBall3, &MagicBall4}; }
std::array<SceneRef*, 5> GameUI::life_icons() { return {&PlayLift1, &PlayLift2, &PlayLift3, &PlayLift4, &PlayLift5}; }

engine::KeyStore& GameUI::store() const { return engine().store(); }

engine::Ads& GameUI::ads() const {
  engine::Ads* a = engine().service<engine::Ads>();
  return a ? *a : engine::Ads::absent();
}

void GameUI::set_audio_paused(bool paused) const {
  if (engine::Audio* audio = engine().service<engine::Audio>(); audio && audio->paused() != paused)
    audio->set_paused(paused);
}

void GameUI::start() {
  engine::Engine& e = engine();
  // Every object the scene named is looked up once, now.
  const std::string& me = type().name();
  const std::pair<SceneRef*, const char*> refs[] = {
      {&ZoneText, "ZoneText"},     {&Level6Obj, "Level6Obj"},   {&Level7Obj, "Level7Obj"},
      {&TimeObj, "TimeObj"},       {&Bounce_B1, "Bounce_B1"},   {&Bounce_B2, "Bounce_B2"},
      {&Bounce_B3, "Bounce_B3"},   {&Bounce_B4, "Bounce_B4"},   {&Bounce_B5, "Bounce_B5"},
      {&Bounce_B6, "Bounce_B6"},   {&Bounce_B7, "Bounce_B7"},   {&MagicBall1, "MagicBall1"},
      {&MagicBall2, "MagicBall2"}, {&MagicBall3, "MagicBall3"}, {&MagicBall4, "MagicBall4"},
      {&Player, "Player"},         {&PlayLift1, "PlayLift1"},   {&PlayLift2, "PlayLift2"},
      {&PlayLift3, "PlayLift3"},   {&PlayLift4, "PlayLift4"},   {&PlayLift5, "PlayLift5"},
      {&FireLeft, "FireLeft"},     {&FireRight, "FireRight"}};
  for (const auto& [ref, field] : refs) ref->resolve(e, me, field);

  // 1. The ship.
  pc1 = find_object_of_type_named(e, "PlayerController1");

  // 2. The level scripts sit on this object; exactly one of them runs.
  engine::GameObject& self = game_object();
  level1_script = component_of_type_named(e, self, "Level1");
  level2_script = component_of_type_named(e, self, "Level2");
  level3_script = component_of_type_named(e, self, "Level3");
  level4_script = component_of_type_named(e, self, "Level4");
  level5_script = component_of_type_named(e, self, "Level5");
  level6_script = component_of_type_named(e, self, "Level6");
  level7_script = component_of_type_named(e, self, "Level7");
  const std::array<engine::Ref<engine::Behaviour>*, 7> scripts{&level1_script, &level2_script, &level3_script,
                                                                &level4_script, &level5_script, &level6_script,
                                                                &level7_script};
  for (auto* s : scripts) {
    if (*s) (*s)->set_enabled(false);
  }

  // 3. A scene left from a pause or a dialog may have left the sound held.
  set_audio_paused(false);

  // 4. The scenery of zones 6 and 7 is shown by their own scripts.
  for (SceneRef* r : {&Level6Obj, &Level7Obj}) {
    if (engine::GameObject* o = r->get(e)) o->set_active(false);
  }

  // 5.
  Mode = kPlaying;
  e.time().set_time_scale(1.0f);

  // 6.
  if (engine::GameObject* o = ZoneText.get(e)) zone_label = o->get_component_in_children<engine::UiLabel>(true);
  const int zone = run_state.menu.which_zone;
  if (zone >= 1 && zone <= 7) {
    if (auto& s = *scripts[static_cast<size_t>(zone - 1)]) {
      s->set_enabled(true);
    } else {
      log().warning("GameUI: no Level" + std::to_string(zone) + " on " + self.name());
    }
    if (zone_label) zone_label->set_text("Zone " + std::to_string(zone));
  }

  // 7.
  play_life = 5;
  no_exit = false;

  // 8. The dialogs are laid out once, for the screen the scene starts on: the view, or on a phone
  // held upright the larger rectangle the screen keeps for dialogs, so they stay readable there.
  set_dialog_geometry(dialog_screen());

  // 9.
  Show_PlayerLife(play_life);

  // 10.
  realtime_clk = 0;
  if (engine::GameObject* o = TimeObj.get(e)) instruction = o->get_component_in_children<engine::UiLabel>(true);
  schedule_repeating("RealTime1S", 1.0, 1.0);

  // 11. Play never depends on the advertising service.
  log().info("Before Ads initial");
  try {
    ads().initialize([] {});
  } catch (const std::exception& ex) {
    log().info(std::string("Ads initialize failed: ") + ex.what());
  }

  // A player who switched away while the zone loaded comes back to the pause, not to a ship
  // flown by nobody: the loss came before this scene could hear it.
  if (!e.application_focused()) on_application_focus(false);
}

engine::Rect GameUI::dialog_screen() const {
  if (const engine::Screen* screen = engine().service<engine::Screen>()) return screen->dialog_rect();
  if (const engine::Gui* gui = engine().service<engine::Gui>())
    return {0, 0, static_cast<float>(gui->screen_width()), static_cast<float>(gui->screen_height())};
  return engine::Screen{}.view_rect();
}

void GameUI::set_dialog_geometry(const engine::Rect& screen) {
  dialog_laid_out_for_ = screen;
  // The formulas take the dialog's screen as whole pixels from its top-left corner; the result is
  // moved to where that rectangle sits in the view (nowhere else than 0, 0 on a 16:9 window).
  const int width = static_cast<int>(screen.width), height = static_cast<int>(screen.height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  rectDialogb = {screen.x, screen.y, w, h};
  rectDialogf = {screen.x + static_cast<float>(width / 4), screen.y + static_cast<float>(height / 4),
                 static_cast<float>(width / 2), 0.6f * h};
  dialogw = 0.6f * static_cast<float>(width / 2);
  dialogx = screen.x + static_cast<float>(width / 2) - 0.5f * dialogw;
  dialogh = static_cast<float>(height / 6);
  dialogy1 = screen.y + dialogh + static_cast<float>(height / 4);
  dialogy2 = dialogy1 + dialogh;
}

void GameUI::on_destroy() {
  log().info("GameUI destory!!");
  if (interstitial) {
    interstitial->destroy();
    interstitial.reset();
  }
}

void GameUI::RealTime1S() {
  realtime_clk += 1;
  if (instruction) instruction->set_text(std::to_string(static_cast<int>(realtime_clk)));
}

void GameUI::Reset_RealTime() { realtime_clk = 0; }

void GameUI::Player_Dead() {
  play_life -= 1;
  log().info("player life=" + std::to_string(play_life));
  Show_PlayerLife(play_life);
  Disable_MagicBall();
  no_exit = true;
  if (play_life <= 0) {
    schedule("Request_Ads", 1.5);
    schedule("Goto_Mode4", 3.0);
    return;
  }
  state::write_player_death(store());
  schedule("Show_Dead_Dialog", 2.0);
}

void GameUI::Show_Dead_Dialog() {
  Mode = kContinue;
  no_exit = false;
}

void GameUI::Goto_Mode4() {
  Mode = kGameOver;
  replay_kept_.clear();
  no_exit = false;
}

void GameUI::Save_Weapons() { state::write_weapons(store()); }

void GameUI::Boss_Dead(int zone) {
  cancel_all();
  if (engine::Behaviour* ship = find_object_of_type_named(engine(), "PlayerController1");
      ship && ship->is_active_and_enabled())
    call_operation(*ship, "Boss_already_dead");
  {
    // One save for the whole defeat: the power-ups, the score and the zones belong together.
    const auto batch = store().batch();
    Save_Weapons();
    schedule("Request_Ads", 0.5);
    if (state::write_boss_defeat(store(), zone)) schedule("Go_Next_Level", 3.0);
  }
  realtime_clk = 0;
  schedule_repeating("RealTime1S", 1.0, 1.0);
  if (zone >= 1 && zone <= 7) {
    if (ZoneCards* cards = game_object().get_component<ZoneCards>()) cards->Zone_Clear(zone);
  }
}

void GameUI::Go_Next_Level() { load(engine(), kGameScene); }

void GameUI::Pause_But() {
  log().info("Pause_But");
  // The button stays under a dialog's finger: pausing over the continue offer or the game over would
  // let "Resume" walk past them with no ship or no lives left.
  if (no_exit || Mode != kPlaying) return;
  engine().time().set_time_scale(0.0f);
  Mode = kPaused;
}

void GameUI::on_application_focus(bool focused) {
  // Coming back does not resume: the player finds the pause dialog and presses Resume when ready.
  // A player who turned that off on the options screen plays on while away.
  if (const auto* options = engine().service<engine::PlayerOptions>(); options && !options->choices().pause_on_focus_loss)
    return;
  if (!focused && Mode == kPlaying) Pause_But();
}

// --- HUD -------------------------------------------------------------------------------------------

void GameUI::Show_PlayerLife(int life) {
  // The icons are the lives in reserve: the ship in play is not drawn among them.
  const int shown = life >= 2 && life <= 5 ? life - 1 : 0;
  const auto icons = life_icons();
  for (size_t i = 0; i < icons.size(); ++i) {
    if (engine::GameObject* o = icons[i]->get(engine())) o->set_active(static_cast<int>(i) < shown && i < 4);
  }
}

void GameUI::Show_Bounce(int cnt) {
  highlighted_ = cnt >= 1 && cnt <= 6 ? cnt : 0;
  const auto s = slots();
  for (int n = 1; n <= 6; ++n) {
    engine::GameObject* o = s[static_cast<size_t>(n - 1)]->get(engine());
    if (!o) continue;
    for (engine::UiImage* img : o->get_components_in_children<engine::UiImage>(true))
    {
      img->set_sprite(n == cnt ? SelectImg : UnSelectImg);
      img->color = engine::Color::white();
    }
  }
}

void GameUI::update() {
  engine::Engine& e = engine();
  // The highlighted slot breathes, so the eye finds it without reading the bar.
  if (highlighted_ >= 1) {
    if (engine::GameObject* o = slots()[static_cast<size_t>(highlighted_ - 1)]->get(e)) {
      const float k = 0.8f + 0.2f * std::cos(static_cast<float>(e.time().time()) * 2.0f * 3.14159265f * 1.5f);
      o->get_components_in_children(highlighted_images_, true);
      for (engine::UiImage* img : highlighted_images_) img->color = engine::Color{k, k, k, 1.0f};
    }
  }
  // The touch buttons give way to a keyboard or a controller, and come back at the next touch.
  if (const engine::Input* input = e.service<engine::Input>()) {
    const bool touch = !input->keys_in_use();
    for (SceneRef* r : {&FireRight, &FireLeft}) {
      if (engine::GameObject* o = r->get(e); o && o->active_self() != touch) o->set_active(touch);
    }
  }
}

void GameUI::Show_Text(int cnt, bool is_show) {
  if (cnt < 1 || cnt > 6) return;
  engine::GameObject* o = slots()[static_cast<size_t>(cnt - 1)]->get(engine());
  if (!o) return;
  auto* label = o->get_component_in_children<engine::UiLabel>(true);
  if (!label) return;
  if (!captions_seen_) {
    // Each caption's own colour, taken before the first change, to give it back.
    captions_seen_ = true;
    const auto s = slots();
    for (size_t i = 0; i < caption_colours_.size(); ++i) {
      engine::GameObject* slot = s[i]->get(engine());
      auto* l = slot ? slot->get_component_in_children<engine::UiLabel>(true) : nullptr;
      caption_colours_[i] = l ? l->color : engine::Color::white();
    }
  }
  // A slot already taken keeps its caption, dimmed: a blank slot reads as missing text.
  const engine::Color own = caption_colours_[static_cast<size_t>(cnt - 1)];
  label->set_text(kSlotCaptions[static_cast<size_t>(cnt - 1)]);
  label->color = is_show ? own : own.with_alpha(own.a * 0.3f);
}

void GameUI::Enable_MagicBall(int cnt) {
  if (cnt < 1 || cnt > 4) return;
  if (engine::GameObject* o = magic_balls()[static_cast<size_t>(cnt - 1)]->get(engine())) o->set_active(true);
}

void GameUI::Disable_MagicBall() {
  for (SceneRef* r : magic_balls()) {
    if (engine::GameObject* o = r->get(engine())) o->set_active(false);
  }
}

// --- dialogs ---------------------------------------------------------------------------------------

void GameUI::on_gui() {
  engine::Gui* gui = engine().service<engine::Gui>();
  if (gui && skin) gui->set_skin(skin);
  switch (Mode) {
    case kPlaying: {
      // Escape, the controller's Start, or whatever the settings bind to "pause".
      const engine::Input* input = engine().service<engine::Input>();
      if (input && input->action_down(pause_action()) && !no_exit) {
        Mode = kPaused;
        engine().time().set_time_scale(0.0f);
      }
      return;
    }
    case kPaused:
      set_audio_paused(true);
      break;
    case kContinue:
    case kGameOver:
      // Nothing may run on behind a death's dialog, whatever else touched the time scale.
      engine().time().set_time_scale(0.0f);
      set_audio_paused(true);
      break;
    default:
      return;
  }
  if (gui) draw_dialog(*gui);
}

void GameUI::draw_dialog(engine::Gui& gui) {
  const engine::Rect screen = dialog_screen();
  // The window was resized, went fullscreen or moved to a display of another scale: the dialogs are
  // laid out again for it, so they are never cut off nor pressed where they no longer are.
  if (!(screen == dialog_laid_out_for_)) set_dialog_geometry(screen);
  const int h = static_cast<int>(screen.height);
  engine::GuiSkin& s = gui.skin();
  s.button.normal_text = engine::Color::white();
  s.box.font_size = h / 15;
  s.button.font_size = h / 17;
  s.box.content_offset.y = static_cast<float>(h / 20);
  s.label.alignment = engine::TextAlign::middle_center;
  s.label.normal_text = engine::Color::white();

  // The backdrop dims the whole window, the HUD in its bands too, not only the dialog's screen; the
  // HUD's buttons under it take no touches meanwhile.
  const engine::Screen* view = engine().service<engine::Screen>();
  gui.draw_texture(view ? view->window_rect() : rectDialogb, gui_dialogb);
  gui.modal();
  // The options screen stacks its rows down a phone held upright.
  const engine::Rect options_place = view && view->upright() ? view->upright_rect() : screen;
  if (Mode == kPaused && options_panel_.on_gui(engine(), gui, options_place)) return;
  engine::Rect first = button_rect(dialogy1);
  engine::Rect second = button_rect(dialogy2);
  switch (Mode) {
    case kPaused: {
      // The box stands clear of the ship, and its buttons move with it.
      const engine::Rect box = pause_box();
      const float dx = box.x + box.width * 0.5f - (rectDialogf.x + rectDialogf.width * 0.5f), dy = box.y - rectDialogf.y;
      for (engine::Rect* r : {&first, &second}) r->x += dx, r->y += dy;
      gui.box(box, "Pause");
      // Escape or pad B takes "Resume", and so does the pause button pressed again.
      if (gui.button(first, "Resume", engine::GuiRole::cancel) || pause_pressed()) {
        resume_play();
      } else if (gui.button(second, "Main menu")) {
        leave_to_menu(true);
      } else {
        // The options: a smaller button under the two, inside the dialog's box with a margin below it
        // (the box ends 1.5 button heights under the second button's top).
        const int size = s.button.font_size;
        s.button.font_size = h / 28;
        if (gui.button({second.x, second.y + dialogh * 0.95f, second.width, dialogh * 0.4f}, "Options"))
          options_panel_.open();
        s.button.font_size = size;
      }
      break;
    }
    case kContinue:
      gui.box(rectDialogf, "Continue?");
      dialog_line(gui, dialogy2 + dialogh, rectDialogf.y + rectDialogf.height - dialogy2 - dialogh,
                  play_life == 1 ? "1 life left" : std::to_string(play_life) + " lives left", h / 22);
      if (gui.button(first, "OK")) {
        if (engine::Behaviour* ship = pc1.get()) call_operation(*ship, "Player_ReBurn");
        resume_play();
      } else if (gui.button(second, "Main menu")) {
        leave_to_menu(true);
      }
      break;
    case kGameOver:
      gui.box(rectDialogf, "Game Over");
      // Where the first button would be: what the run came to.
      dialog_line(gui, dialogy1, dialogh * 0.5f, "Score  " + std::to_string(GameManager::Score), h / 17);
      dialog_line(gui, dialogy1 + dialogh * 0.5f, dialogh * 0.5f, "High score  " + std::to_string(GameManager::Game_HiScore),
                  h / 22);
      // The interstitial was asked for when the last life went.
      if (gui.button(second, "Main menu")) {
        leave_to_menu(false);
      } else if (engine::RunKeeper* keeper = engine().service<engine::RunKeeper>()) {
        // The run that ended here, kept for watching again: a smaller button under "Main menu".
        const int size = s.button.font_size;
        s.button.font_size = h / 28;
        const engine::Rect under{second.x, second.y + dialogh * 1.05f, second.width, dialogh * 0.45f};
        if (gui.button(under, replay_kept_.empty() ? "Keep replay" : replay_kept_) && replay_kept_.empty())
          replay_kept_ = keeper->keep_run().empty() ? "Not kept" : "Replay kept";
        s.button.font_size = size;
      }
      break;
    default:
      break;
  }
}

std::optional<engine::Rect> GameUI::ship_on_screen() const {
  const engine::Behaviour* ship = pc1.get();
  const engine::Camera* camera = engine::Camera::current(engine());
  const engine::Screen* screen = engine().service<engine::Screen>();
  if (!ship || !ship->is_active_and_enabled() || !camera || !screen) return std::nullopt;
  // The craft with its flame and trail behind it, with a little room round it.
  const engine::vec3 at = ship->game_object().position();
  const engine::vec3 a = camera->world_to_screen(at + engine::vec3{-2.2f, -0.9f, 0.0f}, *screen);
  const engine::vec3 b = camera->world_to_screen(at + engine::vec3{1.6f, 0.9f, 0.0f}, *screen);
  const float h = static_cast<float>(screen->height);
  const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const float y0 = h - std::max(a.y, b.y), y1 = h - std::min(a.y, b.y);
  return engine::Rect{x0, y0, x1 - x0, y1 - y0};
}

engine::Rect GameUI::pause_box() const {
  const std::optional<engine::Rect> ship = ship_on_screen();
  const engine::Screen* view = engine().service<engine::Screen>();
  if (!ship || !view) return rectDialogf;
  // A phone held upright: in the band below the view (or above it), clear of the whole picture.
  const engine::Rect safe = view->safe_rect();
  const float vh = static_cast<float>(view->height);
  const float below = safe.y + safe.height - vh, above = -safe.y;
  engine::Rect box = rectDialogf;
  if (below >= box.height) return {box.x, vh + std::floor((below - box.height) * 0.5f), box.width, box.height};
  if (above >= box.height) return {box.x, safe.y + std::floor((above - box.height) * 0.5f), box.width, box.height};
  // Else a narrower box on the side of the screen away from the ship (the one it covers least).
  const engine::Rect& screen = dialog_laid_out_for_;
  box.width = std::floor(screen.width * 0.4f);
  const engine::Rect right{screen.x + std::floor(screen.width * 0.57f), box.y, box.width, box.height};
  const engine::Rect left{screen.x + std::floor(screen.width * 0.03f), box.y, box.width, box.height};
  const auto covered = [&](const engine::Rect& r) {
    const float w = std::min(r.x + r.width, ship->x + ship->width) - std::max(r.x, ship->x);
    const float hh = std::min(r.y + r.height, ship->y + ship->height) - std::max(r.y, ship->y);
    return std::max(w, 0.0f) * std::max(hh, 0.0f);
  };
  const float ship_mid = ship->x + ship->width * 0.5f, screen_mid = screen.x + screen.width * 0.5f;
  const engine::Rect& away = ship_mid <= screen_mid ? right : left;
  const engine::Rect& near = ship_mid <= screen_mid ? left : right;
  return covered(near) < covered(away) ? near : away;
}

engine::Rect GameUI::button_rect(float top) const {
  const float gap = dialogh * 0.1f;
  return {dialogx, top + gap, dialogw, dialogh - 2.0f * gap};
}

void GameUI::dialog_line(engine::Gui& gui, float top, float height, const std::string& text, int size) {
  engine::GuiStyle& s = gui.skin().label;
  const engine::GuiStyle kept = s;
  s.font_size = size;
  gui.label({rectDialogf.x, top, rectDialogf.width, height}, text);
  s = kept;
}

engine::Tag GameUI::pause_action() {
  static const engine::Tag pause = engine::Tag::of("pause");
  return pause;
}

bool GameUI::pause_pressed() const {
  const engine::Input* input = engine().service<engine::Input>();
  return input && input->action_down(pause_action());
}

void GameUI::resume_play() {
  Mode = kPlaying;
  engine().time().set_time_scale(1.0f);
  set_audio_paused(false);
}

void GameUI::leave_to_menu(bool request_ad) {
  engine().time().set_time_scale(1.0f);
  set_audio_paused(false);
  Mode = kPlaying;
  if (request_ad) Request_Ads();
  if (GameManager* keeper = engine().find_object_of_type<GameManager>()) keeper->Save_Parameter();
  load(engine(), kMenuScene);
}

// --- interstitials ---------------------------------------------------------------------------------

void GameUI::Request_Ads() {
  try {
    engine::Ads& service = ads();
    // The ad of an earlier trigger that has not come yet is dropped, not left loose to pop up later
    // over whatever the game is showing by then.
    if (interstitial) interstitial->destroy();
    interstitial = service.create_interstitial(service.interstitial_unit_id);
    interstitial->handlers.loaded = [this] { HandleOnAdLoaded(); };
    interstitial->handlers.failed_to_load = [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
    interstitial->handlers.opening = [this] { HandleOnAdOpening(); };
    interstitial->handlers.closed = [this] { HandleOnAdClosed(); };
    interstitial->load(engine::AdRequest{});
  } catch (const std::exception& ex) {
    log().info(std::string("Interstitial load failed: ") + ex.what());
  }
}

void GameUI::Show_Ads() {
  log().info("call Show_Ads");
  if (!interstitial) return;
  try {
    if (!interstitial->is_loaded()) {
      log().info("Ads not load");
      return;
    }
    interstitial->show();
    log().info("Ads show");
  } catch (const std::exception& ex) {
    log().info(std::string("Ads show failed=") + ex.what());
  }
}

void GameUI::HandleOnAdLoaded() {
  log().info("HandleAdLoaded event received");
  Show_Ads();
}

void GameUI::HandleOnAdFailedToLoad(const std::string& message) {
  log().info("HandleFailedToReceiveAd event received with message: " + message);
}

void GameUI::HandleOnAdOpening() { log().info("HandleAdOpening event received"); }
void GameUI::HandleOnAdClosed() { log().info("HandleAdClosed event received"); }

}  // namespace game
