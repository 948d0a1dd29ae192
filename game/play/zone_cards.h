#pragma once
// What the game scene says to the player about the zone itself, over the play and under the
// dialogs: the zone's number and name as it starts, a warning banner with its siren as a boss
// arrives, the boss's health bar while it lives, and the zone-clear card with the score in the
// seconds between the boss's death and the next zone. It rides on the controller's object and works
// for every zone: a boss's death handler announces the boss as it starts (whatever boss it is), and
// the zone's level script gives the name ("ZONE N" alone when it gives none).

#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/handle.h"
#include "engine/render/gui.h"

namespace game {

class ZoneCards : public engine::Behaviour {
 public:
  float TitleTime = 3.5f;    // the zone card's time on screen from the zone's start
  float WarningTime = 3.0f;  // the boss banner's time from the boss's arrival
  float ClearDelay = 0.6f;   // from the boss's death to the clear card, so the blast is seen first
  engine::SoundRef WarningSound;  // the siren under the banner

  static void describe(engine::Describe<ZoneCards>& d);
  void start() override;
  void update() override;
  void on_gui() override;

  // The controller says the zone's boss is dead: the clear card follows.
  void Zone_Clear(int zone);
  // A boss has arrived: the warning, then its bar, which reads `health` (0..1) every frame.
  void Boss_Arrived(engine::ObjectHandle boss, std::function<float()> health);
  // The zone's own name, from its level script.
  void set_zone_name(const std::string& name) { subtitle_ = name; }

  // What is on screen now, for the tests.
  bool title_shown() const;
  bool warning_shown() const;
  bool clear_shown() const;
  bool boss_bar_shown() const;
  // The boss's hit points left, 0..1 (0 with no boss).
  float boss_health() const;
  const std::string& title() const { return title_; }
  const std::string& subtitle() const { return subtitle_; }

  // "Zone N" and the zone's own name, when its script gives one.
  static std::string zone_title(int zone);

 private:
  double now() const;
  void draw_title(engine::Gui& gui, const engine::Rect& view, float alpha);
  void draw_warning(engine::Gui& gui, const engine::Rect& view);
  void draw_boss_bar(engine::Gui& gui, const engine::Rect& view);
  void draw_clear(engine::Gui& gui, const engine::Rect& view);

  double started_at_ = 0;
  double boss_seen_at_ = -1;   // when the boss arrived; < 0 before
  double cleared_at_ = -1;     // when the boss died; < 0 before
  engine::ObjectHandle boss_;
  std::function<float()> health_;
  float last_health_ = 0;
  int cleared_zone_ = 0;
  int cleared_score_ = 0;
  std::string title_, subtitle_;
  std::string replay_kept_;  // the clear card's "Keep replay" was pressed: what it said
};

}  // namespace game
