#pragma once
// Sprites (drawn procedurally from shapes: rounded boxes, circles, rings, polygons, gradients) and
// GUI skins, read from content/ui/*.toml.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/gui.h"
#include "engine/render/ui.h"

namespace engine {

struct SpriteDef {
  std::string name;
  int width = 64, height = 64;  // its own pixel size
  std::string shape = "round_box";
  Color fill = Color::white();
  Color fill_to = Color::white();  // gradient end, top to bottom
  Color border{0, 0, 0, 0};
  float border_width = 0.0f;
  float corner = 8.0f;
  std::vector<vec2> points;  // polygon shapes, in 0..1 of the sprite
};

class UiAssets {
 public:
  void load_dir(const std::string& dir);  // content/ui; throws ContentError
  void load_text(std::string_view text, const std::string& file);
  const SpriteDef* sprite(SpriteRef ref) const;
  const GuiSkin* skin(SkinRef ref) const;
  std::vector<std::string> sprite_names() const;
  std::vector<std::string> skin_names() const;

 private:
  std::map<std::string, SpriteDef, std::less<>> sprites_;
  std::map<std::string, GuiSkin, std::less<>> skins_;
};

}  // namespace engine
