#pragma once
// Models built from primitives (box, wedge, sphere, cylinder, cone, extruded polygon, and additive
// glow sprites), each with a colour. A model has one or more colour sets ("materials"); an object's
// `material` picks the set. Read from content/models/*.toml once, then shared by every object.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/color.h"

namespace engine {

// One flat-shaded triangle of a model, in the model's own space. `color` indexes the model's colour
// names, so a material swap changes colours without rebuilding anything.
struct ModelTriangle {
  vec3 a, b, c;
  vec3 normal;
  int color = 0;
};

struct ModelGlow {
  vec3 position{0.0f};
  float radius = 0.5f;
  int color = 0;
};

// A shape read and checked but not yet made into triangles (ModelLibrary::defer_geometry).
struct ModelShape {
  int kind = 0;  // box, wedge, sphere, cylinder, cone, prism, glow
  int color = 0;
  vec3 position{0.0f};
  vec3 size{0.0f};
  int detail = 12;
  quat rotation{1, 0, 0, 0};
  float radius = 0.5f;       // a glow's
  std::vector<vec2> points;  // a prism's outline
};

struct Model {
  std::string name;
  std::vector<std::string> color_names;
  std::vector<std::vector<Color>> materials;  // [material][color]
  std::vector<ModelTriangle> triangles;
  std::vector<ModelGlow> glows;
  float bound_radius = 0.0f;  // around the model's origin, for culling
  std::vector<ModelShape> unbuilt;  // shapes whose triangles and glows are still to be made
};

// Splits a simple polygon (either winding, concave allowed) into counter-clockwise triangles by
// ear clipping. False when the outline crosses itself or has no area.
bool triangulate_polygon(std::vector<vec2> points, std::vector<std::array<vec2, 3>>& out);

class ModelLibrary {
 public:
  // Reads every *.toml under `dir` (content/models). Throws ContentError naming file, line and
  // column at the first fault. A model may be loaded from text in tests.
  void load_dir(const std::string& dir);
  // Every model of the content folder `root`, the shared ones and each zone's (content_files.h),
  // then each zone's colour set, named for its folder ("2-forest").
  // Returns how many files it read.
  size_t load_content(const std::string& root);
  // Plain model files are read by a quick reader, any other file (or one with a fault) by the full
  // one; `full_reader_only` leaves out the quick one, so the two can be checked against each other.
  void load_text(std::string_view text, const std::string& file, bool full_reader_only = false);
  const Model* find(std::string_view name) const;
  // A run that may never draw (headless) reads its models without making their triangles and
  // glows: every fault is still found, and names, colours and materials are as a drawn run's; the
  // triangles, the glows and the bound are made when build_geometry() is first called (before a
  // picture is drawn), the same as if they had been made at once. Set before loading.
  void defer_geometry(bool deferred) { defer_geometry_ = deferred; }
  void build_geometry();
  std::vector<std::string> names() const;

  // Colour sets: other colours for some models' named colours, so one model can be drawn in each
  // place's own colours (a zone's `colours.toml`). Each table names a model, each key one of its
  // colours; only the first material changes, so a hit flash stays a flash. Read after the models
  // it names. Throws ContentError naming file, line and column.
  //   [drone]
  //   blade = "#3c9a48"
  void load_colours_text(std::string_view text, const std::string& file, const std::string& set);
  // Draws every model in set `set`'s colours from now on, the models' own where the set says
  // nothing; "" gives every model its own colours back. False (and no change) for an unknown set.
  bool use_colours(std::string_view set);
  const std::string& colours_in_use() const { return colours_in_use_; }
  std::vector<std::string> colour_sets() const;

 private:
  // Adds one file's models from its tables, whole or not at all (model.cpp).
  struct TableLoader;
  friend struct TableLoader;
  struct Recolour {
    std::string model;
    size_t color;
    Color value;
  };
  std::map<std::string, Model, std::less<>> models_;
  std::map<std::string, std::string, std::less<>> files_;  // where each model was defined
  std::map<std::string, std::vector<Recolour>, std::less<>> colour_sets_;
  std::map<std::string, std::vector<Color>, std::less<>> own_colours_;  // first materials a set changed
  std::string colours_in_use_;
  bool defer_geometry_ = false;
  bool unbuilt_ = false;  // some model has shapes still to make
};

}  // namespace engine
