/*
 * Runs the main menu: button handlers change the shared run state or the reward count, and a
 * matching redraw brings the screen into line. start resolves the scene references, reads the
 * store, paints everything and sets up the rewarded video. Ad events only set ads_status or
 * ads_rewarded, which update turns into label text or an unlock in the next frame. Start_Game
 * begins the scene load, and update advances its progress bar until the load is done.
 */
#include "game/menu/menu_start.h"

#include <exception>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/key_store.h"
#include "engine/render/focus.h"
#include "game/state/persisted_keys.h"
#include "game/state/run_state.h"

namespace game {

namespace {
constexpr const char* kGameScene = "snake1";

// The unlock ladder: rewards needed before each variant may be chosen.
constexpr int kDoubleThreshold[5] = {0, 0, 1, 2, 3};
// Both tables are indexed by variant, so slot 0 is never asked for. The laser ladder goes on where
// the double one ends, on one shared count: 3 rewards open every double variant, and the fourth
// opens laser 2.
constexpr int kLaserThreshold[5] = {0, 0, 4, 5, 6};

const engine::Color kPlain = engine::Color::white();
const engine::Color kChosen{0.0f, 1.0f, 0.0f, 1.0f};
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares engine::Ad,
// and the unique_ptr needs the full type to delete it.
MenuStart::MenuStart() = default;
MenuStart::~MenuStart() = default;

// Only the buttons' operations are described as methods; the ad handlers and redraws are called
// from code alone.
void MenuStart::describe(engine::Describe<MenuStart>& d) {
  d.field("sound_btn", &MenuStart::sound_btn);
  d.field("Loading_Bar", &MenuStart::Loading_Bar);
  d.field("LoadingObj", &MenuStart::LoadingObj);
  d.field("double1backimg", &MenuStart::double1backimg);
  d.field("double2backimg", &MenuStart::double2backimg);
  d.field("double3backimg", &MenuStart::double3backimg);
  d.field("double4backimg", &MenuStart::double4backimg);
  d.field("laser1backimg", &MenuStart::laser1backimg);
  d.field("laser2backimg", &MenuStart::laser2backimg);
  d.field("laser3backimg", &MenuStart::laser3backimg);
  d.field("laser4backimg", &MenuStart::laser4backimg);
  d.field("StartBut", &MenuStart::StartBut);
  d.field("DialogVideo", &MenuStart::DialogVideo);
  d.field("reward_oktxt", &MenuStart::reward_oktxt);
  d.field("DialogExit", &MenuStart::DialogExit);
  d.field("lock_img", &MenuStart::lock_img);
  d.field("ZoneText", &MenuStart::ZoneText);
  d.field("MusicBut", &MenuStart::MusicBut);
  d.field("AutoShootBut", &MenuStart::AutoShootBut);
  d.field("switchon", &MenuStart::switchon);
  d.field("switchof", &MenuStart::switchof);
  d.field("MenuMusic", &MenuStart::MenuMusic);
  d.field("JoystickBut", &MenuStart::JoystickBut);
  d.field("hand_left", &MenuStart::hand_left);
  d.field("hand_right", &MenuStart::hand_right);
  d.field("Double_Lock1", &MenuStart::Double_Lock1);
  d.field("Double_Lock2", &MenuStart::Double_Lock2);
  d.field("Double_Lock3", &MenuStart::Double_Lock3);
  d.field("Double_Text1", &MenuStart::Double_Text1);
  d.field("Double_Text2", &MenuStart::Double_Text2);
  d.field("Double_Text3", &MenuStart::Double_Text3);
  d.field("Laser_Lock1", &MenuStart::Laser_Lock1);
  d.field("Laser_Lock2", &MenuStart::Laser_Lock2);
  d.field("Laser_Lock3", &MenuStart::Laser_Lock3);
  d.field("Laser_Text1", &MenuStart::Laser_Text1);
  d.field("Laser_Text2", &MenuStart::Laser_Text2);
  d.field("Laser_Text3", &MenuStart::Laser_Text3);
  d.field("skin", &MenuStart::skin);
  d.method("Arrow_Left", &MenuStart::Arrow_Left);
  d.method("Arrow_Right", &MenuStart::Arrow_Right);
  d.method("Double1_Selected", &MenuStart::Double1_Selected);
  d.method("Double2_Selected", &MenuStart::Double2_Selected);
  d.method("Double3_Selected", &MenuStart::Double3_Selected);
  d.method("Double41_Selected", &MenuStart::Double41_Selected);
  d.method("Laser1_Selected", &MenuStart::Laser1_Selected);
  d.method("Laser2_Selected", &MenuStart::Laser2_Selected);
  d.method("Laser3_Selected", &MenuStart::Laser3_Selected);
  d.method("Laser4_Selected", &MenuStart::Laser4_Selected);
  d.method("MusicOnOff_Select", &MenuStart::MusicOnOff_Select);
  d.method("AutoShootOnOff_Select", &MenuStart::AutoShootOnOff_Select);
  d.method("Open_DialoVideo", &MenuStart::Open_DialoVideo);
  d.method("Cancel_DialoVideo", &MenuStart::Cancel_DialoVideo);
  d.method("Reward_DialogOK", &MenuStart::Reward_DialogOK);
  d.method("Exit_OK_But", &MenuStart::Exit_OK_But);
  d.method("Options_But", &MenuStart::Options_But);
  d.method("Exit_Cancel_But", &MenuStart::Exit_Cancel_But);
  d.method("Start_Game", &MenuStart::Start_Game);
}

// Callers get a usable reference even when no ads service is registered. That says nothing about a
// provider, which Reward_DialogOK checks for itself.
engine::Ads& MenuStart::ads() const {
  engine::Ads* a = engine().service<engine::Ads>();
  return a ? *a : engine::Ads::absent();
}

// Plays through the AudioSource on the menu's own object; without a sound or a source the button
// still works, silently.
void MenuStart::click() {
  if (!sound_btn) return;
  if (auto* source = game_object().get_component<engine::AudioSource>()) source->play_one_shot(sound_btn);
}

// An object that cannot be found is skipped, so a layout may leave parts out without breaking the
// handlers.
void MenuStart::show(SceneRef& ref, bool visible) {
  if (engine::GameObject* o = ref.get(engine())) o->set_active(visible);
}

// The image may sit on a child of the referenced object. The result is null when the object or the
// image is absent, so callers must test it.
engine::UiImage* MenuStart::image_of(SceneRef& ref) {
  engine::GameObject* o = ref.get(engine());
  return o ? o->get_component_in_children<engine::UiImage>(true) : nullptr;
}

void MenuStart::start() {
  engine::Engine& e = engine();
  const std::string& me = type().name();
  const std::pair<SceneRef*, const char*> refs[] = {{&Loading_Bar, "Loading_Bar"},
                                                    {&LoadingObj, "LoadingObj"},
                                                    {&double1backimg, "double1backimg"},
                                                    {&double2backimg, "double2backimg"},
                                                    {&double3backimg, "double3backimg"},
                                                    {&double4backimg, "double4backimg"},
                                                    {&laser1backimg, "laser1backimg"},
                                                    {&laser2backimg, "laser2backimg"},
                                                    {&laser3backimg, "laser3backimg"},
                                                    {&laser4backimg, "laser4backimg"},
                                                    {&StartBut, "StartBut"},
                                                    {&DialogVideo, "DialogVideo"},
                                                    {&reward_oktxt, "reward_oktxt"},
                                                    {&DialogExit, "DialogExit"},
                                                    {&lock_img, "lock_img"},
                                                    {&ZoneText, "ZoneText"},
                                                    {&MusicBut, "MusicBut"},
                                                    {&AutoShootBut, "AutoShootBut"},
                                                    {&MenuMusic, "MenuMusic"},
                                                    {&JoystickBut, "JoystickBut"},
                                                    {&Double_Lock1, "Double_Lock1"},
                                                    {&Double_Lock2, "Double_Lock2"},
                                                    {&Double_Lock3, "Double_Lock3"},
                                                    {&Double_Text1, "Double_Text1"},
                                                    {&Double_Text2, "Double_Text2"},
                                                    {&Double_Text3, "Double_Text3"},
                                                    {&Laser_Lock1, "Laser_Lock1"},
                                                    {&Laser_Lock2, "Laser_Lock2"},
                                                    {&Laser_Lock3, "Laser_Lock3"},
                                                    {&Laser_Text1, "Laser_Text1"},
                                                    {&Laser_Text2, "Laser_Text2"},
                                                    {&Laser_Text3, "Laser_Text3"}};
  // This comes before everything else in start, because show, image_of and the redraws all reach
  // the scene through these references.
  for (const auto& [ref, field] : refs) ref->resolve(e, me, field);

  // 1.
  show(LoadingObj, false);
  ads_status = ADS_IDLE;
  ads_rewarded = false;
  loading_ = load_begun_ = false;
  // 2.
  double_bounces = state::read_menu_start(e.store());
  // 3.
  show(StartBut, true);
  // 4.
  Redraw_Weapons();
  // Each redraw paints its own part from the current state, so their order among themselves is
  // free, but they must follow the store read above: the locks depend on double_bounces.
  Redraw_Double();
  Redraw_Laser();
  Redraw_Zone();
  Redraw_Music();
  Redraw_AutoShoot();
  // 5.
  show(DialogVideo, false);
  // 6. The menu works on without videos whatever the service does.
  if (rewardedAd) {
    // A second start must not leave the earlier ad alive with handlers that point into this menu.
    rewardedAd->destroy();
    rewardedAd.reset();
  }
  // A throw before create_rewarded returns leaves rewardedAd null, and the offer then answers "No
  // video now". A throw from load keeps the ad, so a later press can ask for a video again.
  try {
    engine::Ads& service = ads();
    log().info("ads initialize");
    service.initialize([] {});
    log().info("ads initialized");
    rewardedAd = service.create_rewarded(service.rewarded_unit_id);
    engine::AdHandlers& h = rewardedAd->handlers;
    // The handlers are in place before load is called, so an event raised during the call is not
    // lost. They capture this, which is why on_destroy has to destroy the ad.
    h.loaded = [this] { HandleRewardedAdLoaded(); };
    h.failed_to_load = [this](const std::string& m) { HandleRewardedAdFailedToLoad(m); };
    h.opening = [this] { HandleRewardedAdOpening(); };
    h.failed_to_show = [this](const std::string& m) { HandleRewardedAdFailedToShow(m); };
    h.user_earned_reward = [this](const engine::AdReward& r) { HandleUserEarnedReward(r); };
    h.closed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->load(engine::AdRequest{});
  } catch (const std::exception& ex) {
    log().info(std::string("ads ini failed=") + ex.what());
  }
}

void MenuStart::update() {
  // Start_Game takes the first step itself; this takes one more per frame until loading_ falls.
  if (loading_) LoadYourAsyncScene();
  // Keys and controllers work the menu through the focus on its buttons (engine/render/focus.h).
  // The ad's handlers only leave a note; what the player sees changes here, in the frame.
  if (ads_status != ADS_IDLE) {
    // The status is cleared only after its text is shown. If several events arrive between two
    // frames, the last one wins: loading followed by loaded shows just "Watch".
    Ads_Action_Pro();
    ads_status = ADS_IDLE;
  }
  // The reward has a flag of its own because closing the video sets ads_status to ADS_LOADING,
  // which would overwrite a reward noted there.
  if (ads_rewarded) {
    ads_rewarded = false;
    Ads_ReWarded_Pro();
  }
}

void MenuStart::on_gui() {
  engine::Gui* gui = engine().service<engine::Gui>();
  if (gui && skin) gui->set_skin(skin);
  const engine::Input* input = engine().service<engine::Input>();
  if (gui) {
    const engine::Screen* screen = engine().service<engine::Screen>();
    // The options panel gets the default view when there is no screen service, the upright area on
    // an upright screen and the dialog area otherwise.
    const engine::Rect place = !screen             ? engine::Screen{}.view_rect()
                               : screen->upright() ? screen->upright_rect()
                                                   : screen->dialog_rect();
    // While the options panel reports that it has the screen, the Escape handling below is
    // skipped, so one key press cannot also raise the exit dialog.
    if (options_panel_.on_gui(engine(), *gui, place)) return;
  }
  // One dialog at a time: over an open one, Escape is that dialog's cancel (its "Not now" or
  // "Stay"), never the exit dialog on top of it.
  const auto open = [this](SceneRef& r) {
    // A dialog that is missing from the scene counts as closed.
    const engine::GameObject* o = r.get(engine());
    return o && o->active_self();
  };
  const engine::UiFocus* focus = engine().service<engine::UiFocus>();
  // The focus may already have used this same press as a cancel; without that test, closing
  // something with Escape would open the exit dialog at once.
  if (input && input->key_down(SDL_SCANCODE_ESCAPE) && !(focus && focus->cancel_taken()) && !open(DialogVideo) &&
      !open(DialogExit))
    show(DialogExit, true);
}

void MenuStart::on_destroy() {
  log().info("MenuStart destory!!");
  if (!rewardedAd) {
    log().info("rewardedAd is null");
    return;
  }
  // The ad is destroyed before the menu's memory goes, since its handlers hold a pointer to this
  // menu.
  rewardedAd->destroy();
  rewardedAd.reset();
  log().info("rewardedAd destroyed");
}

// --- buttons -----------------------------------------------------------------------------------

// Once play has begun to load, the zone is settled: the game scene starts the zone in which_zone, so
// an arrow pressed under the loading bar would fly a zone other than the one written, locked or not.
void MenuStart::Arrow_Left() {
  if (load_begun_) return;
  click();
  which_zone -= 1;
  // Zones run in a ring, so left of 1 is 7. Locked zones can be browsed too; Start_Game is what
  // refuses them.
  if (which_zone <= 0) which_zone = 7;
  Redraw_Zone();
}

void MenuStart::Arrow_Right() {
  if (load_begun_) return;
  click();
  which_zone += 1;
  // The other end of the ring: right of 7 is 1.
  if (which_zone >= 8) which_zone = 1;
  Redraw_Zone();
}

// A locked variant opens the video offer and leaves the current choice alone. For variant 3 the
// threshold is 2, so one reward brings the offer and two make the choice.
void MenuStart::select_double(int variant, int threshold) {
  click();
  if (double_bounces < threshold) {
    Open_DialoVideo();
    return;
  }
  run_state.ship.double_type = variant;
  Redraw_Double();
}

// Works as select_double does and compares the same reward count, only with the higher laser
// thresholds: variant 2 needs 4 rewards.
void MenuStart::select_laser(int variant, int threshold) {
  click();
  if (double_bounces < threshold) {
    Open_DialoVideo();
    return;
  }
  run_state.ship.laser_type = variant;
  Redraw_Laser();
}

// Variant 1 of each weapon is always there: a broken stored reward count (below 0) must not lock it
// behind a video, as the ladder's comparison alone would.
void MenuStart::Double1_Selected() {
  click();
  run_state.ship.double_type = 1;
  Redraw_Double();
}
void MenuStart::Double2_Selected() { select_double(2, kDoubleThreshold[2]); }
void MenuStart::Double3_Selected() { select_double(3, kDoubleThreshold[3]); }
// This is the handler for variant 4.
void MenuStart::Double41_Selected() { select_double(4, kDoubleThreshold[4]); }
void MenuStart::Laser1_Selected() {
  click();
  run_state.ship.laser_type = 1;
  Redraw_Laser();
}
void MenuStart::Laser2_Selected() { select_laser(2, kLaserThreshold[2]); }
void MenuStart::Laser3_Selected() { select_laser(3, kLaserThreshold[3]); }
void MenuStart::Laser4_Selected() { select_laser(4, kLaserThreshold[4]); }

void MenuStart::MusicOnOff_Select() {
  click();
  // Any value other than 1 counts as off, so the first press on an odd stored value turns the
  // music on.
  is_music_on = is_music_on == 1 ? 0 : 1;
  Redraw_Music();
}

void MenuStart::AutoShootOnOff_Select() {
  click();
  // Same rule as for the music: whatever is not 1 becomes 1.
  run_state.ship.is_auto_shoot = run_state.ship.is_auto_shoot == 1 ? 0 : 1;
  Redraw_AutoShoot();
}

void MenuStart::Open_DialoVideo() { show(DialogVideo, true); }
void MenuStart::Cancel_DialoVideo() { show(DialogVideo, false); }

void MenuStart::Reward_DialogOK() {
  // With no advertising provider at all there is no video to come: the offer stays open and says
  // so, instead of closing on nothing.
  if (!rewardedAd || !ads().provider()) {
    set_reward_text("No video now");
    if (!rewardedAd) UserOptToWatchAd();  // which logs that there is none
    return;
  }
  show(DialogVideo, false);
  // Shows the video if one is loaded; otherwise it only asks for one, and the label tells the
  // outcome when the offer is opened again.
  UserOptToWatchAd();
}

void MenuStart::Exit_OK_But() { engine().quit(); }
void MenuStart::Options_But() {
  click();
  options_panel_.open();
}
void MenuStart::Exit_Cancel_But() { show(DialogExit, false); }

void MenuStart::Start_Game() {
  click();
  // play_zone is the highest zone open to the player: at 3, zones 1 to 3 start and zone 4 only
  // shows the lock.
  if (play_zone < which_zone) {
    show(lock_img, true);
    return;
  }
  // A second press while the game scene loads would write the store again and restart the load.
  if (loading_) return;
  show(StartBut, false);
  show(LoadingObj, true);
  // Set before the first step, because that step may already find the load over or failed and
  // clear the flag again.
  loading_ = true;
  LoadYourAsyncScene();
}

void MenuStart::LoadYourAsyncScene() {
  engine::Engine& e = engine();
  // The first call writes the choices and begins the load; later calls pass over this block and
  // only follow the progress. load_begun_ also holds the arrows still from here on.
  if (!load_begun_) {
    load_begun_ = true;
    // Written before the load is requested, so the store already holds this start of play when the
    // game scene comes up.
    state::write_start_of_play(e.store());
    try {
      // A scene name the engine does not know is logged rather than thrown out of the frame
      // update.
      e.load_scene_async(kGameScene);
    } catch (const std::out_of_range& ex) {
      log().error(std::string("MenuStart: ") + ex.what());
      loading_ = false;
      return;
    }
  }
  const engine::SceneLoad* load = e.scene_load();
  // With no load under way, or a finished one, there is nothing left to follow and update stops
  // calling.
  if (!load || load->done) {
    loading_ = false;
    return;
  }
  if (engine::UiImage* bar = image_of(Loading_Bar)) bar->fill_amount = load->progress;
}

// --- rewarded video ----------------------------------------------------------------------------

void MenuStart::UserOptToWatchAd() {
  if (!rewardedAd) {
    log().info("ADS is null");
    return;
  }
  try {
    // Only a loaded video can be shown; otherwise this press starts a load, and the player presses
    // again once the label reads "Watch".
    if (rewardedAd->is_loaded()) {
      rewardedAd->show();
    } else {
      RequestRewardBasedVideo();
    }
  } catch (const std::exception& ex) {
    log().info(std::string("Request reward ads failed=") + ex.what());
  }
}

void MenuStart::RequestRewardBasedVideo() {
  // Set before load is called, so that a loaded or failed event raised inside the call overwrites
  // it and not the other way round.
  ads_status = ADS_LOADING;
  if (!rewardedAd) return;
  try {
    if (rewardedAd->is_loaded()) return;
    rewardedAd->load(engine::AdRequest{});
  } catch (const std::exception& ex) {
    log().info(std::string("ads load failed=") + ex.what());
  }
}

void MenuStart::HandleRewardedAdLoaded() {
  log().info("HandleRewardedAdLoaded event received");
  // The label is left alone here; update picks the note up through Ads_Action_Pro.
  ads_status = ADS_LOADED;
}

void MenuStart::HandleRewardedAdFailedToLoad(const std::string& message) {
  ads_status = ADS_FAIL_LOAD;
  log().info("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void MenuStart::HandleRewardedAdOpening() { log().info("HandleRewardedAdOpening event received"); }

// Only logged: the offer's label and the reward count stay as they are.
void MenuStart::HandleRewardedAdFailedToShow(const std::string& message) {
  log().info("HandleRewardedAdFailedToShow event received with message: " + message);
}

void MenuStart::HandleRewardedAdClosed() {
  log().info("HandleRewardedAdClosed event received");
  // Asks for the next video as soon as this one closes, so that one can be ready for the next
  // offer.
  RequestRewardBasedVideo();
}

void MenuStart::HandleUserEarnedReward(const engine::AdReward& reward) {
  // The amount as the service reports it, without trailing zeros ("1", "2.5").
  std::string amount = std::to_string(reward.amount);
  // std::to_string writes a floating-point value with six decimals: "2.500000" becomes "2.5", and
  // "1.000000" first "1." and then "1". The test for a point protects whole numbers, or "10" would
  // shrink to "1".
  if (amount.find('.') != std::string::npos) {
    while (!amount.empty() && amount.back() == '0') amount.pop_back();
    if (!amount.empty() && amount.back() == '.') amount.pop_back();
  }
  log().info("HandleRewardedAdRewarded event received for " + amount + " " + reward.type);
  // The amount is only logged; a reward counts as one step on the ladder whatever its size.
  ads_rewarded = true;
}

void MenuStart::Ads_Action_Pro() {
  const char* text = nullptr;
  switch (ads_status) {
    case ADS_LOADING:
      text = "Loading";
      break;
    case ADS_FAIL_LOAD:
      text = "Failed";
      break;
    case ADS_LOADED:
      text = "Watch";
      break;
    // Any other status leaves the label's text as it was.
    default:
      return;
  }
  set_reward_text(text);
}

void MenuStart::set_reward_text(const char* text) {
  // Taken afresh each time: the label sits in the offer, which may have been rebuilt or hidden.
  engine::GameObject* o = reward_oktxt.get(engine());
  // A label that cannot be found leaves instruction null, and the text is then dropped quietly.
  instruction = o ? o->get_component_in_children<engine::UiLabel>(true) : nullptr;
  if (instruction) instruction->set_text(text);
}

void MenuStart::Ads_ReWarded_Pro() {
  log().info("reward+1");
  // Stops at kMaxRewards: 5 becomes 6, 6 becomes 7 and 7 stays 7. A stored -1 becomes 0, which
  // puts the player back on the ladder.
  double_bounces = double_bounces + 1 >= kMaxRewards ? kMaxRewards : double_bounces + 1;
  // Saved at once and not left to the start of play, so a reward is kept even if the player quits
  // from the menu.
  state::write_reward_count(engine().store(), double_bounces);
  // Only the locks and hints change; the weapon chosen before stays chosen until the player picks
  // the new one.
  Redraw_Weapons();
  show(DialogVideo, false);
}

// --- redraws -----------------------------------------------------------------------------------

void MenuStart::Redraw_Zone() {
  if (engine::GameObject* o = ZoneText.get(engine())) {
    if (auto* label = o->get_component_in_children<engine::UiLabel>(true))
      label->set_text("Zone " + std::to_string(which_zone));
  }
  // The same comparison as in Start_Game, so the lock is visible exactly for the zones that will
  // not start.
  show(lock_img, play_zone < which_zone);
}

// All four backs are made plain first, so the earlier choice needs no remembering and just one
// ends up marked.
void MenuStart::Redraw_Double() {
  SceneRef* backs[] = {&double1backimg, &double2backimg, &double3backimg, &double4backimg};
  for (SceneRef* r : backs) {
    if (engine::UiImage* img = image_of(*r)) img->color = kPlain;
  }
  const int t = run_state.ship.double_type;
  // Every value outside 1 to 3 marks the fourth back, which also keeps the index below within 0 to
  // 3.
  const int chosen = t == 1 || t == 2 || t == 3 ? t : 4;
  if (engine::UiImage* img = image_of(*backs[chosen - 1])) img->color = kChosen;
}

void MenuStart::Redraw_Laser() {
  SceneRef* backs[] = {&laser1backimg, &laser2backimg, &laser3backimg, &laser4backimg};
  for (SceneRef* r : backs) {
    if (engine::UiImage* img = image_of(*r)) img->color = kPlain;
  }
  const int t = run_state.ship.laser_type;
  // As for the double shot, so an odd stored type such as 0 marks laser 4.
  const int chosen = t == 1 || t == 2 || t == 3 ? t : 4;
  if (engine::UiImage* img = image_of(*backs[chosen - 1])) img->color = kChosen;
}

void MenuStart::Redraw_Music() {
  if (engine::UiImage* img = image_of(MusicBut)) img->set_sprite(is_music_on == 1 ? switchon : switchof);
  // A player who turns the music off hears none in the menu either.
  engine::GameObject* o = MenuMusic.get(engine());
  engine::AudioSource* tune = o ? o->get_component<engine::AudioSource>() : nullptr;
  if (!tune) return;
  // Playing is started only when the tune is silent, so a redraw with the music on does not
  // restart it from the beginning.
  if (is_music_on != 1)
    tune->stop();
  else if (!tune->is_playing())
    tune->play();
}

void MenuStart::Redraw_AutoShoot() {
  if (engine::UiImage* img = image_of(AutoShootBut))
    img->set_sprite(run_state.ship.is_auto_shoot == 1 ? switchon : switchof);
}

void MenuStart::Redraw_Weapons() {
  // Locks stand on every variant the rewards have not reached; the hint marks the next one a video
  // opens. Past the last variant (and for a count that makes no sense) nothing is shown.
  const int n = double_bounces;
  // A negative count would compare below every threshold and draw all six locks, so it is ruled
  // out first.
  const bool in_ladder = n >= 0;
  SceneRef* double_locks[] = {&Double_Lock1, &Double_Lock2, &Double_Lock3};
  SceneRef* laser_locks[] = {&Laser_Lock1, &Laser_Lock2, &Laser_Lock3};
  SceneRef* hints[] = {&Double_Text1, &Double_Text2, &Double_Text3, &Laser_Text1, &Laser_Text2, &Laser_Text3};
  for (int k = 0; k < 3; ++k) {
    // Lock k belongs to variant k + 2. With 2 rewards, double variants 2 and 3 are free, double 4
    // is locked, and so are all three laser variants.
    show(*double_locks[k], in_ladder && n < kDoubleThreshold[k + 2]);
    show(*laser_locks[k], in_ladder && n < kLaserThreshold[k + 2]);
  }
  // The six hints follow the ladder, double first: no rewards shows Double_Text1, 3 shows
  // Laser_Text1, and 6 or more shows none.
  for (int k = 0; k < 6; ++k) show(*hints[k], n == k);
}

}  // namespace game
