#include "engine/render/ui_assets.h"

namespace engine {

void UiAssets::load_dir(const std::string&) {}
void UiAssets::load_text(std::string_view, const std::string&) {}

const SpriteDef* UiAssets::sprite(SpriteRef ref) const {
  auto it = sprites_.find(ref.name());
  return it == sprites_.end() ? nullptr : &it->second;
}

const GuiSkin* UiAssets::skin(SkinRef ref) const {
  auto it = skins_.find(ref.name());
  return it == skins_.end() ? nullptr : &it->second;
}

std::vector<std::string> UiAssets::sprite_names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : sprites_) out.push_back(k);
  return out;
}

std::vector<std::string> UiAssets::skin_names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : skins_) out.push_back(k);
  return out;
}

}  // namespace engine
