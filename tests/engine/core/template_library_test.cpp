/*
 * Checks that templates and scenes written in TOML become specs, that their names are linked, that
 * live objects are built from them, and that bad text is refused with its exact position. Most
 * tests register two small behaviours, load text into a library, call resolve() to link names and
 * then inspect the specs. A spec holds its behaviour fields as setters, so these are run on a
 * fresh behaviour before values are compared. Tables of bad text drive parameterised tests that
 * compare whole messages. Later tests read folders from disk, build templates on bases and
 * extensions, and finish with instances in an engine.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/template.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// One field of every kind a template can set.
struct Probe : Behaviour {
  // A field that the text does not write keeps the value given here, so tests write other values
  // to show that a setter ran.
  int HP = 0;
  float Speed = 0.0f;
  bool Flag = false;
  std::string Label;
  vec3 Dir{0.0f};
  std::vector<int> Waves;
  std::vector<std::string> Names;
  // Holds a template's name from loading on; the pointer behind get() is filled in by resolve().
  TemplateRef Effect;
  // Written as a path of part names such as "barrel/tip". It can only become an object once an
  // instance exists, so each instance gets its own.
  PartRef Gun;
  // The strings are the keys accepted in TOML, and they also appear in error messages. Changing
  // one breaks the texts and expected messages below.
  static void describe(Describe<Probe>& d) {
    d.field("HP", &Probe::HP)
        .field("Speed", &Probe::Speed)
        .field("Flag", &Probe::Flag)
        .field("Label", &Probe::Label)
        .field("Dir", &Probe::Dir)
        .field("Waves", &Probe::Waves)
        .field("Names", &Probe::Names)
        .field("Effect", &Probe::Effect)
        .field("Gun", &Probe::Gun);
  }
};

// A second type, so that order and lookup by type can be tested. Its speed starts at 1 and the
// tests write other numbers, so a setter that did not run shows up.
struct Mover : Behaviour {
  float speed = 1.0f;
  static void describe(Describe<Mover>& d) { d.field("speed", &Mover::speed); }
};

// Has to run before any text is loaded, because a table named after an unregistered behaviour is
// an error. Shared by the library tests and the engine tests.
void register_test_behaviours(BehaviourRegistry& r) {
  r.add<Probe>("Probe");
  r.add<Mover>("Mover");
}

// Runs loaded field setters on a fresh behaviour, as instantiation would.
template <class T>
std::unique_ptr<T> applied(const std::vector<FieldApply>& fields) {
  // T must be the type the setters were loaded for; they take the behaviour through its base class
  // and nothing here checks the match.
  auto b = std::make_unique<T>();
  // There is no object behind this context, so part references cannot be followed. Gun is
  // therefore checked only in the engine tests at the end.
  const InstanceContext inst{nullptr};
  for (const FieldApply& f : fields) f(*b, inst);
  return b;
}

// Finds a behaviour by its registered name, or gives null. The pointer leads into the given spec,
// so it is good only while that spec lives unchanged.
const BehaviourSpec* behaviour_named(const ObjectSpec& def, const std::string& name) {
  for (const BehaviourSpec& b : def.behaviours) {
    if (b.type->name() == name) return &b;
  }
  return nullptr;
}

// Each test gets an empty library and a registry of its own, so names used in one test cannot
// clash with another's. Linking is left to the tests, since some check what happens before it.
class TemplateLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { register_test_behaviours(registry); }
  // The file name is only a label here, nothing is read from disk. It is kept in the template and
  // printed in messages.
  void load(std::string_view text, const std::string& file = "t.toml") { lib.load_templates_text(text, file, registry); }
  // The scene takes its name from the file's stem, so the default argument would give a scene
  // called "level".
  void load_scene(std::string_view text, const std::string& file = "level.toml") {
    lib.load_scene_text(text, file, registry);
  }

  BehaviourRegistry registry;
  TemplateLibrary lib;
};

constexpr const char* kShip = R"([Ship]
tag = "Enemy"
model = "saucer"
material = 2
renderer = false
rotation = [0, 90, 0]
scale = 2
colliders = [{ circle = 0.9, trigger = true }, { box = [2, 1], offset = [0, 0.5], angle = 15 }, { polygon = [[0, 0], [0, 1], [1, 1], [1, 0]] }]
body = { mass = 3, drag = 0.5, gravity = true, kinematic = true, velocity = [1, 2, 3] }

[Ship.Probe]
enabled = false
HP = 40
Speed = 2
Flag = true
Label = "boss"
Dir = [1, 0.5, -1]
Waves = [3, 1, 2]
Names = ["a", "b"]
Effect = "Boom"
Gun = "barrel/tip"

[Ship.Mover]
speed = 4.5

[Ship.parts.barrel]
model = "tube"
position = [0, 0.3, 0]
active = false

[Ship.parts.barrel.parts.tip]
scale = [1, 2, 3]
Mover = { speed = 7 }

[Ship.parts.antenna]

[Boom]
model = "flash"
)";

TEST_F(TemplateLibraryTest, ReadsEveryPartOfATemplate) {
  load(kShip);
  lib.resolve();
  const Template& t = lib.get("Ship");
  const ObjectSpec& s = t.root;
  EXPECT_EQ(t.file, "t.toml");
  // The line of the [Ship] header, counted from 1; duplicate errors use it to point at the first
  // definition.
  EXPECT_EQ(t.line, 1);
  EXPECT_EQ(s.name, "Ship");
  ASSERT_TRUE(s.tag.has_value());
  EXPECT_EQ(s.tag->name(), "Enemy");
  EXPECT_EQ(s.model, "saucer");
  EXPECT_EQ(s.material, 2);
  EXPECT_FALSE(s.renderer_enabled);
  // Compared as the angle between two rotations, so rounding in the conversion from degrees does
  // not matter.
  EXPECT_LT(angle_between(s.rotation, euler(0, 90, 0)), 1e-3f);
  // A single number scales all three axes alike: scale = 2 gives (2, 2, 2).
  EXPECT_EQ(s.scale, vec3(2.0f));

  ASSERT_EQ(s.colliders.size(), 3u);
  EXPECT_EQ(s.colliders[0].shape, ShapeKind::circle);
  EXPECT_FLOAT_EQ(s.colliders[0].radius, 0.9f);
  EXPECT_TRUE(s.colliders[0].trigger);
  EXPECT_EQ(s.colliders[1].shape, ShapeKind::box);
  EXPECT_EQ(s.colliders[1].size, vec2(2, 1));
  EXPECT_EQ(s.colliders[1].offset, vec2(0, 0.5f));
  EXPECT_FLOAT_EQ(s.colliders[1].angle, 15.0f);
  EXPECT_FALSE(s.colliders[1].trigger);
  // Written clockwise; the physics wants counter-clockwise.
  const auto& pts = s.colliders[2].points;
  ASSERT_EQ(pts.size(), 4u);
  // The shoelace sum is twice the signed area, positive for counter-clockwise points. The unit
  // square as written would give -2; after its order is turned round it gives +2.
  float twice_area = 0.0f;
  for (size_t i = 0; i < pts.size(); ++i) {
    // The remainder joins the last point back to the first, which closes the outline.
    const vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    twice_area += a.x * b.y - b.x * a.y;
  }
  EXPECT_FLOAT_EQ(twice_area, 2.0f);

  ASSERT_TRUE(s.body.has_value());
  EXPECT_FLOAT_EQ(s.body->mass, 3.0f);
  EXPECT_FLOAT_EQ(s.body->drag, 0.5f);
  EXPECT_FLOAT_EQ(s.body->angular_drag, 0.05f);  // left at its default
  EXPECT_TRUE(s.body->use_gravity);
  EXPECT_TRUE(s.body->is_kinematic);
  EXPECT_EQ(s.body->velocity, vec3(1, 2, 3));

  // File order, not the alphabetical order toml++ keeps.
  ASSERT_EQ(s.behaviours.size(), 2u);
  // Sorted by name, Mover would come first, so these two lines would fail if the file's order were
  // lost.
  EXPECT_EQ(s.behaviours[0].type->name(), "Probe");
  EXPECT_EQ(s.behaviours[1].type->name(), "Mover");
  // The enabled key is stored on the spec and not among the field setters; a behaviour that leaves
  // it out is enabled.
  EXPECT_FALSE(s.behaviours[0].enabled);
  EXPECT_TRUE(s.behaviours[1].enabled);

  const auto p = applied<Probe>(s.behaviours[0].fields);
  EXPECT_EQ(p->HP, 40);
  EXPECT_FLOAT_EQ(p->Speed, 2.0f);
  EXPECT_TRUE(p->Flag);
  EXPECT_EQ(p->Label, "boss");
  EXPECT_EQ(p->Dir, vec3(1, 0.5f, -1));
  EXPECT_EQ(p->Waves, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(p->Names, (std::vector<std::string>{"a", "b"}));
  // Boom is written after Ship in the text. The reference still leads to the library's own
  // template, not to a copy, because linking waits for resolve().
  EXPECT_EQ(p->Effect.get(), lib.find("Boom"));
  EXPECT_EQ(p->Effect.name(), "Boom");
  EXPECT_FLOAT_EQ(applied<Mover>(s.behaviours[1].fields)->speed, 4.5f);

  // An empty table is enough to make a part: antenna has no keys at all, yet it is kept, and in
  // its written place after barrel.
  ASSERT_EQ(s.parts.size(), 2u);
  const ObjectSpec& barrel = s.parts[0];
  EXPECT_EQ(barrel.name, "barrel");
  EXPECT_EQ(s.parts[1].name, "antenna");
  EXPECT_EQ(barrel.model, "tube");
  EXPECT_EQ(barrel.position, vec3(0, 0.3f, 0));
  EXPECT_FALSE(barrel.active);
  // A part does not take over the tag of the object it belongs to.
  EXPECT_FALSE(barrel.tag.has_value());
  ASSERT_EQ(barrel.parts.size(), 1u);
  const ObjectSpec& tip = barrel.parts[0];
  EXPECT_EQ(tip.scale, vec3(1, 2, 3));
  // Written as an inline table inside the part, which must read the same as a behaviour with its
  // own header.
  const BehaviourSpec* tip_mover = behaviour_named(tip, "Mover");
  ASSERT_NE(tip_mover, nullptr);
  EXPECT_FLOAT_EQ(applied<Mover>(tip_mover->fields)->speed, 7.0f);

  // The list of names is sorted, unlike behaviours and parts: Ship is written first but comes
  // second.
  EXPECT_EQ(lib.template_names(), (std::vector<std::string>{"Boom", "Ship"}));
}

TEST_F(TemplateLibraryTest, UnknownNamesAreReported) {
  load("[A]\n");
  // Two ways to ask: find() answers null for an unknown name, get() throws and names it.
  EXPECT_EQ(lib.find("B"), nullptr);
  try {
    lib.get("B");
    FAIL() << "no throw";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "unknown template \"B\"");
  }
}

// Template references may point forward into files not read yet; only resolve() judges them.
TEST_F(TemplateLibraryTest, TemplateReferencesResolveAcrossFiles) {
  // B is not known yet when this is read, so loading must accept the name and keep it for later.
  load("[A.Probe]\nEffect = \"B\"\nNames = []\n", "a.toml");
  load("[B]\n", "b.toml");
  lib.resolve();
  EXPECT_EQ(applied<Probe>(lib.get("A").root.behaviours[0].fields)->Effect.get(), &lib.get("B"));

  load("[C.Probe]\nEffect = \"\"\n", "c.toml");
  // Linking may be repeated after more files are loaded; references linked the first time must not
  // upset the second.
  lib.resolve();
  const auto c = applied<Probe>(lib.get("C").root.behaviours[0].fields);
  EXPECT_FALSE(c->Effect);
  EXPECT_EQ(c->Effect.name(), "");
}

TEST_F(TemplateLibraryTest, UnknownTemplateReferenceNamesWhereItWasWritten) {
  load("[Enemy]\n\n[Enemy.Probe]\nEffect = \"Explosion_Smal\"\n", "enemies.toml");
  try {
    lib.resolve();
    FAIL() << "no throw";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "enemies.toml:4:10: unknown template \"Explosion_Smal\"");
  }
}

TEST_F(TemplateLibraryTest, TemplateDefinedInTwoFilesNamesBothAndLoadsNothingOfTheSecond) {
  load("[A]\n", "a.toml");
  try {
    load("[B]\n[B.Probe]\nEffect = \"Nowhere\"\n\n[A]\n", "b.toml");
    FAIL() << "no throw";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "b.toml:5:2: template \"A\" already defined at a.toml:1");
  }
  // A file is taken whole or not at all; B must not stay behind because its file failed.
  EXPECT_EQ(lib.find("B"), nullptr);
  EXPECT_NO_THROW(lib.resolve());  // B's reference went with B
}

// One faulty text and the message it must give. The label becomes part of the test's name, so it
// may hold only letters, digits and underscores and must be unique within its table.
struct BadCase {
  const char* label;
  const char* text;
  const char* message;  // the whole message: position and what is wrong
};
// GoogleTest shows a case by its name, as the test is named, not as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

// Joins the library fixture with a case from a table. Two tables use it: the plain template
// faults, and further down the faults of bases and extensions.
class TemplateErrorTest : public TemplateLibraryTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TemplateErrorTest, FailsNamingFileLineAndColumn) {
  const BadCase& c = GetParam();
  try {
    // Every case in these tables must fail in loading alone. An exception of another type is not
    // caught, and GoogleTest then reports the test as failed.
    load(c.text, "bad.toml");
    FAIL() << "no throw";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// Lines and columns count from 1. A wrong value is reported where the value starts: in HP = "x"
// that is column 6. An unknown key is reported at the key. The star polygon turns the same way at
// all five corners but goes round twice, so looking at the direction of the turns is not enough to
// find it not convex.
const BadCase kBadTemplates[] = {
    {"syntax", "[A\nx = 1\n", "bad.toml:1:3: Error while parsing table header: expected ']', saw '\\n'"},
    {"duplicate_in_file", "[A]\nmodel = \"a\"\n\n[A]\n", "bad.toml:4:1: template \"A\" already defined at bad.toml:1"},
    {"top_level_value", "x = 1\n", "bad.toml:1:5: x: expected template table, got integer"},
    {"unknown_behaviour", "[A]\n[A.Probee]\nHP = 1\n", "bad.toml:2:4: unknown behaviour \"Probee\""},
    {"unknown_plain_key", "[A]\nspeed = 3\n", "bad.toml:2:1: unknown key \"speed\""},
    {"behaviour_not_table", "[A]\nMover = 3\n", "bad.toml:2:9: Mover: expected table, got integer"},
    {"unknown_field", "[A.Probe]\nHP = 1\nHPP = 2\n", "bad.toml:3:1: Probe has no field \"HPP\""},
    {"int_field_string", "[A.Probe]\nHP = \"x\"\n", "bad.toml:2:6: HP: expected integer, got string"},
    {"int_field_float", "[A.Probe]\nHP = 1.5\n", "bad.toml:2:6: HP: expected integer, got float"},
    {"int_out_of_range", "[A.Probe]\nHP = 9999999999\n", "bad.toml:2:6: HP: integer out of range"},
    {"float_field_bool", "[A.Probe]\nSpeed = true\n", "bad.toml:2:9: Speed: expected number, got boolean"},
    {"vec_too_short", "[A.Probe]\nDir = [1, 2]\n", "bad.toml:2:7: Dir: expected array of 3 numbers, got array of 2"},
    {"list_element", "[A.Probe]\nWaves = [1, \"2\"]\n", "bad.toml:2:13: Waves: expected integer, got string"},
    {"string_list_element", "[A.Probe]\nNames = [\"a\", 2]\n", "bad.toml:2:15: Names: expected string, got integer"},
    {"template_ref_type", "[A.Probe]\nEffect = 3\n", "bad.toml:2:10: Effect: expected template name, got integer"},
    {"enabled_type", "[A.Probe]\nenabled = 1\n", "bad.toml:2:11: enabled: expected boolean, got integer"},
    {"unknown_part", "[A.parts.barrel]\n[A.Probe]\nGun = \"barel\"\n",
     "bad.toml:3:7: Gun: unknown part \"barel\""},
    {"part_of_other_template", "[B.parts.barrel]\n[A.Probe]\nGun = \"barrel\"\n",
     "bad.toml:3:7: Gun: unknown part \"barrel\""},
    {"tag_type", "[A]\ntag = 3\n", "bad.toml:2:7: tag: expected string, got integer"},
    {"material_type", "[A]\nmaterial = \"red\"\n", "bad.toml:2:12: material: expected integer, got string"},
    {"renderer_type", "[A]\nrenderer = 1\n", "bad.toml:2:12: renderer: expected boolean, got integer"},
    {"position_type", "[A]\nposition = 0\n", "bad.toml:2:12: position: expected array of 3 numbers, got integer"},
    {"scale_type", "[A]\nscale = \"big\"\n", "bad.toml:2:9: scale: expected number or array of 3 numbers, got string"},
    {"parts_type", "[A]\nparts = 1\n", "bad.toml:2:9: parts: expected table, got integer"},
    {"part_not_table", "[A]\nparts = { x = 1 }\n", "bad.toml:2:15: x: expected table, got integer"},
    {"part_in_part_bad_key", "[A.parts.b.parts.c]\nmodl = \"x\"\n", "bad.toml:2:1: unknown key \"modl\""},
    {"colliders_type", "[A]\ncolliders = { circle = 1 }\n",
     "bad.toml:2:13: colliders: expected array of tables, got table"},
    {"collider_not_table", "[A]\ncolliders = [1]\n", "bad.toml:2:14: colliders: expected table, got integer"},
    {"collider_unknown_key", "[A]\ncolliders = [{ radius = 1 }]\n", "bad.toml:2:16: unknown collider key \"radius\""},
    {"collider_no_shape", "[A]\ncolliders = [{ trigger = true }]\n",
     "bad.toml:2:14: collider needs a shape: circle, box or polygon"},
    {"collider_two_shapes", "[A]\ncolliders = [{ circle = 1, box = [1, 1] }]\n",
     "bad.toml:2:28: collider has two shapes (circle and box)"},
    {"circle_negative", "[A]\ncolliders = [{ circle = -1 }]\n", "bad.toml:2:25: circle radius must be positive"},
    {"box_zero", "[A]\ncolliders = [{ box = [0, 1] }]\n", "bad.toml:2:22: box size must be positive"},
    {"polygon_two_points", "[A]\ncolliders = [{ polygon = [[0, 0], [1, 0]] }]\n",
     "bad.toml:2:26: polygon needs 3 to 8 points, got 2"},
    {"polygon_nine_points",
     "[A]\ncolliders = [{ polygon = [[0,0],[1,0],[2,0],[3,0],[4,0],[5,0],[6,0],[7,0],[8,0]] }]\n",
     "bad.toml:2:26: polygon needs 3 to 8 points, got 9"},
    {"polygon_dented", "[A]\ncolliders = [{ polygon = [[0, 0], [2, 0], [1, 0.5], [2, 2], [0, 2]] }]\n",
     "bad.toml:2:26: polygon is not convex"},
    {"polygon_star",
     "[A]\ncolliders = [{ polygon = [[0, 1], [0.59, -0.81], [-0.95, 0.31], [0.95, 0.31], [-0.59, -0.81]] }]\n",
     "bad.toml:2:26: polygon is not convex"},
    {"polygon_collinear", "[A]\ncolliders = [{ polygon = [[0, 0], [1, 0], [2, 0]] }]\n",
     "bad.toml:2:26: polygon is not convex"},
    {"polygon_point_type", "[A]\ncolliders = [{ polygon = [[0, 0], [1, 0], 3] }]\n",
     "bad.toml:2:43: polygon: expected array of 2 numbers, got integer"},
    {"body_type", "[A]\nbody = true\n", "bad.toml:2:8: body: expected table, got boolean"},
    {"body_unknown_key", "[A]\nbody = { mas = 1 }\n", "bad.toml:2:10: unknown body key \"mas\""},
    {"body_mass", "[A]\nbody = { mass = 0 }\n", "bad.toml:2:17: mass must be positive"},
};

// The lambda names each test after its label, as in
// Templates/TemplateErrorTest.FailsNamingFileLineAndColumn/syntax, so a single case can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateErrorTest, ::testing::ValuesIn(kBadTemplates),
                         [](const auto& p) { return std::string(p.param.label); });

// --- scenes --------------------------------------------------------------------------------------

constexpr const char* kLevel = R"([[object]]
template = "Ship"
position = [1, 2, 3]
rotation = [0, 0, 90]
[object.Probe]
HP = 99
Gun = "barrel"
Effect = "Boom"

[[object]]
name = "Director"
tag = "Manager"
scale = [2, 2, 2]
[object.Mover]
speed = 3
[[object.children]]
template = "Boom"
name = "Flash"
active = false
)";

// The smallest templates that the scene above can link to. The barrel has no header of its own; it
// exists because the header of its tip names it on the way.
constexpr const char* kTemplates = R"([Ship.Probe]
HP = 1
[Ship.parts.barrel.parts.tip]
[Boom]
)";

TEST_F(TemplateLibraryTest, ReadsASceneAndResolvesItsTemplates) {
  load_scene(kLevel, "scenes/level1.toml");  // before its templates: the names wait for resolve()
  load(kTemplates);
  lib.resolve();
  // The folder and the extension are cut off for the name, while the file field keeps the path as
  // given.
  EXPECT_EQ(lib.scene_names(), std::vector<std::string>{"level1"});
  const SceneSpec* scene = lib.find_scene("level1");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->file, "scenes/level1.toml");
  ASSERT_EQ(scene->objects.size(), 2u);

  const SceneObject& ship = scene->objects[0];
  EXPECT_EQ(ship.templ, lib.find("Ship"));
  // The scene entry gives no name, so the object takes its template's.
  EXPECT_EQ(ship.name, "Ship");
  EXPECT_EQ(ship.position, vec3(1, 2, 3));
  // Rotation and scale are optional so that "not written" differs from "written as the default".
  // Only when they are empty does the template's own placement count.
  ASSERT_TRUE(ship.rotation.has_value());
  EXPECT_LT(angle_between(*ship.rotation, euler(0, 0, 90)), 1e-3f);
  EXPECT_FALSE(ship.scale.has_value());
  EXPECT_TRUE(ship.active);
  // Overrides are pairs of a behaviour type and its setters, and hold just what the scene writes.
  // The template's HP = 1 is not merged in at this stage.
  ASSERT_EQ(ship.overrides.size(), 1u);
  EXPECT_EQ(ship.overrides[0].first->name(), "Probe");
  const auto p = applied<Probe>(ship.overrides[0].second);
  EXPECT_EQ(p->HP, 99);
  EXPECT_EQ(p->Effect.get(), lib.find("Boom"));

  const SceneObject& director = scene->objects[1];
  // An object may do without a template. Its pointer is then null, and the behaviours named in the
  // scene are all it has.
  EXPECT_EQ(director.templ, nullptr);
  EXPECT_EQ(director.name, "Director");
  ASSERT_TRUE(director.tag.has_value());
  EXPECT_EQ(director.tag->name(), "Manager");
  EXPECT_EQ(director.scale, vec3(2.0f));
  EXPECT_TRUE(director.active);
  ASSERT_EQ(director.overrides.size(), 1u);
  EXPECT_EQ(director.overrides[0].first->name(), "Mover");
  EXPECT_FLOAT_EQ(applied<Mover>(director.overrides[0].second)->speed, 3.0f);
  ASSERT_EQ(director.children.size(), 1u);
  // Children are linked like top-level objects, so resolve() has to go down the whole tree.
  EXPECT_EQ(director.children[0].templ, lib.find("Boom"));
  EXPECT_EQ(director.children[0].name, "Flash");
  EXPECT_FALSE(director.children[0].active);
}

// Same layout as the template cases, but a type of its own, because its fixture and the steps of
// its test differ.
struct BadScene {
  const char* label;
  const char* text;
  const char* message;
};
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.label; }

// Kept apart from the template error fixture because these cases need known templates first and
// may fail in either of two steps.
class SceneErrorTest : public TemplateLibraryTest, public ::testing::WithParamInterface<BadScene> {};

// Faults in a scene surface at load or, for names that need every template, at resolve().
TEST_P(SceneErrorTest, FailsNamingFileLineAndColumn) {
  const BadScene& c = GetParam();
  // Ship and Boom must be there, so that a case fails for the fault it is about and not for an
  // unknown Ship.
  load(kTemplates);
  try {
    load_scene(c.text, "bad.toml");
    // Unknown templates, and parts looked up in a template, can only be judged here. The message
    // must look the same whichever step finds the fault.
    lib.resolve();
    FAIL() << "no throw";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// In template = "Shp" the value starts at column 12, which is where the fault is placed. A scene
// object may override behaviour fields but not the model or whether a behaviour is enabled; those
// belong to the template. The last two cases show that nested children are checked as well.
const BadScene kBadScenes[] = {
    {"unknown_template", "[[object]]\ntemplate = \"Shp\"\n", "bad.toml:2:12: unknown template \"Shp\""},
    {"template_type", "[[object]]\ntemplate = 1\n", "bad.toml:2:12: template: expected string, got integer"},
    {"unknown_top_key", "title = \"x\"\n", "bad.toml:1:1: unknown key \"title\" (a scene holds [[object]] tables)"},
    {"object_not_array", "[object]\nname = \"x\"\n", "bad.toml:1:1: object: expected array of tables, got table"},
    {"children_not_array", "[[object]]\nchildren = 1\n", "bad.toml:2:12: children: expected array of tables, got integer"},
    {"model_on_scene_object", "[[object]]\ntemplate = \"Ship\"\nmodel = \"x\"\n", "bad.toml:3:1: unknown key \"model\""},
    {"unknown_behaviour", "[[object]]\n[object.Mvoer]\n", "bad.toml:2:9: unknown behaviour \"Mvoer\""},
    {"unknown_field", "[[object]]\n[object.Mover]\nsped = 1\n", "bad.toml:3:1: Mover has no field \"sped\""},
    {"field_type", "[[object]]\n[object.Mover]\nspeed = \"x\"\n", "bad.toml:3:9: speed: expected number, got string"},
    {"enabled_override", "[[object]]\ntemplate = \"Ship\"\n[object.Probe]\nenabled = false\n",
     "bad.toml:4:1: enabled can only be set in a template, not on a scene object"},
    {"unknown_part", "[[object]]\ntemplate = \"Ship\"\n[object.Probe]\nGun = \"barrel/tp\"\n",
     "bad.toml:4:7: Gun: unknown part \"barrel/tp\" in template \"Ship\""},
    {"part_without_template", "[[object]]\n[object.Probe]\nGun = \"barrel\"\n",
     "bad.toml:3:7: Gun: unknown part \"barrel\" (an object without a template has no parts)"},
    {"child_unknown_template", "[[object]]\n[[object.children]]\n[[object.children.children]]\ntemplate = \"X\"\n",
     "bad.toml:4:12: unknown template \"X\""},
    {"child_rotation_type", "[[object]]\n[[object.children]]\nrotation = [0, 0]\n",
     "bad.toml:3:12: rotation: expected array of 3 numbers, got array of 2"},
};

// Cases are named by their labels under the prefix Scenes, so a label may also occur among the
// template cases.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneErrorTest, ::testing::ValuesIn(kBadScenes),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(TemplateLibraryTest, SceneNameIsTheFileStemAndCannotRepeat) {
  load_scene("", "a/intro.toml");
  EXPECT_NE(lib.find_scene("intro"), nullptr);
  EXPECT_EQ(lib.find_scene("level"), nullptr);
  // The folder is not part of the name: a/intro.toml and b/intro.toml both mean "intro", so the
  // second is refused.
  EXPECT_THROW(load_scene("", "b/intro.toml"), ContentError);
}

// --- a content folder ----------------------------------------------------------------------------

class ContentFolderTest : public TemplateLibraryTest {
 protected:
  void SetUp() override {
    // The base class registers the behaviours; without this call every behaviour table in the
    // files would be unknown.
    TemplateLibraryTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("zonefall_content_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left after ending early.
    fs::remove_all(root_);
  }
  // GoogleTest calls this after a failed assertion too, so the folder does not stay behind.
  void TearDown() override { fs::remove_all(root_); }
  void write(const std::string& rel, std::string_view text) {
    // Everything goes one level below the root, so that messages can name files from the folder's
    // parent, as "content/...".
    const fs::path p = root_ / "content" / rel;
    fs::create_directories(p.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before anything loads it.
    std::ofstream(p) << text;
  }
  std::string dir() const { return (root_ / "content").string(); }

  fs::path root_;
};

TEST_F(ContentFolderTest, LoadsTemplatesThenScenesAndResolves) {
  write("templates/b_enemies.toml", "[Ship.Probe]\nEffect = \"Boom\"\n");
  // Subfolders are searched too, and b_enemies.toml may refer to a template that lies in one of
  // them.
  write("templates/effects/a.toml", "[Boom]\n");
  // Only TOML files count; this text would be a syntax error if it were read.
  write("templates/notes.txt", "not content");
  write("scenes/level1.toml", "[[object]]\ntemplate = \"Ship\"\n");
  // The trailing slash must make no difference. load_content() links the names itself, so no
  // resolve() follows.
  lib.load_content(dir() + "/", registry);
  EXPECT_EQ(lib.template_names(), (std::vector<std::string>{"Boom", "Ship"}));
  ASSERT_NE(lib.find_scene("level1"), nullptr);
  EXPECT_EQ(lib.find_scene("level1")->objects[0].templ, lib.find("Ship"));
  EXPECT_EQ(applied<Probe>(lib.get("Ship").root.behaviours[0].fields)->Effect.get(), lib.find("Boom"));
}

// Errors name files from the content folder's parent, as an author would find them; files load in
// name order, so the second definition is the one in the later file.
TEST_F(ContentFolderTest, ErrorsNameFilesFromTheFolderParent) {
  write("templates/a.toml", "[Ship]\n");
  write("templates/b.toml", "\n[Ship]\n");
  try {
    lib.load_content(dir(), registry);
    FAIL() << "no throw";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "content/templates/b.toml:2:2: template \"Ship\" already defined at content/templates/a.toml:1");
  }

  // A new library, so the second half does not depend on what state the failed load left the first
  // one in.
  TemplateLibrary fresh;
  // With the duplicate gone the templates load, and the fault in the scene can be reached.
  fs::remove(root_ / "content/templates/b.toml");
  write("scenes/level1.toml", "[[object]]\ntemplate = \"Shipp\"\n");
  try {
    fresh.load_content(dir(), registry);
    FAIL() << "no throw";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "content/scenes/level1.toml:2:12: unknown template \"Shipp\"");
  }
}

TEST_F(ContentFolderTest, MissingFolderFails) {
  EXPECT_THROW(lib.load_content((root_ / "nowhere").string(), registry), ContentError);
}

// A zone folder adds its own templates, and its timeline fills in a template of the shared folders.
TEST_F(ContentFolderTest, ZoneFoldersLoadAfterTheSharedOnesAndMayExtendThem) {
  write("templates/play.toml", "[Ctrl.Mover]\nenabled = false\n[Ctrl.Probe]\nHP = 1\n");
  // Without extend = true this second [Ctrl] would be refused as a duplicate.
  write("zones/2-forest/timeline.toml", "[Ctrl]\nextend = true\n[Ctrl.Mover]\nspeed = 9\n");
  write("zones/2-forest/templates/boss.toml", "[Boss]\nbase = \"Base\"\n[Boss.Probe]\nHP = 7\n");
  write("zones/1-desert/templates/base.toml", "[Base]\nmodel = \"rock\"\n[Base.Probe]\nSpeed = 2\n");
  lib.load_content(dir(), registry);
  const ObjectSpec& ctrl = lib.get("Ctrl").root;
  ASSERT_EQ(ctrl.behaviours.size(), 2u);
  EXPECT_EQ(ctrl.behaviours[0].type->name(), "Mover") << "an extension keeps the behaviours where they were";
  // The extension writes only speed, so the enabled = false of the first definition must survive
  // it.
  EXPECT_FALSE(ctrl.behaviours[0].enabled);
  EXPECT_FLOAT_EQ(applied<Mover>(ctrl.behaviours[0].fields)->speed, 9.0f);
  EXPECT_EQ(applied<Probe>(lib.get("Boss").root.behaviours[0].fields)->HP, 7);
  EXPECT_EQ(lib.get("Boss").root.model, "rock") << "a base in another zone's folder is found";
  EXPECT_EQ(lib.get("Boss").file, "content/zones/2-forest/templates/boss.toml");
}

// --- templates built on a base ----------------------------------------------------------------------

constexpr const char* kBase = R"([Drone]
tag = "Enemy"
model = "drone"
colliders = [{ circle = 0.5 }]

[Drone.Probe]
HP = 10
Speed = 3
Label = "drone"

[Drone.Mover]
speed = 2

[Drone.parts.craft]
model = "blade"
position = [0, 1, 0]

[Drone.parts.craft.Mover]
speed = 5
)";

TEST_F(TemplateLibraryTest, ATemplateOnABaseChangesOnlyWhatItWrites) {
  load(kBase);
  // The path "craft" is written inside the part gun but means its neighbour, which comes from the
  // base. Paths thus start at the template's root and are looked up after base and changes have
  // been put together.
  load(R"([HeavyDrone]
base = "Drone"
model = "heavy_drone"
colliders = [{ box = [2, 1] }]

[HeavyDrone.Probe]
HP = 40
Waves = [1, 2]

[HeavyDrone.parts.craft.Mover]
speed = 8

[HeavyDrone.parts.gun]
model = "barrel"
Probe = { Gun = "craft" }
)",
       "heavy.toml");
  lib.resolve();
  const Template& t = lib.get("HeavyDrone");
  EXPECT_EQ(t.base, "Drone");
  const ObjectSpec& s = t.root;
  // The name is never taken from the base, unlike the tag on the next line.
  EXPECT_EQ(s.name, "HeavyDrone");
  EXPECT_EQ(s.tag->name(), "Enemy");
  EXPECT_EQ(s.model, "heavy_drone");
  ASSERT_EQ(s.colliders.size(), 1u);
  EXPECT_EQ(s.colliders[0].shape, ShapeKind::box) << "colliders are replaced whole";

  ASSERT_EQ(s.behaviours.size(), 2u);
  EXPECT_EQ(s.behaviours[0].type->name(), "Probe");
  const auto p = applied<Probe>(s.behaviours[0].fields);
  EXPECT_EQ(p->HP, 40);
  EXPECT_FLOAT_EQ(p->Speed, 3.0f);
  EXPECT_EQ(p->Label, "drone");
  EXPECT_EQ(p->Waves, (std::vector<int>{1, 2}));
  // The base sets HP, Speed and Label; the new HP takes the place of the old one and Waves is
  // added, which makes 4. Simply appending would give 5.
  EXPECT_EQ(s.behaviours[0].fields.size(), 4u) << "an overridden field is set once, not twice";
  EXPECT_FLOAT_EQ(applied<Mover>(s.behaviours[1].fields)->speed, 2.0f);

  ASSERT_EQ(s.parts.size(), 2u);
  EXPECT_EQ(s.parts[0].model, "blade");
  // The part is mentioned only for its Mover, so its model and position still come from the base:
  // parts are merged key by key, not replaced whole like colliders.
  EXPECT_EQ(s.parts[0].position, vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(applied<Mover>(s.parts[0].behaviours[0].fields)->speed, 8.0f);
  // Parts that the base does not know are added after the inherited ones.
  EXPECT_EQ(s.parts[1].name, "gun");

  // The base is untouched.
  EXPECT_EQ(applied<Probe>(lib.get("Drone").root.behaviours[0].fields)->HP, 10);
  EXPECT_EQ(lib.get("Drone").root.parts.size(), 1u);
}

TEST_F(TemplateLibraryTest, ABaseMayComeLaterInTheBatchAndChainsOfBasesBuildInOrder) {
  // The files stand in the reverse of the order they must be built in: A has no base, B needs A,
  // and C needs B. Loading them as one batch is what lets a base come later.
  lib.load_templates({{"a.toml", "[C]\nbase = \"B\"\n[C.Probe]\nLabel = \"c\"\n"},
                      {"b.toml", "[B]\nbase = \"A\"\n[B.Probe]\nSpeed = 2\n"},
                      {"c.toml", "[A]\n[A.Probe]\nHP = 1\nLabel = \"a\"\n"}},
                     registry);
  const auto c = applied<Probe>(lib.get("C").root.behaviours[0].fields);
  EXPECT_EQ(c->HP, 1);
  EXPECT_FLOAT_EQ(c->Speed, 2.0f);
  // The nearest definition wins: A writes "a", B writes nothing, and C writes "c".
  EXPECT_EQ(c->Label, "c");
  EXPECT_EQ(lib.template_names(), (std::vector<std::string>{"A", "B", "C"}));
}

// An extension completes its template before anything is built on it.
TEST_F(TemplateLibraryTest, AnExtensionAddsToItsTemplateAndWhatIsBuiltOnIt) {
  // Child is written before the extension is read, yet must get HP = 5 and the added Mover.
  // Building it as soon as Ctrl was read would give it HP = 1.
  lib.load_templates({{"base.toml", "[Ctrl]\n[Ctrl.Probe]\nHP = 1\n[Child]\nbase = \"Ctrl\"\n"},
                      {"zone.toml", "[Ctrl]\nextend = true\n[Ctrl.Probe]\nHP = 5\n[Ctrl.Mover]\nspeed = 3\n"}},
                     registry);
  for (const char* name : {"Ctrl", "Child"}) {
    SCOPED_TRACE(name);
    const ObjectSpec& s = lib.get(name).root;
    // The extended Probe keeps its place and the new Mover goes behind it, so index 0 and index 1
    // mean the same for both templates.
    ASSERT_EQ(s.behaviours.size(), 2u);
    EXPECT_EQ(applied<Probe>(s.behaviours[0].fields)->HP, 5);
    EXPECT_FLOAT_EQ(applied<Mover>(s.behaviours[1].fields)->speed, 3.0f);
  }
  // A template loaded before may be extended later too.
  load("[Ctrl]\nextend = true\n[Ctrl.Probe]\nLabel = \"late\"\n", "late.toml");
  // Only the extended template is checked here; the test makes no claim about Child, which was
  // already built on it.
  EXPECT_EQ(applied<Probe>(lib.get("Ctrl").root.behaviours[0].fields)->Label, "late");
}

const BadCase kBadBases[] = {
    {"missing_base", "[A]\nbase = \"Nowhere\"\n", "bad.toml:2:8: unknown base template \"Nowhere\""},
    {"self", "[A]\nbase = \"A\"\n", "bad.toml:2:8: templates built on each other in a loop: \"A\" -> \"A\""},
    {"cycle", "[A]\nbase = \"C\"\n[B]\nbase = \"A\"\n[C]\nbase = \"B\"\n",
     "bad.toml:4:8: templates built on each other in a loop: \"A\" -> \"C\" -> \"B\" -> \"A\""},
    {"base_not_a_name", "[A]\nbase = 3\n", "bad.toml:2:8: base: expected template name, got integer"},
    {"extend_nothing", "[A]\nextend = true\n", "bad.toml:1:2: extend: no template \"A\" to add to"},
    {"extend_with_base", "[B]\n[A]\nextend = true\nbase = \"B\"\n",
     "bad.toml:4:8: an extension adds to its template and cannot name a base"},
    {"unknown_field_over_base", "[B]\n[B.Probe]\nHP = 1\n[A]\nbase = \"B\"\n[A.Probe]\nHPP = 2\n",
     "bad.toml:7:1: Probe has no field \"HPP\""},
};
// Runs the same error test over a second table; the prefix Bases keeps the names of its tests
// apart from the first.
INSTANTIATE_TEST_SUITE_P(Bases, TemplateErrorTest, ::testing::ValuesIn(kBadBases),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(TemplateLibraryTest, AFailedBatchLeavesNothingBehind) {
  // A is fine by itself and the fault lies in the other file, so this checks that a batch, like a
  // single file, is taken whole or not at all.
  EXPECT_THROW(lib.load_templates({{"a.toml", "[A]\n[A.Probe]\nEffect = \"B\"\n"}, {"b.toml", "[B]\nbase = \"Z\"\n"}},
                                  registry),
               ContentError);
  EXPECT_EQ(lib.find("A"), nullptr);
  // A's reference to "B" must have gone with it, or linking would now report an unknown template.
  EXPECT_NO_THROW(lib.resolve());
}

// --- through the engine ----------------------------------------------------------------------------

class TemplateInstanceTest : public ::testing::Test {
 protected:
  // The engine has a registry and a template library of its own, so the types are registered there
  // and the texts below are loaded with it.
  void SetUp() override { register_test_behaviours(engine.registry()); }
  void load(std::string_view text) { engine.templates().load_templates_text(text, "t.toml", engine.registry()); }

  Engine engine;
};

TEST_F(TemplateInstanceTest, InstanceGetsFieldsAndItsOwnParts) {
  load(kShip);
  engine.templates().resolve();
  // Two instances of one template, needed to show that they do not share parts.
  GameObject& a = engine.instantiate("Ship", vec3(0.0f));
  GameObject& b = engine.instantiate("Ship", vec3(5, 0, 0));

  const Probe* pa = a.get_component<Probe>();
  const Probe* pb = b.get_component<Probe>();
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(pa->HP, 40);
  // Instances take the enabled state from the spec; it is not one of the field setters.
  EXPECT_FALSE(pa->enabled());
  EXPECT_EQ(pa->Effect.get(), engine.templates().find("Boom"));
  ASSERT_NE(pa->Gun.object, nullptr);
  // The same path is followed inside each instance. If the found object were stored in the
  // template, both guns would point at the same tip.
  EXPECT_EQ(pa->Gun.object, a.find_child("barrel/tip"));
  EXPECT_EQ(pb->Gun.object, b.find_child("barrel/tip"));
  EXPECT_NE(pa->Gun.object, pb->Gun.object);

  EXPECT_EQ(a.tag().name(), "Enemy");
  EXPECT_EQ(a.model, "saucer");
  EXPECT_EQ(a.colliders().size(), 3u);
  ASSERT_NE(a.rigid_body(), nullptr);
  EXPECT_FLOAT_EQ(a.rigid_body()->mass, 3.0f);
  const Mover* tip_mover = a.find_child("barrel/tip")->get_component<Mover>();
  ASSERT_NE(tip_mover, nullptr);
  EXPECT_FLOAT_EQ(tip_mover->speed, 7.0f);
}

TEST_F(TemplateInstanceTest, SceneOverridesLandOnTheInstance) {
  load(kTemplates);
  engine.templates().load_scene_text(kLevel, "level1.toml", engine.registry());
  engine.templates().resolve();
  engine.build_scene(*engine.templates().find_scene("level1"));

  GameObject* ship = engine.find("Ship");
  ASSERT_NE(ship, nullptr);
  const Probe* p = ship->get_component<Probe>();
  ASSERT_NE(p, nullptr);
  // The template says 1 and the scene 99, so the scene's setters have to take effect after the
  // template's.
  EXPECT_EQ(p->HP, 99);
  ASSERT_NE(p->Gun.object, nullptr);
  // The template itself sets no Gun, so this reference comes from the scene alone and is still
  // looked up in the new object's own parts.
  EXPECT_EQ(p->Gun.object, ship->find_child("barrel"));
  EXPECT_EQ(p->Effect.get(), engine.templates().find("Boom"));

  // A template-less object gets the behaviours its scene entry names.
  GameObject* director = engine.find("Director");
  ASSERT_NE(director, nullptr);
  EXPECT_EQ(director->tag().name(), "Manager");
  const Mover* m = director->get_component<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->speed, 3.0f);
  ASSERT_EQ(director->children().size(), 1u);
  EXPECT_EQ(director->children()[0]->name(), "Flash");
  // A child in a scene can be made from a template too. It remembers which one, although the scene
  // gave it another name.
  EXPECT_EQ(director->children()[0]->source_template(), engine.templates().find("Boom"));
}

}  // namespace
}  // namespace engine
