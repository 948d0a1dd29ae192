// Zone 2's look as shipped, by regions and colours of the picture: the wood's green sky with its far
// trees, the mossy floor and the leafy canopy the zone clock lays, and the great stone head resting
// in the middle of the view, grey as stone and clear of the on-screen buttons. Every head of the
// forest, and the boss, shows a hit it survives all over its body.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/screen.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/ui.h"
#include "game/menu/menu_start.h"
#include "game/play/game_ui.h"
#include "game/weapons/damage_manager.h"
#include "helpers/game_frame.h"
#include "helpers/temp_dir.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

class Zone2LookTest : public ::testing::Test {
 protected:
  void boot(int phase, double seconds) {
    session = testing_support::boot_invincible_zone(data.path(), 2, phase);
    ASSERT_TRUE(session);
    e().run_seconds(seconds, kStep);
  }
  void TearDown() override {
    game::run_state.menu.which_zone = 1;
    game::run_state.ui.scense_stop = false;
  }
  engine::Engine& e() { return session->engine(); }
  const engine::Screen& screen() { return session->presentation().screen(); }

  engine::GameObject* named(const std::string& name) {
    for (engine::GameObject* o : e().objects())
      if (o->name() == name) return o;
    return nullptr;
  }
  engine::GameObject* made_from(const std::string& templ) {
    for (engine::GameObject* o : e().objects())
      if (o->source_template() && o->source_template()->name == templ && !o->parent()) return o;
    return nullptr;
  }
  void draw(const std::string& png) {
    px = testing_support::draw_frame(*session, png);
    width = screen().width;
    height = screen().height;
  }
  Rgb at(int x, int y) const {
    const uint32_t p = px[static_cast<size_t>(y * width + x)];
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
  }
  // The mean colour of a rectangle of the picture, in pixels.
  Rgb mean(int x0, int y0, int x1, int y1) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); x += 2, ++n) {
        const Rgb c = at(x, y);
        r += c.r, g += c.g, b += c.b;
      }
    if (n == 0) return {0, 0, 0};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  // Where a point of the world shows in the picture, in pixels from its top-left corner.
  engine::vec3 on_screen(engine::vec3 world) {
    const engine::Camera* camera = engine::Camera::current(e());
    const engine::vec3 p = camera->steady_view(screen()).world_to_screen(world);
    return {p.x, static_cast<float>(height) - p.y, p.z};
  }
  // The picture's rectangle round an object's first collider.
  engine::Rect box_on_screen(const engine::GameObject& o) {
    const engine::ColliderDesc& d = o.colliders().front()->desc();
    const engine::vec3 p = o.position();
    const engine::vec3 a = on_screen({p.x + d.offset.x - d.size.x / 2, p.y + d.offset.y + d.size.y / 2, 0});
    const engine::vec3 b = on_screen({p.x + d.offset.x + d.size.x / 2, p.y + d.offset.y - d.size.y / 2, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  }
  // The parts under a hit-point holder that draw a model, down to the next holder.
  void drawn_parts(engine::GameObject& o, std::vector<engine::GameObject*>& out, bool root = true) {
    if (!root && o.get_component<game::DamageManager>()) return;
    if (!o.model.empty()) out.push_back(&o);
    for (engine::GameObject* c : o.children()) drawn_parts(*c, out, false);
  }

  testing_support::TempDir data;
  std::unique_ptr<app::Session> session;
  std::vector<uint32_t> px;
  int width = 0, height = 0;
};

TEST_F(Zone2LookTest, UnderTheCanopyTheSkyIsGreenAndTheFarTreesStandInIt) {
  boot(0, 2.0);  // phase 1, before its first wave and before any ground
  ASSERT_NE(named("Z2_Sky"), nullptr);
  EXPECT_TRUE(named("Z2_Sky")->active_self());
  EXPECT_FALSE(named("Z1_Sky")->active_self());
  draw("zone2_sky.png");
  const int h = height, w = width;
  // High up, under the HUD's top row: the deep green of the leaves, dark enough for shots to read.
  const Rgb top = mean(0, h * 16 / 100, w, h * 20 / 100);
  EXPECT_GT(top.g, top.r);
  EXPECT_GT(top.g, top.b);
  EXPECT_LT(top.sum(), 260);
  // Lower in the wood the light comes through the mist: lighter, still green over blue.
  const Rgb low = mean(0, h * 56 / 100, w, h * 60 / 100);
  EXPECT_GT(low.sum(), top.sum() + 30);
  EXPECT_GT(low.g, low.b);
  // The far layers fill the view: trunks, crowns, shafts of light, undergrowth, many tones.
  std::set<uint32_t> tones;
  for (int y = h * 20 / 100; y < h * 85 / 100; y += 3)
    for (int x = 0; x < w; x += 5) tones.insert(px[static_cast<size_t>(y * w + x)] & 0xf0f0f0u);
  EXPECT_GT(tones.size(), 12u);
}

TEST_F(Zone2LookTest, TheFloorIsMossAndTheCanopyLeaves) {
  boot(0, 44.0);  // phase 2 begun: the first floor and canopy pieces cover the view from side to side
  draw("zone2_ground.png");
  // Just under the floor's top (y -7) at the left of the view, clear of the power-up bar: moss.
  const engine::vec3 floor = on_screen({-14.0f, -7.2f, 0.0f});
  const Rgb moss = mean(static_cast<int>(floor.x) - 30, static_cast<int>(floor.y) - 3, static_cast<int>(floor.x) + 30,
                        static_cast<int>(floor.y) + 3);
  EXPECT_GT(moss.g, moss.b + 15) << moss.r << " " << moss.g << " " << moss.b;
  EXPECT_GE(moss.g, moss.r);
  // Just over the canopy's edge (y 9.5), between the HUD's labels: leaves, green and dark.
  const engine::vec3 canopy = on_screen({-4.0f, 9.9f, 0.0f});
  const Rgb leaves = mean(static_cast<int>(canopy.x) - 40, static_cast<int>(canopy.y) - 3,
                          static_cast<int>(canopy.x) + 40, static_cast<int>(canopy.y) + 3);
  EXPECT_GT(leaves.g, leaves.r) << leaves.r << " " << leaves.g << " " << leaves.b;
  EXPECT_GT(leaves.g, leaves.b);
  EXPECT_LT(leaves.sum(), 330);
}

TEST_F(Zone2LookTest, TheGreatHeadRestsGreyAsStoneClearOfTheButtons) {
  boot(4, 4.5);  // slid in and come to rest, its mouth still shut
  engine::GameObject* boss = made_from("L2_Boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_NEAR(boss->position().x, 13.0f, 0.05f);
  draw("zone2_boss.png");
  const engine::Rect head = box_on_screen(*boss);
  // The whole head in the picture, in its right half, and no on-screen button over any of it.
  EXPECT_GT(head.x, static_cast<float>(width) * 0.5f);
  EXPECT_LE(head.x + head.width, static_cast<float>(width));
  EXPECT_GE(head.y, 0.0f);
  for (const char* button : {"FireRight", "BarButton", "PauseButton"}) {
    engine::GameObject* b = named(button);
    ASSERT_NE(b, nullptr) << button;
    const engine::Rect r = b->get_component<engine::UiButton>()->rect(screen());
    EXPECT_FALSE(r.overlaps(head)) << button << " covers the head: button " << r.x << "," << r.y << " " << r.width << "x"
                                   << r.height << ", head " << head.x << "," << head.y << " " << head.width << "x" << head.height;
  }
  // Its cheek, below the eye and behind the mouth, is grey stone: no colour leads by much, and it is
  // lighter than the dark wood behind it.
  const int cx = static_cast<int>(head.x + head.width * 0.6f), cy = static_cast<int>(head.y + head.height * 0.55f);
  const Rgb cheek = mean(cx - 10, cy - 10, cx + 10, cy + 10);
  EXPECT_LT(std::abs(cheek.r - cheek.g), 30) << cheek.r << " " << cheek.g << " " << cheek.b;
  EXPECT_LT(std::abs(cheek.g - cheek.b), 35) << cheek.r << " " << cheek.g << " " << cheek.b;
  EXPECT_GT(cheek.sum(), 200);
  const Rgb wood = mean(static_cast<int>(head.x) - 200, cy - 10, static_cast<int>(head.x) - 160, cy + 10);
  EXPECT_GT(cheek.sum(), wood.sum());
}

TEST_F(Zone2LookTest, EveryHeadAndTheBossFlashesAllOverWhenHitAndNotKilled) {
  boot(0, 0.0);
  const char* const enemies[] = {"EnemyMoai11", "EnemyMoai11B", "EnemyMoai12", "EnemyMoai12B",
                                 "EnemyMoai13", "EnemyMoai14",  "EnemyMoai21", "L2_Boss"};
  for (const char* name : enemies) {
    SCOPED_TRACE(name);
    engine::GameObject& enemy = e().instantiate(name, engine::vec3(0, 1, 0));
    e().frame(kStep);
    int holders = 0;
    for (game::DamageManager* hp : enemy.get_components_in_children<game::DamageManager>(true)) {
      ++holders;
      std::vector<engine::GameObject*> parts;
      drawn_parts(hp->game_object(), parts);
      ASSERT_FALSE(parts.empty()) << hp->game_object().name() << " has nothing to show a hit on";
      hp->HP = 1000000;
      hp->ApplyDamage(1, nullptr);
      for (const engine::GameObject* p : parts) {
        if (!p->active_in_hierarchy()) continue;
        EXPECT_GT(p->flash, 0.0f) << p->name() << " (" << p->model << ") shows no flash";
      }
    }
    EXPECT_GT(holders, 0);
    e().destroy(enemy);
    e().frame(kStep);
  }
}

}  // namespace
