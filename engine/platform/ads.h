#pragma once
// The advertising service the game asks for interstitials and rewarded videos. Whatever shows the
// ads (an ad network's SDK, a stand-in for desktop play) is a provider behind this interface; with no
// provider every load fails at once with the message "no ad provider", which the game logs before
// carrying on, since nothing in play may wait on an ad.
//
// An ad raises its events through the handlers its owner sets. A provider must raise them on the
// main thread (inside a frame), never after the ad was destroyed: destroy() cuts the handlers, so an
// ad that finishes loading after its owner is gone shows nothing.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Gui;

enum class AdFormat { interstitial, rewarded };

// A default request: no targeting options.
struct AdRequest {};

struct AdReward {
  std::string type;
  double amount = 0.0;
};

struct AdHandlers {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failed_to_load;
  std::function<void()> opening;
  std::function<void()> closed;
  std::function<void(const std::string& message)> failed_to_show;
  std::function<void(const AdReward& reward)> user_earned_reward;
};

class Ad;

// One ad as a provider holds it.
class AdBackend {
 public:
  virtual ~AdBackend() = default;
  // Starts loading; the outcome comes later (or at once) through ad.raise_loaded / raise_failed_to_load.
  virtual void load(Ad& ad, const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show(Ad& ad) = 0;
  virtual void destroy() {}
};

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual std::string name() const = 0;
  // `done` runs once the provider is ready (its result is of no interest to the game). May throw.
  virtual void initialize(std::function<void()> done) = 0;
  virtual std::unique_ptr<AdBackend> create(AdFormat format, const std::string& unit_id) = 0;

  // Called at the start of every frame of the game (step 1), with the real frame time: loads come
  // in, and events are raised here, on the main thread.
  virtual void update(double real_seconds) { (void)real_seconds; }
  // A shown ad covers the whole screen and the game is held under it, as a phone suspends an app:
  // no frame of the game runs until it closes. While it covers, the platform calls cover_frame()
  // instead of running a frame, and draw_cover() in a GUI pass of its own.
  virtual bool covering() const { return false; }
  virtual void cover_frame(double real_seconds) { (void)real_seconds; }
  virtual void draw_cover(Gui& gui) { (void)gui; }
};

class Ad {
 public:
  Ad(AdFormat format, std::string unit_id, std::unique_ptr<AdBackend> backend);
  ~Ad();
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  AdHandlers handlers;  // subscribe by setting these before load()

  AdFormat format() const { return format_; }
  const std::string& unit_id() const { return unit_id_; }
  void load(const AdRequest& request = {});
  bool is_loaded() const;
  void show();
  // Releases the provider's ad and cuts the handlers; no event is raised afterwards.
  void destroy();
  bool destroyed() const { return destroyed_; }

  // For providers.
  void raise_loaded();
  void raise_failed_to_load(const std::string& message);
  void raise_opening();
  void raise_closed();
  void raise_failed_to_show(const std::string& message);
  void raise_user_earned_reward(const AdReward& reward);

 private:
  AdFormat format_;
  std::string unit_id_;
  std::unique_ptr<AdBackend> backend_;
  bool destroyed_ = false;
};

class Ads {
 public:
  static constexpr const char* kNoProvider = "no ad provider";

  Ads();
  ~Ads();
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  void set_provider(std::unique_ptr<AdProvider> provider);
  const AdProvider* provider() const { return provider_.get(); }
  AdProvider* provider() { return provider_.get(); }

  // The provider's frame hooks (see AdProvider); nothing without a provider.
  void update(double real_seconds) {
    if (provider_) provider_->update(real_seconds);
  }
  bool covering() const { return provider_ && provider_->covering(); }
  void cover_frame(double real_seconds) {
    if (provider_) provider_->cover_frame(real_seconds);
  }
  void draw_cover(Gui& gui) {
    if (provider_) provider_->draw_cover(gui);
  }

  // Without a provider there is nothing to prepare and `done` runs at once.
  void initialize(std::function<void()> done);
  std::unique_ptr<Ad> create_interstitial(const std::string& unit_id);
  std::unique_ptr<Ad> create_rewarded(const std::string& unit_id);

  // The ad unit identifiers, configuration values set by the platform from the settings.
  std::string interstitial_unit_id = "zonefall-interstitial";
  std::string rewarded_unit_id = "zonefall-rewarded";

  // What a run without an advertising service uses: no provider, so every load fails and is logged.
  static Ads& absent();

 private:
  std::unique_ptr<Ad> create(AdFormat format, const std::string& unit_id);
  std::unique_ptr<AdProvider> provider_;
};

}  // namespace engine
