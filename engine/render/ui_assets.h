#pragma once
// Sprites (drawn procedurally from shapes: rounded boxes, circles, rings, polygons, gradients) and
// GUI skins, read from content/ui/*.toml:
//
//   [sprite.panel]
//   size = [64, 64]          # its own pixel size
//   shape = "round_box"      # round_box | circle | ring | polygon
//   fill = "#203050"
//   fill_to = "#101828"      # optional vertical gradient end (top to bottom)
//   border = "#80a0ff"
//   border_width = 2
//   corner = 10              # round_box corner radius
//   thickness = 6            # ring: width of the band (default an eighth of the size)
//   points = [[0.5, 0], [1, 1], [0, 1]]   # polygon, in 0..1 of the sprite
//
//   [skin.dialog]
//   font_size = 24           # optional: the skin's own size for styles that give none
//   box    = { font_size = 36, alignment = "upper-center", text = "#ffffff", background = "panel" }
//   label  = { font_size = 28, alignment = "middle-center", text = "#ffffff" }
//   button = { font_size = 30, text = "#ffffff", background = "button", pressed_background = "button_down" }
//   # also: content_offset = [x, y], background_color, hover_background_color
//
// Every fault names file, line and column; a skin naming a sprite nobody defined is one of them.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/gui.h"
#include "engine/render/ui.h"

namespace engine {

class TemplateLibrary;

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
  float thickness = 0.0f;    // ring band width in pixels
};

class UiAssets {
 public:
  void load_dir(const std::string& dir);  // content/ui; throws ContentError
  void load_text(std::string_view text, const std::string& file);
  const SpriteDef* sprite(SpriteRef ref) const;
  const GuiSkin* skin(SkinRef ref) const;
  std::vector<std::string> sprite_names() const;
  std::vector<std::string> skin_names() const;
  // Tells the template loader which sprite and skin names exist, so a template naming a missing
  // one fails at load instead of drawing nothing.
  void declare_assets(TemplateLibrary& library) const;

 private:
  struct PendingSprite {
    std::string name, file;
    int line = 0, column = 0;
  };
  void parse(std::string_view text, const std::string& file, std::vector<PendingSprite>& refs);
  void check(const std::vector<PendingSprite>& refs) const;
  void reindex();

  std::map<std::string, SpriteDef, std::less<>> sprites_;
  std::map<std::string, GuiSkin, std::less<>> skins_;
  std::map<std::string, std::string, std::less<>> defined_at_;  // "sprite panel" -> "file:line:col"
  // Lookups by the interned name's id, so drawing never compares strings.
  std::vector<const SpriteDef*> sprite_by_id_;
  std::vector<const GuiSkin*> skin_by_id_;
};

}  // namespace engine
