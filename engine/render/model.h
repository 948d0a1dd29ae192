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

struct Model {
  std::string name;
  std::vector<std::string> color_names;
  std::vector<std::vector<Color>> materials;  // [material][color]
  std::vector<ModelTriangle> triangles;
  std::vector<ModelGlow> glows;
  float bound_radius = 0.0f;  // around the model's origin, for culling
};

// Splits a simple polygon (either winding, concave allowed) into counter-clockwise triangles by
// ear clipping. False when the outline crosses itself or has no area.
bool triangulate_polygon(std::vector<vec2> points, std::vector<std::array<vec2, 3>>& out);

class ModelLibrary {
 public:
  // Reads every *.toml under `dir` (content/models). Throws ContentError naming file, line and
  // column at the first fault. A model may be loaded from text in tests.
  void load_dir(const std::string& dir);
  void load_text(std::string_view text, const std::string& file);
  const Model* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Model, std::less<>> models_;
  std::map<std::string, std::string, std::less<>> files_;  // where each model was defined
};

}  // namespace engine
