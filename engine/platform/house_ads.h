#pragma once
// House ads: our own local advertising provider. It needs no network and no account: an ad "loads"
// after a short delay (some loads go unfilled, at the fill rate the settings give), and a shown ad is
// a full-screen card from the game's own content (content/ads/*.toml) with a countdown and a close
// button. A rewarded ad grants its reward when its countdown ends; closed before that, it grants
// nothing. An interstitial may be closed once its countdown ends.
//
// Every delay counts the real frame time the platform hands to update() and cover_frame(). A
// headless run hands its fixed frame step, so a seeded run stays the same run; there nobody can
// press a button, so a card closes itself when its countdown ends (`auto_close`).
//
// Loads finish and events are raised only from update(), which the platform calls at the start of a
// frame of the game: every event reaches the game on the main thread, inside a frame. The events of
// a card (the reward, then closed) wait for the first frame after it closes; opening and a failed
// show are raised at once, inside the show() call that caused them.
//
// Cards, one [[card]] each:
//   [[card]]
//   title = "Zone 3"                 # large, centred
//   line = "Ice, shells and a boss"  # under it
//   background = "#101c38"           # optional
//   accent = "#5fd0ff"               # optional: the title and the edge

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/platform/ads.h"
#include "engine/render/color.h"

namespace engine {

class Input;
class Log;
class Settings;

struct HouseAdCard {
  std::string title;
  std::string line;
  Color background{0.06f, 0.09f, 0.2f, 1.0f};
  Color accent{0.37f, 0.82f, 1.0f, 1.0f};
};

// content/ads: every card of every file, in path order. Throws ContentError naming file, line and
// column of a fault.
std::vector<HouseAdCard> load_house_ad_cards(const std::string& folder);
std::vector<HouseAdCard> parse_house_ad_cards(std::string_view text, const std::string& file);

// The settings file's [ads] table (every key optional):
//   provider = "house"                 # house | off | fail; --ads overrides it
//   fill_rate = 1.0                    # share of loads that fill, 0..1
//   delay = 1.5                        # seconds from a load to its outcome
//   interstitial_seconds = 5.0         # an interstitial's countdown
//   rewarded_seconds = 5.0             # a rewarded video's countdown to its reward
//   interstitial_unit = "zonefall-interstitial"   # the two ad unit identifiers
//   rewarded_unit = "zonefall-rewarded"
struct HouseAdsConfig {
  bool fail_every_load = false;  // the "fail" provider: every load fails with kFailMessage
  double fill_rate = 1.0;        // share of loads that fill, 0..1
  double delay = 1.5;            // seconds from load() to its outcome
  double interstitial_seconds = 5.0;
  double rewarded_seconds = 5.0;
  std::string reward_type = "Reward";
  double reward_amount = 1.0;
  uint64_t seed = 0x40a5e;  // which loads go unfilled
  bool auto_close = false;  // headless: a card closes itself when its countdown ends

  // The [ads] table of the settings; a wrong value is logged with its place and the default kept.
  static HouseAdsConfig from_settings(const Settings& settings, Log* log);
};

class HouseAds : public AdProvider {
 public:
  static constexpr const char* kFailMessage = "house ads: every load fails (--ads fail)";
  static constexpr const char* kNoFillMessage = "house ads: no fill";

  explicit HouseAds(HouseAdsConfig config = {}, std::vector<HouseAdCard> cards = {});
  ~HouseAds() override;

  std::string name() const override { return config_.fail_every_load ? "fail" : "house"; }
  void initialize(std::function<void()> done) override;
  std::unique_ptr<AdBackend> create(AdFormat format, const std::string& unit_id) override;

  void update(double real_seconds) override;
  bool covering() const override { return showing_ != nullptr; }
  void cover_frame(double real_seconds) override;
  void draw_cover(Gui& gui) override;

  // The card on screen: what the close button and Escape do (nothing while it may not close yet).
  void close();
  bool can_close() const;
  // Seconds left on the card's countdown (0 when none is shown).
  double countdown() const;
  const HouseAdCard& card_shown() const;
  AdFormat format_shown() const;
  const HouseAdsConfig& config() const { return config_; }
  // Where the close key comes from (the window's input); null: buttons only.
  void set_input(const Input* input) { input_ = input; }
  void set_auto_close(bool on) { config_.auto_close = on; }

  class Backend;

 private:
  friend class Backend;
  enum class Event { loaded, failed_to_load, user_earned_reward, closed };
  struct Pending {
    uint64_t backend;  // 0: the provider's own (initialize)
    Event event;
    std::string message;
  };
  Backend* find(uint64_t id) const;
  void forget(Backend* b);

  HouseAdsConfig config_;
  std::vector<HouseAdCard> cards_;
  Random fill_random_;
  std::vector<Backend*> backends_;
  std::vector<Pending> pending_;
  std::vector<std::function<void()>> init_done_;
  uint64_t next_id_ = 1;
  Backend* showing_ = nullptr;
  size_t cards_shown_ = 0;
  const Input* input_ = nullptr;
};

}  // namespace engine
