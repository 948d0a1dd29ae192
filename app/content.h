#pragma once
// Loading a content folder as a run does, and --check-content, which loads it and reports on every
// zone without starting a scene.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/options.h"

namespace engine {
class Engine;
class Presentation;
}  // namespace engine

namespace app {

class FrameStats;

// Models, sprites, skins and sounds, then templates and scenes, into `engine` (its behaviours
// registered), then `first_scene` from boot.toml when it is empty, which must name a scene. False
// with the loader's message (file, line and column) on `err`. `stats`, when given, gets the time of
// each step.
bool load_content(engine::Engine& engine, engine::Presentation& presentation, const std::string& dir,
                  std::string& first_scene, std::ostream& err, FrameStats* stats = nullptr);

// --check-content: loads the content folder (--content, else where a run finds it) and prints every
// zone's report on `out`. 0 when it loads and every zone with waves is complete (a zone without
// waves yet is reported, not counted against it), 1 when a zone with waves lacks something, 2 when
// the content does not load.
int check_content(const Options& options, std::ostream& out, std::ostream& err);

// The problems of zone `zone` in the content a run would load, loaded once for the whole program:
// what a zone's test asserts empty once the zone is built. Content that does not load gives its
// error as the one problem.
std::vector<std::string> zone_problems(int zone);

}  // namespace app
