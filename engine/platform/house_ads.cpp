/*
 * Reads ad cards and settings, then plays the cards as timed full-screen ads. Each Backend is a
 * small state machine owned by its Ad, while HouseAds keeps plain pointers to them and drives
 * them: update() counts down loads and cover_frame() counts down the card in showing_. Outcomes
 * are queued in pending_ under the backend's id, so a handler can drop an ad without leaving a
 * dangling pointer in the queue. Only update() empties that queue, so a closed card's events wait
 * until game frames run again.
 */
#include "engine/platform/house_ads.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/settings.h"
#include "engine/render/gui.h"

namespace engine {

// --- cards -------------------------------------------------------------------------------------

namespace {
// The error takes its place from `n`, so passing the smallest faulty node gives the most exact
// line and column.
[[noreturn]] void card_fail(const std::string& file, const toml::node& n, const std::string& what) {
  throw ContentError(file, static_cast<int>(n.source().begin.line), static_cast<int>(n.source().begin.column), what);
}

// A missing optional key gives an empty string, but a key present with another type fails even
// when it is optional. A missing required key has no node of its own, so the error points at the
// card's table.
std::string card_string(const toml::table& t, const char* key, const std::string& file, bool required) {
  const toml::node* n = t.get(key);
  if (!n) {
    if (required) card_fail(file, t, std::string("a house ad card needs a ") + key);
    return {};
  }
  if (!n->is_string()) card_fail(file, *n, std::string(key) + " should be a string");
  return n->as_string()->get();
}

// `fallback` serves only for a missing key; a colour that is present but unreadable stops the
// load.
Color card_color(const toml::table& t, const char* key, const std::string& file, Color fallback) {
  const toml::node* n = t.get(key);
  if (!n) return fallback;
  Color c;
  if (!n->is_string() || !parse_hex_color(n->as_string()->get(), c))
    card_fail(file, *n, std::string(key) + " should be a colour \"#rrggbb\" or \"#rrggbbaa\"");
  return c;
}
}  // namespace

std::vector<HouseAdCard> parse_house_ad_cards(std::string_view text, const std::string& file) {
  toml::table root;
  try {
    root = toml::parse(text, std::string_view{file});
  } catch (const toml::parse_error& e) {
    // Turned into ContentError so that callers meet one error type for bad syntax and bad content
    // alike.
    throw ContentError(file, static_cast<int>(e.source().begin.line), static_cast<int>(e.source().begin.column),
                       std::string(e.description()));
  }
  std::vector<HouseAdCard> cards;
  for (const auto& [key, node] : root) {
    if (key.str() != "card") card_fail(file, node, "unknown table " + in_quotes(key.str()) + " (cards are [[card]])");
    const toml::array* list = node.as_array();
    if (!list) card_fail(file, node, "card should be an array of tables ([[card]])");
    for (const toml::node& entry : *list) {
      const toml::table* t = entry.as_table();
      if (!t) card_fail(file, entry, "a card should be a table");
      // Field names are checked before any value is read, so a misspelt optional key such as
      // "acent" is an error rather than a card with default colours.
      for (const auto& [field, value] : *t) {
        const std::string_view f = field.str();
        if (f != "title" && f != "line" && f != "background" && f != "accent")
          card_fail(file, value, "unknown card field " + in_quotes(f));
      }
      HouseAdCard c;
      c.title = card_string(*t, "title", file, true);
      c.line = card_string(*t, "line", file, false);
      // The new card's own member values serve as fallbacks, which keeps the default colours in
      // the struct alone.
      c.background = card_color(*t, "background", file, c.background);
      c.accent = card_color(*t, "accent", file, c.accent);
      cards.push_back(std::move(c));
    }
  }
  return cards;
}

// A fault in one file throws out of the loop, so no partial list is returned.
std::vector<HouseAdCard> load_house_ad_cards(const std::string& folder) {
  std::vector<HouseAdCard> cards;
  for (const ContentFile& f : read_content_files(folder)) {
    std::vector<HouseAdCard> more = parse_house_ad_cards(f.text, f.name);
    cards.insert(cards.end(), more.begin(), more.end());
  }
  return cards;
}

// --- settings ----------------------------------------------------------------------------------

namespace {
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

// Reads only the four numbers below; the remaining fields keep the struct's defaults for the
// caller to change.
HouseAdsConfig HouseAdsConfig::from_settings(const Settings& settings, Log* log) {
  HouseAdsConfig c;
  const auto checked = [&](const char* key, double fallback, double low, double high) {
    const std::string path = std::string("ads.") + key;
    const double v = settings.get_number(path, fallback);
    // Both ends are allowed, and NaN fails the comparisons. A fill_rate of 1.5 lies outside 0 to
    // 1, so it is logged and 1 is used.
    if (v >= low && v <= high) return v;
    if (log) {
      std::string where = settings.path().string();
      // Names the key's own place when the table holds it, otherwise just the settings file.
      if (const toml::table* t = settings.get_table("ads"); t && t->get(key)) where = settings.location(*t->get(key));
      log->warning("settings " + where + ": " + path + " should be from " + number(low) + " to " + number(high) +
                   "; using " + number(fallback));
    }
    return fallback;
  };
  c.fill_rate = checked("fill_rate", c.fill_rate, 0.0, 1.0);
  c.delay = checked("delay", c.delay, 0.0, 60.0);
  c.interstitial_seconds = checked("interstitial_seconds", c.interstitial_seconds, 0.0, 60.0);
  c.rewarded_seconds = checked("rewarded_seconds", c.rewarded_seconds, 0.0, 60.0);
  return c;
}

// --- one ad ------------------------------------------------------------------------------------

class HouseAds::Backend : public AdBackend {
 public:
  // A load goes from idle to loading, then to loaded or back to idle; show() moves loaded to
  // showing, and close() moves that to used. load() accepts idle and used, so a backend can be
  // loaded again after its card has closed.
  enum class State { idle, loading, loaded, showing, used };

  Backend(HouseAds* owner, AdFormat format, uint64_t id) : owner_(owner), format_(format), id_(id) {}
  ~Backend() override {
    if (owner_) owner_->forget(this);
  }

  // Only starts the clock: even with a delay of 0 the outcome comes from a later update(), not
  // from inside this call. A repeated call while loading does not restart the delay.
  void load(Ad& ad, const AdRequest&) override {
    ad_ = &ad;
    if (!owner_ || state_ == State::loading || state_ == State::loaded || state_ == State::showing) return;
    state_ = State::loading;
    remaining_ = owner_->config_.delay;
  }
  bool is_loaded() const override { return state_ == State::loaded; }
  void show(Ad& ad) override {
    ad_ = &ad;
    if (!owner_) {
      ad.raise_failed_to_show("house ads: the provider is gone");
      return;
    }
    if (state_ != State::loaded) {
      ad.raise_failed_to_show("house ads: the ad is not loaded");
      return;
    }
    // showing_ holds one card at a time. The refused ad stays loaded and can be shown later.
    if (owner_->showing_) {
      ad.raise_failed_to_show("house ads: another ad is on screen");
      return;
    }
    state_ = State::showing;
    earned_ = false;
    // The field that held the load delay now holds the card's countdown.
    remaining_ =
        format_ == AdFormat::rewarded ? owner_->config_.rewarded_seconds : owner_->config_.interstitial_seconds;
    // Cards take turns across all ads: with three cards, successive shows pick 0, 1, 2, then 0
    // again. The test for an empty list avoids a modulo by zero.
    card_ = owner_->cards_.empty() ? 0 : owner_->cards_shown_++ % owner_->cards_.size();
    owner_->showing_ = this;
    // Raised last, when the state is complete, because the handler may destroy the ad from inside
    // this call.
    ad.raise_opening();
  }
  // A card whose ad is destroyed goes with it, silently.
  void destroy() override {
    // The object stays in backends_ until its destructor calls forget(); until then this flag
    // makes update() and find() pass over it.
    dead_ = true;
    if (owner_ && owner_->showing_ == this) owner_->showing_ = nullptr;
  }

 private:
  friend class HouseAds;
  // Null once the provider is gone, so it must be tested before use.
  HouseAds* owner_;
  AdFormat format_;
  uint64_t id_;
  Ad* ad_ = nullptr;
  State state_ = State::idle;
  double remaining_ = 0.0;
  bool earned_ = false;
  bool dead_ = false;
  size_t card_ = 0;
};

// --- the provider ------------------------------------------------------------------------------

HouseAds::HouseAds(HouseAdsConfig config, std::vector<HouseAdCard> cards)
    : config_(std::move(config)), cards_(std::move(cards)), fill_random_(config_.seed) {}

// Backends belong to their ads, which may outlive the provider. Clearing owner_ keeps their
// destructors from calling forget() on a dead object.
HouseAds::~HouseAds() {
  for (Backend* b : backends_) b->owner_ = nullptr;
}

// Held for the next update() even though there is nothing to prepare, so `done` does not run
// inside this call.
void HouseAds::initialize(std::function<void()> done) {
  if (done) init_done_.push_back(std::move(done));
}

// The caller owns the backend; the list keeps a bare pointer that forget() removes. Ids count up
// from 1 and are not reused, so a queued event cannot reach a newer backend that happens to sit at
// the same address.
std::unique_ptr<AdBackend> HouseAds::create(AdFormat format, const std::string&) {
  auto b = std::make_unique<Backend>(this, format, next_id_++);
  backends_.push_back(b.get());
  return b;
}

HouseAds::Backend* HouseAds::find(uint64_t id) const {
  for (Backend* b : backends_) {
    if (b->id_ == id) return b->dead_ ? nullptr : b;
  }
  return nullptr;
}

void HouseAds::forget(Backend* b) {
  backends_.erase(std::remove(backends_.begin(), backends_.end(), b), backends_.end());
  if (showing_ == b) showing_ = nullptr;
}

void HouseAds::update(double real_seconds) {
  if (real_seconds < 0) real_seconds = 0;
  for (Backend* b : backends_) {
    if (b->dead_ || b->state_ != Backend::State::loading) continue;
    b->remaining_ -= real_seconds;
    // The tolerance absorbs rounding from repeated subtraction: a delay of 1.5 in steps of 0.1
    // ends on the fifteenth update even if a tiny remainder is left.
    if (b->remaining_ > 1e-9) continue;
    // Whether a load fills is drawn from the provider's own stream: the game's never moves for it.
    const bool filled = !config_.fail_every_load &&
                        (config_.fill_rate >= 1.0 || fill_random_.value() < static_cast<float>(config_.fill_rate));
    // The test above stops early when every load fails or the fill rate is 1, and then no random
    // number is drawn.
    if (filled) {
      b->state_ = Backend::State::loaded;
      pending_.push_back({b->id_, Event::loaded, {}});
    } else {
      // Back to idle, so the owner can call load() again after a failure.
      b->state_ = Backend::State::idle;
      pending_.push_back({b->id_, Event::failed_to_load, config_.fail_every_load ? kFailMessage : kNoFillMessage});
    }
  }
  // Handlers may load, show, create or destroy ads: what they cause is raised in a later frame.
  std::vector<std::function<void()>> done = std::move(init_done_);
  // Both lists are moved to locals before their callbacks run, so a callback that adds to the
  // members does not disturb the loop over them.
  init_done_.clear();
  for (auto& d : done) d();
  std::vector<Pending> events = std::move(pending_);
  pending_.clear();
  for (const Pending& p : events) {
    // Looked up afresh for each event, since the handler before it may have destroyed this ad.
    Backend* b = find(p.backend);
    if (!b || !b->ad_) continue;
    Ad& ad = *b->ad_;
    switch (p.event) {
      case Event::loaded:
        ad.raise_loaded();
        break;
      case Event::failed_to_load:
        ad.raise_failed_to_load(p.message);
        break;
      case Event::user_earned_reward:
        ad.raise_user_earned_reward({config_.reward_type, config_.reward_amount});
        break;
      case Event::closed:
        ad.raise_closed();
        break;
    }
  }
}

void HouseAds::cover_frame(double real_seconds) {
  Backend* b = showing_;
  if (!b) return;
  if (real_seconds > 0) b->remaining_ -= real_seconds;
  const bool over = b->remaining_ <= 1e-9;
  // Queued before close() can queue its own event, so the reward arrives first. earned_ prevents a
  // second reward while the card stays up after its countdown.
  if (over && b->format_ == AdFormat::rewarded && !b->earned_) {
    b->earned_ = true;
    pending_.push_back({b->id_, Event::user_earned_reward, {}});
  }
  if (over && config_.auto_close) {
    close();
    return;
  }
  if (input_ && input_->key_down(SDL_SCANCODE_ESCAPE)) close();
}

// Uses the same tolerance as cover_frame(), so with auto_close the card is closable in the very
// frame its countdown ends.
bool HouseAds::can_close() const {
  if (!showing_) return false;
  return showing_->format_ == AdFormat::rewarded || showing_->remaining_ <= 1e-9;
}

// Clearing showing_ ends the covering at once, while the closed event waits in the queue for
// update().
void HouseAds::close() {
  if (!can_close()) return;
  Backend* b = showing_;
  showing_ = nullptr;
  b->state_ = Backend::State::used;
  pending_.push_back({b->id_, Event::closed, {}});
}

double HouseAds::countdown() const { return showing_ ? std::max(0.0, showing_->remaining_) : 0.0; }

// The plain card is static so that the returned reference stays valid after the call.
const HouseAdCard& HouseAds::card_shown() const {
  static const HouseAdCard plain{"House ad", "", {0.06f, 0.09f, 0.2f, 1.0f}, {0.37f, 0.82f, 1.0f, 1.0f}};
  if (!showing_ || cards_.empty()) return plain;
  return cards_[showing_->card_ % cards_.size()];
}

AdFormat HouseAds::format_shown() const { return showing_ ? showing_->format_ : AdFormat::interstitial; }

void HouseAds::draw_cover(Gui& gui) {
  if (!showing_) return;
  const HouseAdCard& card = card_shown();
  const bool rewarded = showing_->format_ == AdFormat::rewarded;
  const double left = countdown();
  // Rounds up, so 4.2 seconds left reads as 5 and 0 appears only when the time is over. Taking off
  // 1e-9 keeps a rounding remainder from showing as 1.
  const int seconds = static_cast<int>(std::ceil(left - 1e-9));
  const float w = static_cast<float>(gui.screen_width()), h = static_cast<float>(gui.screen_height());

  // The card brings its own look; the game's skin is put back afterwards, untouched.
  const GuiSkin saved = gui.skin();
  GuiSkin s;
  s.box.background_color = card.background;
  s.box.alignment = TextAlign::upper_center;
  s.box.normal_text = card.accent;
  s.label.alignment = TextAlign::middle_center;
  s.label.normal_text = Color{0.9f, 0.95f, 1.0f, 1.0f};
  s.button.background_color = card.accent.scaled(0.55f).with_alpha(1.0f);
  s.button.hover_background_color = card.accent;
  s.button.normal_text = Color::white();
  s.button.font_size = static_cast<int>(h / 24);
  gui.set_skin(s);

  gui.box({0, 0, w, h}, "");
  // A frame in the accent colour round the middle panel.
  gui.skin().box.background_color = card.accent;
  gui.box({w * 0.08f, h * 0.1f, w * 0.84f, h * 0.66f}, "");
  gui.skin().box.background_color = lerp(card.background, Color::white(), 0.06f);
  // The accent box shows as a border because the panel is drawn over it, inset by this much on
  // every side: 6 at a height of 1080, and never under 2.
  const float edge = std::max(2.0f, h / 180);
  gui.box({w * 0.08f + edge, h * 0.1f + edge, w * 0.84f - 2 * edge, h * 0.66f - 2 * edge}, "");

  gui.skin().label.font_size = static_cast<int>(h / 34);
  gui.skin().label.alignment = TextAlign::upper_left;
  gui.skin().label.normal_text = card.accent;
  gui.label({w * 0.1f, h * 0.12f, w * 0.4f, h / 18}, rewarded ? "HOUSE AD  \xc2\xb7  REWARDED VIDEO" : "HOUSE AD");

  // A transparent background makes this box draw its title without covering the panel.
  gui.skin().box.background_color = Color{0, 0, 0, 0};
  gui.skin().box.font_size = static_cast<int>(h / 9);
  gui.skin().box.alignment = TextAlign::middle_center;
  gui.box({w * 0.1f, h * 0.22f, w * 0.8f, h * 0.24f}, card.title);

  gui.skin().label.font_size = static_cast<int>(h / 24);
  gui.skin().label.alignment = TextAlign::middle_center;
  gui.skin().label.normal_text = Color{0.9f, 0.95f, 1.0f, 1.0f};
  gui.label({w * 0.1f, h * 0.48f, w * 0.8f, h * 0.16f}, card.line);

  std::string status;
  if (rewarded)
    status = seconds > 0 ? "Reward in " + std::to_string(seconds) : "Reward earned";
  else
    status = seconds > 0 ? "Continue in " + std::to_string(seconds) : "";
  gui.skin().label.font_size = static_cast<int>(h / 22);
  gui.skin().label.alignment = TextAlign::middle_left;
  gui.label({w * 0.1f, h * 0.8f, w * 0.45f, h * 0.12f}, status);

  if (can_close()) {
    const char* caption = rewarded && seconds > 0 ? "Close (no reward)" : "Close";
    // close() sets showing_ to null, so nothing after this may read through it.
    if (gui.button({w * 0.6f, h * 0.8f, w * 0.3f, h * 0.12f}, caption)) close();
  }
  gui.set_skin(saved);
}

}  // namespace engine
