#pragma once
// What the seven zones' level scripts share. A zone runs four phases one after another, each by
// scheduled calls of the script's own methods by name: the wave spawners, a check point, the next
// phase and at last the boss. A repeating one-second "RealTime1S" is the zone clock that lays the
// ground tiles. The zone itself is data on the script's template section: its phase schedules,
// position tables, clock starts and clock tiles; `Level1` .. `Level7` add only their names.
//
// Wave spawners create one object each from one of the script's templates at a position from the
// current phase's table (at `yindex`, shared by every spawner of the phase) or fixed in the spawner,
// and tag it. They are listed once, in level_script.cpp, with the zones that use them.

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/asset_ref.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "game/levels/level_data.h"
#include "game/play/scene_ref.h"

namespace game {

class GameUI;
struct SpawnerInfo;

// A zone's colour set for the shared models (its folder's colours.toml), named for the folder.
struct ColoursKind {
  static constexpr const char* kind = "colours";
};
using ColoursRef = engine::AssetRef<ColoursKind>;

class LevelScript : public engine::Behaviour {
 public:
  static constexpr size_t kSpawnerCount = 56;

  // Public fields, set on the controller's template (each zone names only those it has).
  engine::SoundRef sound_bg, sound_boss;
  ColoursRef colours;  // none: the shared models in their own colours
  // What the zone places when it starts, before anything else: its sky, and scenery such as
  // "Level6Obj" that a field below finds by name. Zone 1's sky stands in the game scene instead.
  std::vector<engine::TemplateRef> Scenery;
  SceneRef SpaceDust;
  engine::TemplateRef Enemy1, Enemy15, Enemy16, Enemy21, Enemy22, Enemy23, Enemy24, Enemy3, Enemy32;
  engine::TemplateRef Dragon1, Dragon2, Dragon3, Dragon4, WallSand, L1_Bgb;
  engine::TemplateRef EnemyMoai21, Enemy61, EnemyFire1, EnemyFire2;
  engine::TemplateRef EnemyFDragon1, EnemyFDragon2, EnemyFDragon3, EnemyFDragon4, EnemyFDragon5, EnemyFDragon6;
  engine::TemplateRef Enemy71, Enemy72, Enemy73, EnemyIce1;
  engine::TemplateRef EnemyIceB1, EnemyIceB2, EnemyIceB3, EnemyIceB4, EnemyIceB5, EnemyIceB6;
  engine::TemplateRef EnemyW1, EnemyB1, BounsAll;
  engine::TemplateRef Boss;  // named "L1_Boss" in zone 1, "L2_Boss" in zone 2, ...
  SceneRef LevelObj;         // "Level6Obj" / "Level7Obj": scenery shown when phase 2 begins
  // The zone as data.
  std::vector<float> yposion, y2posion, y3posion, y4posion;  // position tables of phases 1..4
  std::vector<float> x2posion;                               // x values beside y2posion (zones 6, 7)
  std::vector<float> fd_xposition;                           // the fire dragons' x values (zone 3)
  Schedule phase1, phase2, phase3, phase4;
  engine::vec4 clock_start{0.0f};  // realtime_clk when each phase begins
  std::vector<ClockTile> tiles;

  explicit LevelScript(int zone) : zone_(zone) {}

  void start() override;

  // Scheduled by name.
  void RealTime1S();
  void Check_Point2();
  void Check_Point3();
  void PlackMusic();
  void PlackBossMusic();

  // What a script knows of its state, for the controller and the tests.
  int zone() const { return zone_; }
  int gate() const { return gate_; }
  int yindex() const { return yindex_; }
  float realtime_clk() const { return realtime_clk_; }
  engine::GameObject* L1BG() const;

  // The spawners zone `zone` has, as the content check reads them (content_check.h).
  static std::vector<SpawnerInfo> spawner_table(int zone);

 protected:
  // Phase M of the zone: "Level1_2" is begin_phase<2> of Level1.
  template <int M>
  void begin_phase() {
    run_phase(M);
  }
  template <size_t I>
  void spawner() {
    spawn(I);
  }
  // The boss is dead: nothing more of this zone may happen.
  void stop_zone();

  // Registers the fields and methods zone `zone` has, under their names.
  template <class T>
  static void describe_zone(engine::Describe<T>& d, int zone);

 private:
  void run_phase(int m);
  void spawn(size_t index);
  void play(engine::SoundRef clip, const char* start_line, const char* stop_line);
  void call_now(const std::string& name);
  void carry_into(int phase);
  void carry_tiles(int phase);
  double time_to(int k, int phase) const;  // from phase k's start to `phase`'s, -1 if never reached
  const std::vector<float>* current_table() const;
  const Schedule& schedule_of(int phase) const;
  std::string phase_name(int phase) const;

  static const std::vector<std::pair<const char*, engine::TemplateRef LevelScript::*>>& template_fields(int zone);
  static std::vector<std::pair<std::string, size_t>> spawners_of(int zone);
  template <size_t... I>
  static constexpr std::array<void (LevelScript::*)(), sizeof...(I)> spawner_methods(std::index_sequence<I...>) {
    return {&LevelScript::spawner<I>...};
  }

  int zone_;
  engine::Ref<GameUI> gameui;
  engine::Ref<engine::AudioSource> audioBG;
  int gate_ = 1;
  int yindex_ = 0;
  int fd_xindex_ = 0;
  float realtime_clk_ = 0;
  engine::ObjectHandle L1BG_;
};

template <class T>
void LevelScript::describe_zone(engine::Describe<T>& d, int zone) {
  d.field("sound_bg", &LevelScript::sound_bg);
  d.field("sound_boss", &LevelScript::sound_boss);
  d.field("SpaceDust", &LevelScript::SpaceDust);
  d.field("colours", &LevelScript::colours);
  d.field("Scenery", &LevelScript::Scenery);
  for (const auto& [name, member] : template_fields(zone)) d.field(name, member);
  d.field("L" + std::to_string(zone) + "_Boss", &LevelScript::Boss);
  if (zone >= 6) d.field("Level" + std::to_string(zone) + "Obj", &LevelScript::LevelObj);
  d.field("yposion", &LevelScript::yposion);
  d.field("y2posion", &LevelScript::y2posion);
  d.field("y3posion", &LevelScript::y3posion);
  if (zone != 1) d.field("y4posion", &LevelScript::y4posion);  // zone 1's phase 4 reads no table
  if (zone >= 6) d.field("x2posion", &LevelScript::x2posion);
  if (zone == 3) d.field("fd_xposition", &LevelScript::fd_xposition);
  d.field("phase1", &LevelScript::phase1);
  d.field("phase2", &LevelScript::phase2);
  d.field("phase3", &LevelScript::phase3);
  d.field("phase4", &LevelScript::phase4);
  d.field("clock_start", &LevelScript::clock_start);
  if (zone <= 5) d.field("tiles", &LevelScript::tiles);  // zones 6 and 7 only log their clock

  const std::string level = "Level" + std::to_string(zone) + "_";
  d.method(level + "1", &LevelScript::begin_phase<1>);
  d.method(level + "2", &LevelScript::begin_phase<2>);
  d.method(level + "3", &LevelScript::begin_phase<3>);
  d.method(level + "4", &LevelScript::begin_phase<4>);
  d.method("RealTime1S", &LevelScript::RealTime1S);
  d.method("Check_Point2", &LevelScript::Check_Point2);
  d.method("Check_Point3", &LevelScript::Check_Point3);
  d.method("PlackMusic", &LevelScript::PlackMusic);
  d.method("PlackBossMusic", &LevelScript::PlackBossMusic);
  static constexpr auto kMethods = spawner_methods(std::make_index_sequence<kSpawnerCount>{});
  for (const auto& [name, index] : spawners_of(zone)) d.method(name, kMethods[index]);
}

}  // namespace game
