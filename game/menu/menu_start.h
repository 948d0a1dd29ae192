#pragma once
// The main menu's behaviour. It reads the player's choices from the store, lets the player browse
// the zones (only those opened by beating bosses start), pick the double-shot and laser variants
// (variants 2 to 4 unlock one by one, a rewarded video each), switch music and automatic fire, and
// starts play: the choices are written back, the run's power-ups and score reset, and the game
// scene loads in the background while the progress bar fills.
//
// Its class-level fields carry the menu's choices into play and live for the whole run of the
// program.

#include <memory>
#include <string>

#include "engine/audio/audio.h"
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
struct AdReward;
}  // namespace engine

namespace game {

class MenuStart : public engine::Behaviour {
 public:
  // The class-level state shared with other scenes and subsystems; it lives in the run state.
  static constexpr int& is_music_on = run_state.menu.is_music_on;
  static constexpr int& which_zone = run_state.menu.which_zone;
  static constexpr int& play_zone = run_state.menu.play_zone;

  // The rewarded video's last event, shown by the next frame update and then cleared.
  static constexpr int ADS_IDLE = 0, ADS_LOADING = 1, ADS_FAIL_LOAD = 2, ADS_LOADED = 3, ADS_CLOSED = 4;
  // Rewards past six open nothing more; the counter stops one above.
  static constexpr int kMaxRewards = 7;

  engine::SoundRef sound_btn;
  SceneRef Loading_Bar;
  SceneRef LoadingObj;
  SceneRef double1backimg, double2backimg, double3backimg, double4backimg;
  SceneRef laser1backimg, laser2backimg, laser3backimg, laser4backimg;
  SceneRef StartBut;
  SceneRef DialogVideo;
  SceneRef reward_oktxt;
  SceneRef DialogExit;
  SceneRef lock_img;
  SceneRef ZoneText;
  SceneRef MusicBut, AutoShootBut;
  engine::SpriteRef switchon, switchof;
  // The menu's own tune (an object with an AudioSource): it follows the music switch as the zones do.
  SceneRef MenuMusic;
  // Kept for the layout; no operation reads them.
  SceneRef JoystickBut;
  engine::SpriteRef hand_left, hand_right;
  SceneRef Double_Lock1, Double_Lock2, Double_Lock3;
  SceneRef Double_Text1, Double_Text2, Double_Text3;
  SceneRef Laser_Lock1, Laser_Lock2, Laser_Lock3;
  SceneRef Laser_Text1, Laser_Text2, Laser_Text3;
  engine::SkinRef skin;

  MenuStart();
  ~MenuStart() override;
  static void describe(engine::Describe<MenuStart>& d);

  void start() override;
  void update() override;
  void on_gui() override;
  void on_destroy() override;

  // The menu's buttons.
  void Arrow_Left();
  void Arrow_Right();
  void Double1_Selected();
  void Double2_Selected();
  void Double3_Selected();
  void Double41_Selected();
  void Laser1_Selected();
  void Laser2_Selected();
  void Laser3_Selected();
  void Laser4_Selected();
  void MusicOnOff_Select();
  void AutoShootOnOff_Select();
  void Open_DialoVideo();
  void Cancel_DialoVideo();
  void Reward_DialogOK();
  void Options_But();  // opens the options screen
  void Exit_OK_But();
  void Exit_Cancel_But();
  void Start_Game();

  // The rewarded video.
  void UserOptToWatchAd();
  void RequestRewardBasedVideo();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleRewardedAdClosed();
  void HandleUserEarnedReward(const engine::AdReward& reward);
  void set_reward_text(const char* text);
  void Ads_Action_Pro();
  void Ads_ReWarded_Pro();

  // Redraws.
  void Redraw_Zone();
  void Redraw_Double();
  void Redraw_Laser();
  void Redraw_Music();
  void Redraw_AutoShoot();
  void Redraw_Weapons();

  // For tests and the screenshots: the state behind the drawing.
  int double_bounces_count() const { return double_bounces; }
  int status() const { return ads_status; }
  bool reward_pending() const { return ads_rewarded; }
  bool loading() const { return loading_; }
  const engine::Ad* rewarded_ad() const { return rewardedAd.get(); }

 private:
  engine::Ads& ads() const;
  void click();
  void show(SceneRef& ref, bool visible);
  engine::UiImage* image_of(SceneRef& ref);
  void LoadYourAsyncScene();  // one step; the first from Start_Game, the rest one per frame
  void select_double(int variant, int threshold);
  void select_laser(int variant, int threshold);

  int double_bounces = 0;
  int ads_status = ADS_IDLE;
  bool ads_rewarded = false;
  engine::Ref<engine::UiLabel> instruction;
  std::unique_ptr<engine::Ad> rewardedAd;
  bool loading_ = false;
  bool load_begun_ = false;
  OptionsPanel options_panel_;
};

}  // namespace game
