#pragma once
// What a run shows and hears: the view, input, the GUI, sound and the drawing of each frame. It owns
// the services (Screen, Input, Gui, Audio, SoundBank, ModelLibrary, UiAssets and, in the window, the
// Window), puts them on the engine, and fills the engine's two platform hooks:
//   step 1, poll_input: the input's frame edges, then the window's events (or none headless), and
//           the audio clock by the real frame time;
//   step 8, draw: the world, the UI layer, the floating joystick, then the GUI pass and its drawing.
// Headless, the GUI pass still runs every frame with nothing drawn, unless a capture is due: that
// frame is drawn by SDL's software renderer to an offscreen picture of the view's size and saved.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/sound_bank.h"
#include "engine/platform/ads.h"
#include "engine/platform/house_ads.h"
#include "engine/input/input.h"
#include "engine/core/screen.h"
#include "engine/render/focus.h"
#include "engine/render/gui.h"
#include "engine/render/model.h"
#include "engine/render/render_scale.h"
#include "engine/render/ui_assets.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Engine;
class HouseAds;
class Settings;
class UiRenderer;
class Window;
class WorldRenderer;

class Presentation {
 public:
  explicit Presentation(Engine& engine);
  // Takes its services and hooks off the engine, so the engine may outlive it.
  ~Presentation();
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;

  // Reads `content_dir`/models, /ui and /sounds, and declares their names to the template library,
  // so templates loaded afterwards that name a missing model, sprite, skin or sound fail with file
  // and line. Throws ContentError.
  void load_assets(const std::string& content_dir);
  // Puts the services on the engine, reads the key bindings from `settings` (may be null), starts
  // synthesising the effects off the frame loop and makes asynchronous scene loads wait for them
  // (music is made when first played, or asked for ahead with Audio::prepare).
  // A run nobody hears (`heard` false: headless) synthesises nothing and waits for nothing: its
  // sounds play by their lengths alone, as long as they would last, in silence. A clip asked of
  // the bank itself is still made when asked for.
  void attach(const Settings* settings, bool heard = true);

  // Headless: the view without a window, the silent audio back end.
  void start_headless(const Screen& view);
  // The next frame is saved to `png`: headless, drawn offscreen at the view's size; in the window,
  // the window's own picture as presented, at the window's size. See capture_result() after it.
  void capture_next_frame(std::string png);
  bool capture_due() const { return !capture_path_.empty(); }
  // After the captured frame: true when it was saved, else false with the reason.
  bool capture_result(std::string& error) const;

  // Windowed: opens a window of width x height and the audio device. F12 shots go to
  // `screenshot_folder`. When the window loses or regains focus, the engine tells the behaviours
  // (Engine::application_focus).
  bool start_window(const std::string& title, int width, int height, const std::filesystem::path& screenshot_folder,
                    std::string& error);
  // The same with a window opened already (the program opens its window while the content loads on
  // another thread); `open_seconds` is how long that took, for start_up_steps().
  void start_window(std::unique_ptr<Window> window, double open_seconds, const std::filesystem::path& screenshot_folder);
  // False once the player closed the window.
  bool window_open() const { return window_open_; }
  // How long start_window's steps took, in seconds: "window" (video, the window and its renderer)
  // and "sound device".
  struct StartUpStep {
    std::string name;
    double seconds;
  };
  const std::vector<StartUpStep>& start_up_steps() const { return start_up_; }
  Window* window() const { return window_.get(); }
  // The window handed on to another run of the program in this process (the menu's attract demo
  // and back), so the player sees one window throughout: take it from one presentation and start
  // the next with it. The presentation it was taken from shows nothing more.
  std::unique_ptr<Window> take_window();
  void start_window(std::unique_ptr<Window> window, const std::filesystem::path& screenshot_folder);

  // Words over everything, at the top of the view ("DEMO" over the menu's attract replay); "" none.
  std::string caption;

  // The UI's font files (UiRenderer's defaults until set), for the window and every screenshot. An
  // empty path: that face's text is off, and the caller has said why.
  void set_fonts(std::string regular, std::string bold);

  // Draws one frame into `renderer`'s current viewport, which shows the view: world, UI, joystick,
  // then the GUI pass and its commands.
  void draw(SDL_Renderer* renderer, UiRenderer& ui);
  // The GUI pass with nothing drawn (headless frames).
  void gui_pass();
  void draw_caption();

  // How finely the window's world is drawn (see render_scale.h): the frame loop tells it how long
  // each frame took. Screenshots taken headless are always drawn at the full scale.
  RenderScale& render_scale() { return render_scale_; }
  // The scale the window's last frame was drawn at (1 before the first).
  float drawn_scale() const { return drawn_scale_; }

  // Called in step 1 right after the input's frame edges are cleared: tests, replays and an
  // autopilot feed the input here, so what they press is seen by this frame's hooks.
  std::function<void(Input&)> feed_input;
  // Where the window's events go instead of the game's Input (a replay plays its own inputs and
  // hears the player's keys for pause and speed only); null for the game's.
  Input* window_events = nullptr;

  // The advertising service (on the engine from attach()). `choice` is "house", "off" or "fail", or
  // "" for the settings' ads.provider (house when unset); the settings also give the house
  // provider's fill rate and delays and the two ad unit identifiers. While a shown ad covers the
  // screen, frames of the game stop (Engine::hold): only the card is drawn and answered, and the
  // sound is held. Headless, a card closes itself when its countdown ends.
  void set_up_ads(const Settings* settings, const std::string& choice);
  Ads& ads() { return ads_; }
  // The house provider when it is the one in use, else null.
  HouseAds* house_ads() const { return house_; }

  Screen& screen() { return screen_; }
  Input& input() { return input_; }
  Gui& gui() { return gui_; }
  Audio& audio() { return audio_; }
  SoundBank& sounds() { return *bank_; }
  ModelLibrary& models() { return models_; }
  UiAssets& ui_assets() { return ui_assets_; }

 private:
  void capture_frame();
  // Draws the world into the offscreen picture at `scale` and stretches it over the view; false
  // (nothing drawn) when the renderer cannot make the picture.
  bool draw_world_scaled(SDL_Renderer* renderer, float scale);
  void drop_world_target();
  bool hold_for_ad(double real_delta);
  void cover_pass();
  Engine& engine_;
  Screen screen_;
  Input input_;
  Gui gui_;
  UiFocus focus_;
  Audio audio_;
  std::shared_ptr<SoundBank> bank_;  // shared with the scene preparer, which may outlive this
  ModelLibrary models_;
  UiAssets ui_assets_;
  bool device_due_ = false;  // the window opens its sound device once its first frame is up
  bool drawn_once_ = false;
  std::unique_ptr<WorldRenderer> world_;
  RenderScale render_scale_;
  float drawn_scale_ = 1.0f;
  SDL_Texture* world_target_ = nullptr;  // the window renderer's, for drawing the world below scale 1
  int world_target_w_ = 0, world_target_h_ = 0;
  bool world_target_failed_ = false;
  std::unique_ptr<Window> window_;
  std::unique_ptr<UiRenderer> window_ui_;
  bool fonts_set_ = false;
  std::string font_regular_, font_bold_;
  bool window_open_ = false;
  Ads ads_;
  HouseAds* house_ = nullptr;  // owned by ads_
  std::vector<HouseAdCard> house_cards_;
  bool headless_ = false;
  bool holding_ = false;       // a card covers the screen and the game is held
  bool audio_held_ = false;    // the hold paused the sound...
  bool audio_was_paused_ = false;  // ...which the game had left like this
  std::string capture_path_;
  std::string capture_error_;
  bool capture_ok_ = false;
  std::vector<StartUpStep> start_up_;
};

}  // namespace engine
