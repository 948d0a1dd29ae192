#include "engine/platform/presentation.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/ui_renderer.h"
#include "engine/render/world_renderer.h"

namespace engine {
namespace fs = std::filesystem;

Presentation::Presentation(Engine& engine)
    : engine_(engine), bank_(std::make_shared<SoundBank>()), world_(std::make_unique<WorldRenderer>(models_)) {
  gui_.set_skin_source(&ui_assets_);
  audio_.set_bank(bank_.get());
  input_.set_screen(screen_);
}

Presentation::~Presentation() {
  if (engine_.service<Screen>() == &screen_) engine_.set_service<Screen>(nullptr);
  if (engine_.service<Input>() == &input_) engine_.set_service<Input>(nullptr);
  if (engine_.service<Gui>() == &gui_) engine_.set_service<Gui>(nullptr);
  if (engine_.service<UiFocus>() == &focus_) engine_.set_service<UiFocus>(nullptr);
  if (engine_.service<Audio>() == &audio_) engine_.set_service<Audio>(nullptr);
  if (engine_.service<SoundBank>() == bank_.get()) engine_.set_service<SoundBank>(nullptr);
  if (engine_.service<ModelLibrary>() == &models_) engine_.set_service<ModelLibrary>(nullptr);
  if (engine_.service<UiAssets>() == &ui_assets_) engine_.set_service<UiAssets>(nullptr);
  if (window_ && engine_.service<Window>() == window_.get()) engine_.set_service<Window>(nullptr);
  if (engine_.service<Ads>() == &ads_) engine_.set_service<Ads>(nullptr);
  engine_.hold = nullptr;
  engine_.poll_input = nullptr;
  engine_.draw = nullptr;
  // SDL's subsystems start and stop on one thread at a time: a device still opening is waited for.
  audio_.finish_opening_device();
  audio_.stop_all();
  window_ui_.reset();
  drop_world_target();
  window_.reset();
}

void Presentation::load_assets(const std::string& content_dir) {
  const fs::path root(content_dir);
  std::error_code ec;
  const fs::path ui = root / "ui";
  const size_t model_files = models_.load_content(content_dir);
  if (fs::is_directory(ui, ec)) ui_assets_.load_dir(ui.string());
  const size_t sound_files = bank_->load_content(content_dir);
  if (fs::is_directory(root / "ads", ec)) house_cards_ = load_house_ad_cards((root / "ads").string());
  TemplateLibrary& t = engine_.templates();
  // Names are declared whenever the loader can vouch for them: content of a kind vouches that
  // nothing else exists. A kind with files but no names comes from a loader that cannot read them
  // yet, and then references stay unchecked rather than all failing.
  const auto declare = [&](const char* kind, const std::vector<std::string>& names, bool had_files) {
    if (names.empty() && had_files) return;
    t.declare_assets(kind, names);
  };
  declare("model", models_.names(), model_files > 0);
  declare("sprite", ui_assets_.sprite_names(), fs::is_directory(ui, ec));
  declare("skin", ui_assets_.skin_names(), fs::is_directory(ui, ec));
  declare("sound", bank_->names(), sound_files > 0);
  t.declare_assets("colours", models_.colour_sets());
}

void Presentation::attach(const Settings* settings, bool heard) {
  engine_.set_service<Screen>(&screen_);
  engine_.set_service<Input>(&input_);
  engine_.set_service<Gui>(&gui_);
  engine_.set_service<UiFocus>(&focus_);
  engine_.set_service<Audio>(&audio_);
  engine_.set_service<SoundBank>(bank_.get());
  engine_.set_service<ModelLibrary>(&models_);
  engine_.set_service<UiAssets>(&ui_assets_);
  engine_.set_service<Ads>(&ads_);
  if (settings) input_.load_bindings(read_bindings(*settings, &engine_.log()), &engine_.log());
  if (!heard) {
    audio_.set_lengths_only(true);
    return;
  }
  // The effects are made on a worker while the first frames draw; each piece of music when it is
  // first played (its voice joins a moment later) or asked for ahead (Audio::prepare). A scene
  // loaded in the background does not show until every effect is ready, so none is made in play.
  bank_->synthesize_async(false);
  std::weak_ptr<SoundBank> bank = bank_;
  engine_.add_scene_preparer([bank](const SceneSpec&, std::vector<std::function<void()>>& jobs) {
    // While effects are still being made, one piece per effect (one not made yet is made on the
    // spot), so a loading bar moves with the work that is left; once all are made, nothing is left.
    auto b = bank.lock();
    if (!b || b->effects_ready()) return;
    for (const std::string& name : b->names()) {
      if (b->is_music(SoundRef(name))) continue;
      jobs.push_back([bank, name] {
        if (auto bb = bank.lock()) bb->clip(name);
      });
    }
  });
}

void Presentation::start_headless(const Screen& view) {
  screen_ = view;
  input_.set_screen(screen_);
  audio_.open(true, &engine_.log());
  headless_ = true;
  if (house_) house_->set_auto_close(true);
  engine_.hold = [this](Engine&, double real_delta) { return hold_for_ad(real_delta); };
  engine_.poll_input = [this](Engine& e) {
    input_.begin_frame();
    if (feed_input) feed_input(input_);
    focus_.update(e, input_);
    audio_.update(e.time().unscaled_delta());
    ads_.update(e.time().unscaled_delta());
  };
  engine_.draw = [this](Engine&) {
    if (capture_due()) capture_frame();
    else gui_pass();
  };
}

void Presentation::capture_next_frame(std::string png) {
  if (window_) {
    window_->capture_next_frame(std::move(png));
    return;
  }
  capture_path_ = std::move(png);
  capture_ok_ = false;
  capture_error_.clear();
}

bool Presentation::capture_result(std::string& error) const {
  if (window_) return window_->capture_result(error);
  error = capture_error_;
  return capture_ok_;
}

void Presentation::capture_frame() {
  const std::string path = std::move(capture_path_);
  capture_path_.clear();
  auto target = OffscreenTarget::create(screen_.window_width, screen_.window_height);
  if (!target) {
    capture_error_ = std::string("cannot make an offscreen picture: ") + SDL_GetError();
    gui_pass();
    return;
  }
  UiRenderer ui(ui_assets_, target->renderer());
  if (fonts_set_) ui.set_fonts(font_regular_, font_bold_);
  // A see-through sky (the icon's scene) leaves the letterbox bands see-through as well.
  const Camera* camera = Camera::current(engine_);
  set_view(target->renderer(), screen_, camera && camera->background.a < 1.0f);
  draw(target->renderer(), ui);
  capture_ok_ = target->save_png(path, capture_error_);
}

bool Presentation::start_window(const std::string& title, int width, int height, const fs::path& screenshot_folder,
                                std::string& error) {
  const auto now = [] {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  const double mark = now();
  std::unique_ptr<Window> window = Window::open(title, width, height, error);
  if (!window) return false;
  start_window(std::move(window), now() - mark, screenshot_folder);
  return true;
}

std::unique_ptr<Window> Presentation::take_window() {
  if (!window_) return nullptr;
  window_->on_focus_changed = nullptr;
  if (engine_.service<Window>() == window_.get()) engine_.set_service<Window>(nullptr);
  if (house_) house_->set_input(nullptr);
  engine_.hold = nullptr;
  engine_.poll_input = nullptr;
  engine_.draw = nullptr;
  window_ui_.reset();
  world_->forget_renderer();
  window_open_ = false;
  return std::move(window_);
}

void Presentation::start_window(std::unique_ptr<Window> window, const fs::path& screenshot_folder) {
  start_window(std::move(window), -1.0, screenshot_folder);  // handed on: no opening to count
}

void Presentation::start_window(std::unique_ptr<Window> window, double open_seconds, const fs::path& screenshot_folder) {
  window_ = std::move(window);
  if (open_seconds >= 0.0) start_up_.push_back({"window", open_seconds});
  window_open_ = true;
  window_->set_screenshot_folder(screenshot_folder, &engine_.log());
  // Switching away pauses a game in play: the behaviours hear of it and apply their own rules.
  window_->on_focus_changed = [this](bool focused) { engine_.application_focus(focused); };
  window_ui_ = std::make_unique<UiRenderer>(ui_assets_, window_->renderer());
  if (fonts_set_) window_ui_->set_fonts(font_regular_, font_bold_);
  render_scale_.set_scaling_pays(!window_->gl_on_cpu());
  engine_.set_service<Window>(window_.get());
  screen_ = window_->screen();
  input_.set_screen(screen_);
  // The sound device opens in the background once the first frame is up: opening it (or searching
  // for one on a machine without) can take a tenth of a second that no frame waits for, and starting
  // it later leaves the first picture the whole machine. The menu's tune, asked for on that frame,
  // carries over to the device when it is ready.
  audio_.open(true, &engine_.log());
  device_due_ = true;
  if (house_) house_->set_input(&input_);
  engine_.hold = [this](Engine&, double real_delta) { return hold_for_ad(real_delta); };
  engine_.poll_input = [this](Engine& e) {
    if (device_due_ && drawn_once_) {
      device_due_ = false;
      audio_.open_device_in_background(&engine_.log());
    }
    input_.begin_frame();
    if (!window_->poll(window_events ? window_events : &input_)) {
      window_open_ = false;
      e.quit();
    }
    screen_ = window_->screen();
    input_.set_screen(screen_);
    if (feed_input) feed_input(input_);
    focus_.update(e, input_);
    audio_.update(e.time().unscaled_delta());
    ads_.update(e.time().unscaled_delta());
  };
  engine_.draw = [this](Engine&) {
    window_->begin_frame();
    screen_ = window_->screen();
    draw(window_->renderer(), *window_ui_);
    window_->end_frame();
    drawn_once_ = true;
  };
}

void Presentation::set_fonts(std::string regular, std::string bold) {
  fonts_set_ = true;
  font_regular_ = std::move(regular);
  font_bold_ = std::move(bold);
  if (window_ui_) window_ui_->set_fonts(font_regular_, font_bold_);
}

void Presentation::draw(SDL_Renderer* renderer, UiRenderer& ui) {
  // A headless run reads its models without their triangles; a picture of it makes them first.
  models_.build_geometry();
  // A screenshot or a test draws into a picture of its own, made for the occasion; the next one may
  // get the same address as the last, gone with its sprites, so the world makes them anew for it.
  if (!window_ || renderer != window_->renderer()) world_->forget_renderer();
  if (holding_) {
    cover_pass();
    ui.draw_gui(gui_, screen_);
    return;
  }
  const bool in_window = window_ && renderer == window_->renderer();
  const float scale = in_window ? render_scale_.scale() : 1.0f;
  if (scale >= 1.0f || !draw_world_scaled(renderer, scale)) {
    world_->draw(engine_, renderer, screen_);
    if (in_window) drawn_scale_ = 1.0f;
  }
  ui.draw_ui(engine_, screen_);
  ui.draw_joystick(input_.joystick(), screen_);
  gui_pass();
  ui.draw_gui(gui_, screen_);
}

bool Presentation::draw_world_scaled(SDL_Renderer* renderer, float scale) {
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen_.width) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(screen_.height) * scale)));
  if (world_target_ && (world_target_w_ != w || world_target_h_ != h)) drop_world_target();
  if (!world_target_ && !world_target_failed_) {
    world_target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!world_target_) {
      // Asked for once: a renderer without offscreen pictures draws at the full scale from now on.
      world_target_failed_ = true;
      engine_.log().warning(std::string("renderer: cannot draw the world below full scale (") + SDL_GetError() +
                            "); it is drawn at scale 1");
      return false;
    }
    world_target_w_ = w;
    world_target_h_ = h;
    SDL_SetTextureBlendMode(world_target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(world_target_, SDL_ScaleModeLinear);
  }
  if (!world_target_) return false;
  SDL_Rect view{};
  SDL_RenderGetViewport(renderer, &view);
  if (SDL_SetRenderTarget(renderer, world_target_) != 0) return false;
  SDL_RenderSetViewport(renderer, nullptr);
  // The same view, fewer pixels: the camera keeps its picture, stars and glows shrink with it.
  Screen small = screen_;
  small.width = small.window_width = w;
  small.height = small.window_height = h;
  small.offset_x = small.offset_y = 0;
  world_->draw(engine_, renderer, small);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderSetViewport(renderer, &view);
  const SDL_Rect whole{0, 0, screen_.width, screen_.height};
  SDL_RenderCopy(renderer, world_target_, nullptr, &whole);
  drawn_scale_ = static_cast<float>(w) / static_cast<float>(std::max(screen_.width, 1));
  return true;
}

void Presentation::drop_world_target() {
  if (world_target_) SDL_DestroyTexture(world_target_);
  world_target_ = nullptr;
  world_target_w_ = world_target_h_ = 0;
}

void Presentation::gui_pass() {
  gui_.begin_pass(screen_, &input_);
  engine_.run_gui_pass();
  if (!caption.empty()) draw_caption();
  gui_.end_pass();
}

void Presentation::draw_caption() {
  const GuiSkin kept = gui_.skin();
  const float h = static_cast<float>(screen_.height), w = static_cast<float>(screen_.width);
  // Low over the ground, clear of the HUD, of the lane the ship mostly flies and of the bar.
  const Rect band{0, h * 0.72f, w, h * 0.11f};
  GuiStyle& box = gui_.skin().box;
  box.background = {};
  box.background_color = box.hover_background_color = Color{0.0f, 0.0f, 0.0f, 0.45f};
  gui_.box(band, "");
  GuiStyle& s = gui_.skin().label;
  s.font_size = static_cast<int>(h / 10);
  s.alignment = TextAlign::middle_center;
  s.content_offset = {0, 0};
  const float o = std::max(2.0f, h / 240.0f);
  s.normal_text = Color{0.05f, 0.03f, 0.08f, 0.9f};
  for (const auto& [dx, dy] : {std::pair{-o, 0.0f}, {o, 0.0f}, {0.0f, -o}, {0.0f, o}})
    gui_.label({band.x + dx, band.y + dy, band.width, band.height}, caption);
  s.normal_text = Color{1.0f, 0.9f, 0.55f, 1.0f};
  gui_.label(band, caption);
  gui_.set_skin(kept);
}

}  // namespace engine

namespace engine {

void Presentation::set_up_ads(const Settings* settings, const std::string& choice) {
  std::string provider = choice;
  if (provider.empty()) provider = settings ? settings->get_string("ads.provider", "house") : "house";
  if (settings) {
    ads_.interstitial_unit_id = settings->get_string("ads.interstitial_unit", ads_.interstitial_unit_id);
    ads_.rewarded_unit_id = settings->get_string("ads.rewarded_unit", ads_.rewarded_unit_id);
  }
  house_ = nullptr;
  if (provider == "off") {
    ads_.set_provider(nullptr);
    return;
  }
  if (provider != "house" && provider != "fail") {
    std::string where = settings ? settings->path().string() : std::string("--ads");
    if (const toml::table* t = settings ? settings->get_table("ads") : nullptr; t && t->get("provider"))
      where = settings->location(*t->get("provider"));
    engine_.log().warning("settings " + where + ": ads.provider should be \"house\", \"off\" or \"fail\", not " +
                          excerpt(provider) + "; using \"house\"");
    provider = "house";
  }
  HouseAdsConfig config = settings ? HouseAdsConfig::from_settings(*settings, &engine_.log()) : HouseAdsConfig{};
  config.fail_every_load = provider == "fail";
  // Which loads go unfilled follows the run's seed, from the provider's own stream.
  config.seed ^= engine_.random().seed();
  config.auto_close = headless_;
  auto house = std::make_unique<HouseAds>(config, house_cards_);
  house_ = house.get();
  if (window_) house_->set_input(&input_);
  ads_.set_provider(std::move(house));
}

bool Presentation::hold_for_ad(double real_delta) {
  if (!ads_.covering()) {
    holding_ = false;
    if (audio_held_) {
      audio_held_ = false;
      if (audio_.paused() != audio_was_paused_) audio_.set_paused(audio_was_paused_);
    }
    return false;
  }
  holding_ = true;
  if (!audio_held_) {
    audio_held_ = true;
    audio_was_paused_ = audio_.paused();
    if (!audio_was_paused_) audio_.set_paused(true);
  }
  real_delta = real_delta < 0 ? 0 : (real_delta > Time::kMaxFrameDelta ? Time::kMaxFrameDelta : real_delta);
  input_.begin_frame();
  if (window_) {
    if (!window_->poll(window_events ? window_events : &input_)) {
      window_open_ = false;
      engine_.quit();
    }
    screen_ = window_->screen();
    input_.set_screen(screen_);
  }
  if (feed_input) feed_input(input_);
  ads_.cover_frame(real_delta);
  if (window_) {
    window_->begin_frame();
    screen_ = window_->screen();
    draw(window_->renderer(), *window_ui_);
    window_->end_frame();
  } else if (capture_due()) {
    capture_frame();
  } else {
    cover_pass();
  }
  return true;
}

void Presentation::cover_pass() {
  gui_.begin_pass(screen_, &input_);
  ads_.draw_cover(gui_);
  gui_.end_pass();
}

}  // namespace engine
