// Models: each primitive becomes a closed, outward-facing set of triangles (the renderer culls and
// lights by those normals, so an inside-out face would vanish or light from the wrong side), prism
// outlines may be concave, and every fault in a model file names its file, line and column.

#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <string>

#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/render/model.h"

namespace engine {
namespace {

class ModelTest : public ::testing::Test {
 protected:
  ModelLibrary lib;

  const Model& load(const std::string& text, const std::string& name = "m") {
    lib.load_text(text, "models/test.toml");
    const Model* m = lib.find(name);
    EXPECT_NE(m, nullptr);
    return *m;
  }
  const Model& one_shape(const std::string& shape) {
    return load("[m]\ncolors = [\"c\"]\nmaterials = [[\"#808080\"]]\n[[m.shape]]\ncolor = \"c\"\n" + shape);
  }
  // Signed volume by the divergence theorem: positive only when every face points outward.
  static float volume(const Model& m) {
    double v = 0;
    for (const auto& t : m.triangles) v += static_cast<double>(glm::dot(t.a, glm::cross(t.b, t.c))) / 6.0;
    return static_cast<float>(v);
  }
  // A closed surface's area-weighted normals cancel; a missing or doubled face leaves a remainder.
  static float open_area(const Model& m) {
    vec3 sum(0.0f);
    for (const auto& t : m.triangles) sum += glm::cross(t.b - t.a, t.c - t.a) * 0.5f;
    return glm::length(sum);
  }
};

struct ShapeCase {
  const char* shape;
  size_t triangles;
  float volume;  // exact for flat-sided shapes; round ones are checked within 10%
};

TEST_F(ModelTest, PrimitivesAreClosedOutwardSurfacesOfTheRightSize) {
  const ShapeCase cases[] = {
      {"kind = \"box\"\nsize = [2, 1, 3]", 12, 6.0f},
      {"kind = \"wedge\"\nsize = [2, 1, 3]", 8, 3.0f},
      {"kind = \"sphere\"\nsize = [2, 2, 2]\ndetail = 16", 16 * (2 * 8 - 2), 4.18879f},
      {"kind = \"sphere\"\nsize = [2, 1, 4]\ndetail = 20", 20 * (2 * 10 - 2), 4.18879f},  // an ellipsoid: pi/6 * 2 * 1 * 4
      {"kind = \"cylinder\"\nsize = [2, 3, 2]\ndetail = 24", 24 * 4, 9.42478f},
      {"kind = \"cone\"\nsize = [2, 3, 2]\ndetail = 24", 24 * 2, 3.14159f},
      {"kind = \"prism\"\nsize = [1, 1, 2]\npoints = [[0, 0], [2, 0], [2, 2], [0, 2]]", 4 * 4 - 4, 8.0f},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.shape);
    ModelLibrary fresh;
    lib = fresh;
    const Model& m = one_shape(c.shape);
    EXPECT_EQ(m.triangles.size(), c.triangles);
    EXPECT_NEAR(volume(m), c.volume, c.volume * 0.1f);
    EXPECT_LT(open_area(m), 1e-3f);
    for (const auto& t : m.triangles) {
      EXPECT_NEAR(glm::length(t.normal), 1.0f, 1e-4f);
      EXPECT_GT(glm::dot(t.normal, glm::cross(t.b - t.a, t.c - t.a)), 0.0f);
    }
  }
  // The wedge's top slopes down toward +x: full height at the back, nothing at the front.
  ModelLibrary fresh;
  lib = fresh;
  const Model& wedge = one_shape("kind = \"wedge\"\nsize = [2, 1, 1]");
  for (const auto& t : wedge.triangles) {
    for (const vec3& p : {t.a, t.b, t.c}) {
      if (p.x > 0.99f) {
        EXPECT_NEAR(p.y, -0.5f, 1e-5f);
      }
    }
  }
}

TEST_F(ModelTest, ConcavePrismOutlinesTriangulateWholeInEitherWinding) {
  // A "U": the notch must stay empty, so the caps' area is the outline's, not its hull's.
  const char* outlines[] = {"[[0, 0], [3, 0], [3, 3], [2, 3], [2, 1], [1, 1], [1, 3], [0, 3]]",
                            "[[0, 3], [1, 3], [1, 1], [2, 1], [2, 3], [3, 3], [3, 0], [0, 0]]"};
  for (const char* pts : outlines) {
    SCOPED_TRACE(pts);
    ModelLibrary fresh;
    lib = fresh;
    const Model& m = one_shape(std::string("kind = \"prism\"\nsize = [1, 1, 1]\npoints = ") + pts);
    EXPECT_EQ(m.triangles.size(), 4u * 8u - 4u);
    EXPECT_NEAR(volume(m), 7.0f, 1e-4f);
    EXPECT_LT(open_area(m), 1e-4f);
    for (const auto& t : m.triangles) {
      const vec3 centre = (t.a + t.b + t.c) / 3.0f;
      EXPECT_FALSE(centre.x > 1.01f && centre.x < 1.99f && centre.y > 1.01f) << "a triangle fills the notch";
    }
  }
  std::vector<std::array<vec2, 3>> tris;
  EXPECT_FALSE(triangulate_polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, tris)) << "a bow tie crosses itself";
}

TEST_F(ModelTest, ShapesArePlacedAndTurnedAndTheBoundHoldsThem) {
  const Model& m = one_shape("kind = \"box\"\nsize = [4, 1, 1]\nposition = [0, 3, 0]\nrotation = [0, 0, 90]\n"
                             "[[m.shape]]\nkind = \"glow\"\nposition = [5, 0, 0]\nradius = 0.5\ncolor = \"c\"");
  vec3 lo(1e9f), hi(-1e9f);
  for (const auto& t : m.triangles) {
    for (const vec3& p : {t.a, t.b, t.c}) lo = glm::min(lo, p), hi = glm::max(hi, p);
  }
  EXPECT_NEAR(lo.y, 1.0f, 1e-4f);  // turned upright: 4 tall about y = 3
  EXPECT_NEAR(hi.y, 5.0f, 1e-4f);
  EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
  ASSERT_EQ(m.glows.size(), 1u);
  EXPECT_NEAR(m.bound_radius, 5.5f, 1e-3f);
}

TEST_F(ModelTest, LiteralColoursKeepTheirValueInEveryMaterial) {
  const Model& m = load(R"(
[m]
colors = ["hull"]
materials = [["#ff0000"], ["#ffffff"]]
[[m.shape]]
kind = "box"
size = [1, 1, 1]
color = "hull"
[[m.shape]]
kind = "box"
size = [1, 1, 1]
position = [2, 0, 0]
color = "#00ff00"
)");
  ASSERT_EQ(m.materials.size(), 2u);
  ASSERT_EQ(m.color_names.size(), 2u);
  EXPECT_EQ(m.triangles.front().color, 0);
  EXPECT_EQ(m.triangles.back().color, 1);
  for (const auto& mat : m.materials) EXPECT_EQ(mat[1], (Color{0, 1, 0, 1}));
  EXPECT_EQ(m.materials[1][0], Color::white());
}

struct BadModel {
  const char* what;
  const char* text;
  const char* where;    // "file:line:column"
  const char* message;  // a part of the message
};

TEST_F(ModelTest, FaultsNameFileLineAndColumn) {
  const std::string head = "[m]\ncolors = [\"hull\", \"dome\"]\nmaterials = [[\"#111111\", \"#222222\"]]\n[[m.shape]]\n";
  const BadModel cases[] = {
      {"unknown kind", "kind = \"cube\"\nsize = [1, 1, 1]\ncolor = \"hull\"", ":5:8:", "unknown shape kind \"cube\""},
      {"unknown colour", "kind = \"box\"\nsize = [1, 1, 1]\ncolor = \"hul\"", ":7:9:", "unknown colour \"hul\" (the model's colours: hull, dome)"},
      {"bad hex colour", "kind = \"box\"\nsize = [1, 1, 1]\ncolor = \"#12345\"", ":7:9:", "not a colour"},
      {"negative size", "kind = \"box\"\nsize = [1, -1, 1]\ncolor = \"hull\"", ":6:8:", "size: extents must be positive"},
      {"short size", "kind = \"box\"\nsize = [1, 1]\ncolor = \"hull\"", ":6:8:", "size: expected array of 3 numbers, got array of 2"},
      {"missing size", "kind = \"cone\"\ncolor = \"hull\"", ":4:1:", "cone has no size"},
      {"two points", "kind = \"prism\"\nsize = [1, 1, 1]\ncolor = \"hull\"\npoints = [[0, 0], [1, 0]]", ":8:10:",
       "points: a polygon needs at least 3 points, got 2"},
      {"crossing outline", "kind = \"prism\"\nsize = [1, 1, 1]\ncolor = \"hull\"\npoints = [[0, 0], [2, 2], [2, 0], [0, 2]]",
       ":8:10:", "not a simple polygon"},
      {"unknown key", "kind = \"box\"\nsize = [1, 1, 1]\ncolor = \"hull\"\nsegments = 3", ":8:1:", "unknown shape key \"segments\""},
      {"bad detail", "kind = \"sphere\"\nsize = [1, 1, 1]\ncolor = \"hull\"\ndetail = 2", ":8:10:", "detail: segments run from 3 to 64"},
  };
  // A run that draws nothing reads without building triangles, and must find every fault all the same.
  for (const bool geometry : {true, false})
  for (const BadModel& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (geometry ? "" : ", without geometry"));
    ModelLibrary fresh;
    fresh.defer_geometry(!geometry);
    try {
      fresh.load_text(head + c.text + "\n", "models/bad.toml");
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind("models/bad.toml", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
    EXPECT_EQ(fresh.find("m"), nullptr) << "a broken file leaves nothing behind";
  }

  const BadModel whole_file[] = {
      {"material with too few colours",
       "[m]\ncolors = [\"a\", \"b\"]\nmaterials = [[\"#111111\", \"#222222\"],\n  [\"#ffffff\"]]\n[[m.shape]]\nkind = \"box\"\nsize = [1, 1, 1]\ncolor = \"a\"\n",
       ":4:3:", "material 1 has 1 colours, the model names 2"},
      {"colours without materials", "[m]\ncolors = [\"a\"]\n[[m.shape]]\nkind = \"box\"\nsize = [1, 1, 1]\ncolor = \"a\"\n", ":2:10:",
       "no materials"},
      {"syntax", "[m]\ncolors = [\"a\"\n", ":2:", ""},
      {"no shapes", "[m]\ncolors = [\"a\"]\nmaterials = [[\"#111111\"]]\n", ":1:1:", "has no shapes"},
  };
  for (const BadModel& c : whole_file) {
    SCOPED_TRACE(c.what);
    ModelLibrary fresh;
    try {
      fresh.load_text(c.text, "models/bad.toml");
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
  }
}

TEST_F(ModelTest, AModelNameIsDefinedOnce) {
  const std::string text = "[m]\n[[m.shape]]\nkind = \"box\"\nsize = [1, 1, 1]\ncolor = \"#ffffff\"\n";
  lib.load_text(text, "models/a.toml");
  try {
    lib.load_text("\n" + text, "models/b.toml");
    ADD_FAILURE() << "loaded twice";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("models/b.toml:2:2: model \"m\" already defined in models/a.toml"), std::string::npos)
        << e.what();
  }
}

// A shared model in each place's own colours: a colour set changes the named colours of the first
// material only, so the hit flash stays white; switching sets, or back to none, never mixes them.
TEST_F(ModelTest, AColourSetRecoloursTheFirstMaterialOnly) {
  lib.load_text(R"([drone]
colors = ["blade", "eye"]
materials = [["#101010", "#202020"], ["#ffffff", "#ffffff"]]
[[drone.shape]]
kind = "box"
size = [1, 1, 1]
color = "blade"
)",
                "models/drone.toml");
  lib.load_colours_text("[drone]\nblade = \"#00ff00\"\n", "zones/2-forest/colours.toml", "2-forest");
  lib.load_colours_text("[drone]\neye = \"#ff0000\"\n", "zones/3-fire/colours.toml", "3-fire");
  const Model& m = *lib.find("drone");
  const auto hex = [](const Color& c) { return std::make_tuple(int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)); };
  using T = std::tuple<int, int, int>;
  EXPECT_TRUE(lib.use_colours("2-forest"));
  EXPECT_EQ(hex(m.materials[0][0]), T(0, 255, 0));
  EXPECT_EQ(hex(m.materials[0][1]), T(32, 32, 32));
  EXPECT_EQ(hex(m.materials[1][0]), T(255, 255, 255)) << "the flash stays a flash";
  EXPECT_TRUE(lib.use_colours("3-fire"));
  EXPECT_EQ(hex(m.materials[0][0]), T(16, 16, 16)) << "the forest's blade went with the forest";
  EXPECT_EQ(hex(m.materials[0][1]), T(255, 0, 0));
  EXPECT_FALSE(lib.use_colours("9-nowhere"));
  EXPECT_EQ(lib.colours_in_use(), "3-fire");
  EXPECT_TRUE(lib.use_colours(""));
  EXPECT_EQ(hex(m.materials[0][1]), T(32, 32, 32));
  EXPECT_EQ(lib.colour_sets(), (std::vector<std::string>{"2-forest", "3-fire"}));

  const std::pair<const char*, const char*> bad[] = {
      {"[dron]\nblade = \"#00ff00\"\n", "zones/x/colours.toml:1:2: colours for unknown model \"dron\""},
      {"[drone]\nwing = \"#00ff00\"\n", "zones/x/colours.toml:2:1: model \"drone\" has no colour \"wing\""},
  };
  for (const auto& [text, message] : bad) {
    try {
      lib.load_colours_text(text, "zones/x/colours.toml", "x");
      ADD_FAILURE() << "no throw for " << text;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// Every zone's colour set names models and colours that exist.
TEST_F(ModelTest, EveryZonesColoursLoad) {
  EXPECT_NO_THROW(lib.load_content(ZONEFALL_CONTENT_DIR));
  EXPECT_GE(lib.colour_sets().size(), 6u);
}

TEST_F(ModelTest, TheGamesModelsLoad) {
  lib.load_content(ZONEFALL_CONTENT_DIR);
  for (const char* name : {"player_ship", "player_craft", "saucer", "dragon_head", "dragon_body", "boss1_body", "boss1_craft",
                           "capsule", "capsule_full", "shot_normal", "shot_double", "laser", "missile", "enemy_bullet",
                           "shell", "tile_desert1", "tile_desert2", "tile_desert3", "tile_desert4", "tile_desert5"}) {
    SCOPED_TRACE(name);
    const Model* m = lib.find(name);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->triangles.empty());
    EXPECT_GT(volume(*m), 0.0f);
  }
}

// Both readers of model files give the same models, to the last bit of every corner: the quick one
// reads the game's files, the full one the same files again, and the two libraries must match.
TEST_F(ModelTest, TheQuickAndTheFullReaderGiveTheSameModels) {
  const auto files = read_content_kind(ZONEFALL_CONTENT_DIR, ContentKind::models);
  ModelLibrary full;
  for (const ContentFile& f : files) {
    lib.load_text(f.text, f.name);
    full.load_text(f.text, f.name, true);
  }
  ASSERT_EQ(lib.names(), full.names());
  const auto same = [](vec3 a, vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  for (const std::string& name : lib.names()) {
    SCOPED_TRACE(name);
    const Model& q = *lib.find(name);
    const Model& f = *full.find(name);
    EXPECT_EQ(q.color_names, f.color_names);
    EXPECT_EQ(q.materials, f.materials);
    EXPECT_EQ(q.bound_radius, f.bound_radius);
    ASSERT_EQ(q.triangles.size(), f.triangles.size());
    for (size_t i = 0; i < q.triangles.size(); ++i) {
      const ModelTriangle &a = q.triangles[i], &b = f.triangles[i];
      ASSERT_TRUE(same(a.a, b.a) && same(a.b, b.b) && same(a.c, b.c) && same(a.normal, b.normal) && a.color == b.color) << i;
    }
    ASSERT_EQ(q.glows.size(), f.glows.size());
    for (size_t i = 0; i < q.glows.size(); ++i) {
      EXPECT_TRUE(same(q.glows[i].position, f.glows[i].position) && q.glows[i].radius == f.glows[i].radius &&
                  q.glows[i].color == f.glows[i].color);
    }
  }
}

// What a headless run reads of the game's models before anything is drawn: the same models with
// the same colours and materials (a hit flash is found by its second material), and nothing to draw
// yet; once a picture asks for them, the very triangles, glows and bounds of models made at once.
TEST_F(ModelTest, DeferredGeometryIsMadeWhenFirstWantedAndIsTheSame) {
  lib.load_content(ZONEFALL_CONTENT_DIR);
  ModelLibrary later;
  later.defer_geometry(true);
  later.load_content(ZONEFALL_CONTENT_DIR);
  ASSERT_EQ(later.names(), lib.names());
  EXPECT_EQ(later.colour_sets(), lib.colour_sets());
  for (const std::string& name : lib.names()) {
    SCOPED_TRACE(name);
    const Model* m = later.find(name);
    EXPECT_EQ(m->color_names, lib.find(name)->color_names);
    EXPECT_EQ(m->materials, lib.find(name)->materials);
    EXPECT_TRUE(m->triangles.empty());
    EXPECT_TRUE(m->glows.empty());
  }
  later.build_geometry();
  const auto same = [](vec3 a, vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  for (const std::string& name : lib.names()) {
    SCOPED_TRACE(name);
    const Model& a = *later.find(name);
    const Model& b = *lib.find(name);
    EXPECT_TRUE(a.unbuilt.empty());
    EXPECT_EQ(a.bound_radius, b.bound_radius);
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    for (size_t i = 0; i < a.triangles.size(); ++i) {
      ASSERT_TRUE(same(a.triangles[i].a, b.triangles[i].a) && same(a.triangles[i].c, b.triangles[i].c) &&
                  same(a.triangles[i].normal, b.triangles[i].normal) && a.triangles[i].color == b.triangles[i].color)
          << i;
    }
    ASSERT_EQ(a.glows.size(), b.glows.size());
    for (size_t i = 0; i < a.glows.size(); ++i) EXPECT_TRUE(same(a.glows[i].position, b.glows[i].position));
  }
}

}  // namespace
}  // namespace engine
