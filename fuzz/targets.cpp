/*
 * Feeds one input of arbitrary bytes to the game's own readers and lets a fault end the process.
 * Text and replay bytes are parsed straight from memory, with a ContentError taken as a normal
 * refusal; key store and settings inputs go through files in a scratch folder, because those
 * classes open paths. Several targets go on past parsing: a scene is played, a store is changed,
 * replay events reach an Input. Readers and libraries are built afresh for each input, so what
 * outlives a call here is the behaviour registry and the scratch folder.
 */
#include "fuzz/targets.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/audio/sound_bank.h"
#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/plain_toml.h"
#include "engine/input/input.h"
#include "engine/platform/engine_behaviours.h"
#include "engine/platform/house_ads.h"
#include "engine/platform/key_store.h"
#include "engine/platform/settings.h"
#include "engine/replay/replay_file.h"
#include "engine/render/model.h"
#include "engine/render/ui_assets.h"
#include "game/register.h"

namespace zonefall_fuzz {

namespace fs = std::filesystem;

namespace {

// A view of the fuzzer's own buffer, not a copy, so it is good only while that buffer is.
std::string_view text_of(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Built on the first call and shared by later inputs; it is const, so one input cannot change what
// the next one meets.
const engine::BehaviourRegistry& registry() {
  static const engine::BehaviourRegistry r = [] {
    engine::BehaviourRegistry made;
    engine::register_engine_behaviours(made);
    game::register_behaviours(made);
    return made;
  }();
  return r;
}

// A few templates a fuzzed scene can name, so its objects get past the name check.
constexpr std::string_view kSceneTemplates = R"(
[Rock]
tag = "Stone"
colliders = [{ circle = 0.5 }]
[Rock.parts.craft]
position = [0, 1, 0]
[Sparks.ParticleEmitter]
burst = 4
)";

// The player's files are read from disk, as the game reads them: a folder of the fuzzer's own,
// in memory when the machine has one.
const fs::path& scratch() {
  // The process id in the name keeps fuzzers running side by side out of each other's files:
  // process 4242 gets zonefall-fuzz-4242.
  static const fs::path dir = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("zonefall-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Replaces what the file held. The stream closes on return, so the bytes are flushed before a
// reader opens the path.
void write(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void templates(const uint8_t* data, size_t size) {
  engine::TemplateLibrary lib;
  try {
    lib.load_templates_text(text_of(data, size), "fuzz.toml", registry());
    lib.resolve();
  } catch (const engine::ContentError&) {
  }
}

// The fixed templates load first and resolve() runs once both texts are in. The engine is local,
// so no object from one input is left for the next.
void scenes(const uint8_t* data, size_t size) {
  engine::Engine e;
  engine::register_engine_behaviours(e.registry());
  try {
    e.templates().load_templates_text(kSceneTemplates, "templates.toml", e.registry());
    e.templates().load_scene_text(text_of(data, size), "Fuzz.toml", e.registry());
    e.templates().resolve();
  } catch (const engine::ContentError&) {
    // A refused scene stops here, so only one that loaded and resolved is built.
    return;
  }
  // A scene that loads is built and played a little: its numbers reach the physics.
  if (const engine::SceneSpec* s = e.templates().find_scene("Fuzz")) {
    e.build_scene(*s);
    e.run_frames(3, 1.0 / 60.0);
  }
}

namespace {

// The quick reader of plain TOML takes only what the full one reads, and to the same table.
void check_plain_reader(std::string_view text) {
  // An empty result passes: the quick reader may decline any text, but what it accepts has to
  // match.
  if (const std::optional<toml::table> plain = engine::read_plain_toml(text)) {
    toml::table full;
    try {
      full = toml::parse(text);
    } catch (const toml::parse_error&) {
      // The quick reader took text that the full parser refuses. Aborting, unlike throwing, cannot
      // be swallowed by a caller's catch.
      std::abort();
    }
    if (full != *plain) std::abort();
  }
}

}  // namespace

void models(const uint8_t* data, size_t size) {
  check_plain_reader(text_of(data, size));
  // And the quick model reader takes only what the full one takes, to the same models.
  engine::ModelLibrary lib, full;
  bool loaded = false, full_loaded = false;
  try {
    lib.load_text(text_of(data, size), "models.toml");
    loaded = true;
  } catch (const engine::ContentError&) {
  }
  try {
    // The extra argument is what makes this second load use the full reader.
    full.load_text(text_of(data, size), "models.toml", true);
    full_loaded = true;
  } catch (const engine::ContentError&) {
  }
  // Both must accept or both refuse, with the same names. The loop below depends on this, since it
  // dereferences what each library finds for a name.
  if (loaded != full_loaded || lib.names() != full.names()) std::abort();
  for (const std::string& name : lib.names()) {
    const engine::Model& a = *lib.find(name);
    const engine::Model& b = *full.find(name);
    // Compares bits, not values: a NaN equals an identical NaN, while 0.0 and -0.0 count as
    // different.
    const auto same = [](engine::vec3 p, engine::vec3 q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    // The sizes are compared before the loops, which index both models with one counter.
    bool equal = a.color_names == b.color_names && a.materials == b.materials &&
                 a.triangles.size() == b.triangles.size() && a.glows.size() == b.glows.size() &&
                 std::memcmp(&a.bound_radius, &b.bound_radius, sizeof a.bound_radius) == 0;
    for (size_t i = 0; equal && i < a.triangles.size(); ++i) {
      const engine::ModelTriangle &s = a.triangles[i], &t = b.triangles[i];
      equal = same(s.a, t.a) && same(s.b, t.b) && same(s.c, t.c) && same(s.normal, t.normal) && s.color == t.color;
    }
    for (size_t i = 0; equal && i < a.glows.size(); ++i) {
      equal = same(a.glows[i].position, b.glows[i].position) && a.glows[i].color == b.glows[i].color &&
              std::memcmp(&a.glows[i].radius, &b.glows[i].radius, sizeof(float)) == 0;
    }
    if (!equal) std::abort();
  }
}

void sounds(const uint8_t* data, size_t size) {
  check_plain_reader(text_of(data, size));
  engine::SoundBank bank;
  try {
    bank.load_text(text_of(data, size), "sounds.toml");
  } catch (const engine::ContentError&) {
  }
}

void ui(const uint8_t* data, size_t size) {
  engine::UiAssets assets;
  try {
    assets.load_text(text_of(data, size), "ui.toml");
  } catch (const engine::ContentError&) {
  }
}

void ads(const uint8_t* data, size_t size) {
  try {
    (void)engine::parse_house_ad_cards(text_of(data, size), "house.toml");
  } catch (const engine::ContentError&) {
  }
}

void key_store(const uint8_t* data, size_t size) {
  const fs::path dir = scratch() / "keys";
  // Clears whatever the previous input's store left, so a result depends on this input alone and
  // can be repeated from it.
  fs::remove_all(dir);
  fs::create_directories(dir);
  write(dir / engine::KeyStore::file_name, text_of(data, size));
  engine::Log log;
  engine::KeyStore store;
  store.open(dir, &log);
  // What the game does next: read its keys, and save.
  (void)store.get_int_in("which_zone", 1, 1, 7, 1);
  (void)store.get_int_in("play_zone", 1, 1, 8);
  store.set_int("score", store.get_int("score", 0) + 1);
}

void settings(const uint8_t* data, size_t size) {
  const fs::path file = scratch() / "settings.toml";
  fs::remove_all(file);
  // Also removes neighbours whose names merely begin with settings.toml, such as
  // settings.toml.old, so nothing kept beside the file by an earlier input is picked up. The keys
  // folder does not match and stays.
  for (const auto& entry : fs::directory_iterator(scratch())) {
    if (entry.path().filename().string().rfind("settings.toml", 0) == 0) fs::remove_all(entry.path());
  }
  write(file, text_of(data, size));
  engine::Log log;
  engine::Settings s;
  s.open(file, &log);
  (void)s.get_int("window.width", 1280);
  (void)s.get_number("audio.volume", 1.0);
  (void)s.get_string("ads.provider", "house");
  (void)engine::HouseAdsConfig::from_settings(s, &log);
  engine::Input input;
  input.load_bindings(engine::read_bindings(s, &log), &log);
  // Changing a value and saving runs the writer over whatever the input left in the settings.
  s.set_int("window.width", 640);
  s.save();
}

// A replay as found, then sealed: its length and checksum made right for whatever bytes follow its
// header, so the records themselves meet the fuzzer rather than only the checksum. Every frame that
// reads is fed to an Input, as a replay feeds it.
void replay(const uint8_t* data, size_t size) {
  const auto play = [](std::string_view bytes) {
    std::string error;
    const auto file = engine::read_replay(bytes, error);
    if (!file) return;
    engine::Input input;
    // The cursor keeps a reference to the file, so the file has to outlive it.
    engine::ReplayCursor cursor(*file);
    engine::ReplayFrame frame;
    while (cursor.next(frame)) {
      input.begin_frame();
      for (const engine::ReplayEvent& e : frame.events)
        if (!e.is_focus) input.apply(e.input);
    }
  };
  const std::string_view raw = text_of(data, size);
  play(raw);
  // 8 bytes of mark, 4 kept as found, 4 zeros and 8 of length make 24. Shorter inputs, or those
  // without the mark, are played only as found.
  constexpr size_t prefix = 24;
  if (raw.size() < prefix || raw.substr(0, 8) != engine::kReplayMagic) return;
  std::string sealed(raw.substr(0, 12));
  sealed.append(4, '\0');
  // Counts the bytes after the prefix and leaves out the checksum added later: a 100-byte input
  // gives 76 and a sealed file of 104 bytes.
  const uint64_t length = raw.size() - prefix;
  // Lowest byte first: a length of 300 is written as 2c 01 and six zeros.
  for (int i = 0; i < 8; ++i) sealed.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
  sealed.append(raw.substr(prefix));
  // Taken last, because it covers the mark, the length and the body; a byte changed after this
  // would make it wrong.
  const uint32_t crc = engine::replay_checksum(sealed);
  for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<char>((crc >> (8 * i)) & 0xff));
  play(sealed);
}

// Names are matched exactly, and a new target needs its own line here to be found by name.
Target target(std::string_view name) {
  if (name == "replay") return replay;
  if (name == "templates") return templates;
  if (name == "scenes") return scenes;
  if (name == "models") return models;
  if (name == "sounds") return sounds;
  if (name == "ui") return ui;
  if (name == "ads") return ads;
  if (name == "key_store") return key_store;
  if (name == "settings") return settings;
  return nullptr;
}

}  // namespace zonefall_fuzz
