#pragma once
// A zone's timeline as data, read from the level script's section of the game controller's template:
// the calls each phase schedules, and the tiles its one-second clock lays.
//
//   phase1 = [
//     { at = 3, call = "Enemy11B", count = 5, every = 0.4 },   # five calls, 0.4 s apart
//     { at = 17, call = "Enemy24B", count = 3 },               # three calls at once
//     { at = [17, 20, 22], call = "Enemy16B" },                # one call at each time
//     { at = 32, call = "Level1_2" },                          # the hand-over to the next phase
//   ]
//   tiles = [{ clock = 40, template = "Tile_Desert2", position = [70, 10.5, 0], rotation = [0, 0, 180] }]
//
// A row is expanded into its single calls when the content loads, so the script schedules them in
// the order written: calls due at the same moment run in that order and take their table entries so.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/template.h"

namespace game {

// One scheduled call, `at` seconds after its phase began.
struct TimedCall {
  double at = 0;
  std::string call;
};

struct Schedule {
  std::vector<TimedCall> calls;  // in scheduling order
};

// A piece the zone clock lays when it reaches `clock`.
struct ClockTile {
  int clock = 0;
  engine::TemplateRef templ;
  engine::vec3 position{0.0f};
  engine::vec3 rotation{0.0f};  // Euler degrees
};

// Every name a level script may schedule, in any zone ("Enemy11B", "Level3_2", "Check_Point2", ...).
// A schedule naming anything else is a content error.
bool is_level_call(std::string_view name);

}  // namespace game

namespace engine {

template <>
struct FieldCodec<game::Schedule> {
  using Stored = game::Schedule;
  static constexpr const char* type_name = "array of scheduled calls";
  static Stored parse(const toml::node& n, LoadContext& ctx);
  static void apply(game::Schedule& f, const Stored& s, const InstanceContext&) { f = s; }
};

template <>
struct FieldCodec<game::ClockTile> {
  struct Stored {
    int clock = 0;
    const TemplateRefSlot* templ = nullptr;
    vec3 position{0.0f};
    vec3 rotation{0.0f};
  };
  static constexpr const char* type_name = "clock tile";
  static Stored parse(const toml::node& n, LoadContext& ctx);
  static void apply(game::ClockTile& f, const Stored& s, const InstanceContext&) {
    f.clock = s.clock;
    f.templ.ptr = s.templ ? s.templ->target : nullptr;
    f.position = s.position;
    f.rotation = s.rotation;
  }
};

}  // namespace engine
