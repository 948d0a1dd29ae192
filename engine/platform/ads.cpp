/*
 * Wraps an ad from whatever provider is set in an object that checks its own state before passing
 * load and show calls on. Ads makes each Ad with a backend from its provider, or with none; the
 * backend reports back through the raise methods, which run the owner's handlers. Once destroyed_
 * is set, both directions are closed.
 */
#include "engine/platform/ads.h"

#include <utility>

namespace engine {

Ad::Ad(AdFormat format, std::string unit_id, std::unique_ptr<AdBackend> backend)
    : format_(format), unit_id_(std::move(unit_id)), backend_(std::move(backend)) {}

Ad::~Ad() { destroy(); }

// Without a backend the failure handler runs inside this call, before load() returns.
void Ad::load(const AdRequest& request) {
  if (destroyed_) return;
  if (!backend_) {
    raise_failed_to_load(Ads::kNoProvider);
    return;
  }
  backend_->load(*this, request);
}

bool Ad::is_loaded() const { return !destroyed_ && backend_ && backend_->is_loaded(); }

void Ad::show() {
  if (destroyed_) return;
  if (!backend_) {
    raise_failed_to_show(Ads::kNoProvider);
    return;
  }
  backend_->show(*this);
}

// The flag goes up before anything is released, so an event the backend raises while shutting down
// is dropped, and a second call, such as the destructor's, does nothing. The backend object itself
// stays allocated until the Ad goes.
void Ad::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  handlers = {};
  if (backend_) backend_->destroy();
}

// A handler may destroy the ad it belongs to (a closed interstitial is often dropped at once), so
// each one runs from a copy.
namespace {
template <class F, class... A>
void raise(bool destroyed, const F& handler, A&&... args) {
  if (destroyed || !handler) return;
  F copy = handler;
  copy(std::forward<A>(args)...);
}
}  // namespace

void Ad::raise_loaded() { raise(destroyed_, handlers.loaded); }
void Ad::raise_failed_to_load(const std::string& message) { raise(destroyed_, handlers.failed_to_load, message); }
void Ad::raise_opening() { raise(destroyed_, handlers.opening); }
void Ad::raise_closed() { raise(destroyed_, handlers.closed); }
void Ad::raise_failed_to_show(const std::string& message) { raise(destroyed_, handlers.failed_to_show, message); }
void Ad::raise_user_earned_reward(const AdReward& reward) { raise(destroyed_, handlers.user_earned_reward, reward); }

Ads::Ads() = default;
Ads::~Ads() = default;

void Ads::set_provider(std::unique_ptr<AdProvider> provider) { provider_ = std::move(provider); }

void Ads::initialize(std::function<void()> done) {
  if (provider_) {
    provider_->initialize(std::move(done));
  } else if (done) {
    done();
  }
}

// With no provider the Ad gets a null backend, so the caller still receives an object and learns
// of the lack through its failure events.
std::unique_ptr<Ad> Ads::create(AdFormat format, const std::string& unit_id) {
  return std::make_unique<Ad>(format, unit_id, provider_ ? provider_->create(format, unit_id) : nullptr);
}

std::unique_ptr<Ad> Ads::create_interstitial(const std::string& unit_id) { return create(AdFormat::interstitial, unit_id); }
std::unique_ptr<Ad> Ads::create_rewarded(const std::string& unit_id) { return create(AdFormat::rewarded, unit_id); }

Ads& Ads::absent() {
  static Ads none;  // never given a provider
  return none;
}

}  // namespace engine
