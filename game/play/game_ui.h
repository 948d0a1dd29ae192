#pragma once
// The in-game controller: it starts the chosen zone's level script, counts lives, pauses, reacts to
// the ship's death (continue offer or game over) and to a boss's death (save the run, open the next
// zone, reload the game scene), keeps the HUD and draws the dialogs from its `Mode`.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/render/gui.h"
#include "engine/render/ui.h"
#include "game/options/options_panel.h"
#include "game/play/scene_ref.h"
#include "game/state/run_state.h"

namespace engine {
class Ad;
class Ads;
class KeyStore;
}  // namespace engine

namespace game {

class GameUI : public engine::Behaviour {
 public:
  // The class-level state shared with other scenes and subsystems; it lives in the run state.
  static constexpr bool& scense_stop = run_state.ui.scense_stop;
  static constexpr bool& no_exit = run_state.ui.no_exit;

  // Dialog states.
  static constexpr int kPlaying = 0, kStopped = 1, kPaused = 2, kContinue = 3, kGameOver = 4;

  engine::SkinRef skin;
  int Mode = kPlaying;
  SceneRef ZoneText;
  SceneRef Level6Obj, Level7Obj;
  SceneRef TimeObj;
  SceneRef Bounce_B1, Bounce_B2, Bounce_B3, Bounce_B4, Bounce_B5, Bounce_B6, Bounce_B7;
  SceneRef MagicBall1, MagicBall2, MagicBall3, MagicBall4;
  SceneRef Player;
  SceneRef PlayLift1, PlayLift2, PlayLift3, PlayLift4, PlayLift5;
  engine::SpriteRef SelectImg, UnSelectImg;
  engine::SpriteRef gui_dialogb;
  SceneRef FireLeft, FireRight;
  int play_life = 5;

  GameUI();
  ~GameUI() override;
  static void describe(engine::Describe<GameUI>& d);

  void start() override;
  void update() override;
  void on_gui() override;
  void on_destroy() override;
  // Switching away from the window pauses a game in play, through the pause button's own rules.
  void on_application_focus(bool focused) override;

  // Called by the ship, the death handlers and the level scripts.
  void Player_Dead();
  void Boss_Dead(int zone);
  void Reset_RealTime();
  // The on-screen pause button.
  void Pause_But();

  // The HUD.
  void Show_PlayerLife(int life);
  void Show_Bounce(int cnt);
  void Show_Text(int cnt, bool is_show);
  void Enable_MagicBall(int cnt);
  void Disable_MagicBall();

  // Scheduled by name.
  void Show_Dead_Dialog();
  void Goto_Mode4();
  void Go_Next_Level();
  void RealTime1S();
  void Request_Ads();
  void Save_Weapons();

  // The interstitial's events.
  void Show_Ads();
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpening();
  void HandleOnAdClosed();

  // The dialog box, laid out when the controller starts.
  const engine::Rect& dialog_box() const { return rectDialogf; }
  // Where the pause dialog's box goes: clear of the ship, so the player sees it and what is near
  // before resuming (beside it on the far side of the screen, or on a phone held upright in the band
  // below the view). The dialog box when there is no ship to keep clear of.
  engine::Rect pause_box() const;
  // The ship with its flame and trail, in view pixels (origin top-left); none while it is not flying.
  std::optional<engine::Rect> ship_on_screen() const;

 private:
  engine::KeyStore& store() const;
  engine::Ads& ads() const;
  // Where the dialogs are laid out, as if it were the whole screen (the view on a 16:9 window).
  engine::Rect dialog_screen() const;
  void set_dialog_geometry(const engine::Rect& screen);
  void draw_dialog(engine::Gui& gui);
  engine::Rect dialog_laid_out_for_;
  OptionsPanel options_panel_;  // the screen the dialogs were last laid out for
  void resume_play();
  static engine::Tag pause_action();
  bool pause_pressed() const;
  void leave_to_menu(bool request_ad);
  void set_audio_paused(bool paused) const;
  std::array<SceneRef*, 7> slots();
  std::array<SceneRef*, 4> magic_balls();
  std::array<SceneRef*, 5> life_icons();

  // A button's rectangle drawn a little inside its place, so two buttons never touch.
  engine::Rect button_rect(float top) const;
  // A line of text under a dialog's title (lives left, the score).
  void dialog_line(engine::Gui& gui, float top, float height, const std::string& text, int size);

  engine::Rect rectDialogf, rectDialogb;
  int highlighted_ = 0;                           // the bar's highlighted slot, 0 none
  std::vector<engine::UiImage*> highlighted_images_;  // the slot's images, found anew each frame
  std::array<engine::Color, 6> caption_colours_;  // each caption's own colour, for taken slots
  bool captions_seen_ = false;
  float dialogx = 0, dialogy1 = 0, dialogy2 = 0, dialogw = 0, dialogh = 0;
  float realtime_clk = 0;
  engine::Ref<engine::UiLabel> instruction;
  engine::Ref<engine::UiLabel> zone_label;
  engine::Ref<engine::Behaviour> level1_script, level2_script, level3_script, level4_script, level5_script,
      level6_script, level7_script;
  engine::Ref<engine::Behaviour> pc1;  // the ship, driven through its operations
  std::unique_ptr<engine::Ad> interstitial;
  std::string replay_kept_;  // the game-over dialog's "Keep replay" was pressed: what it says now
};

}  // namespace game
