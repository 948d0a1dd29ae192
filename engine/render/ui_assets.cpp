/*
 * Loads sprites and GUI skins from TOML and finds them again by reference. Text goes through
 * parse, which has read_sprite and read_skin turn its tables into values, stores those, and
 * rebuilds the lookup tables with reindex. Sprite names used by styles are gathered along the way
 * and looked up by check once all the text of a load is in, so the order of files does not matter.
 * Faults in the content are thrown as ContentError with file, line and column.
 */
#include "engine/render/ui_assets.h"

#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/core/load_context.h"
#include "engine/core/template.h"

namespace engine {

namespace fs = std::filesystem;

namespace {


[[noreturn]] void fail_at(const std::string& file, const toml::source_region& r, const std::string& what) {
  throw ContentError(file, static_cast<int>(r.begin.line), static_cast<int>(r.begin.column), what);
}

// The "file:line:column" text kept in defined_at_, quoted when a later definition takes the same
// name.
std::string where(const std::string& file, const toml::source_region& r) {
  return file + ":" + std::to_string(r.begin.line) + ":" + std::to_string(r.begin.column);
}

// Reads the values of one table, naming the full key path ("sprite.panel.fill") in messages.
struct Reader {
  // Held by reference, so the string given here must outlive the Reader; parse's own argument
  // does.
  const std::string& file;
  std::string path;

  LoadContext ctx(std::string_view key) const {
    LoadContext c;
    c.file = file;
    c.key = path + "." + std::string(key);
    return c;
  }
  [[noreturn]] void fail(const toml::node& n, std::string_view key, const std::string& what) const {
    fail_at(file, n.source(), path + "." + std::string(key) + ": " + what);
  }
  float number(const toml::node& n, std::string_view key, float lo, float hi) const {
    LoadContext c = ctx(key);
    const float v = FieldCodec<float>::parse(n, c);
    // Written as a negated range test so that NaN, which TOML allows as a float, would fail here
    // as well; testing v < lo || v > hi would let it through. The message cuts the bounds to whole
    // numbers, so pass whole ones.
    if (!(v >= lo && v <= hi)) fail(n, key, "must lie between " + std::to_string(static_cast<int>(lo)) + " and " +
                                                 std::to_string(static_cast<int>(hi)));
    return v;
  }
  int integer(const toml::node& n, std::string_view key, int lo, int hi) const {
    LoadContext c = ctx(key);
    const int v = FieldCodec<int>::parse(n, c);
    if (v < lo || v > hi) fail(n, key, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return v;
  }
  Color color(const toml::node& n, std::string_view key) const {
    LoadContext c = ctx(key);
    return FieldCodec<Color>::parse(n, c);
  }
  vec2 pair(const toml::node& n, std::string_view key) const {
    LoadContext c = ctx(key);
    return FieldCodec<vec2>::parse(n, c);
  }
  std::string string(const toml::node& n, std::string_view key) const {
    LoadContext c = ctx(key);
    return FieldCodec<std::string>::parse(n, c);
  }
  // The reference returned points into the parsed document and is good only as long as that is.
  const toml::table& table(const toml::node& n, std::string_view what) const {
    const toml::table* t = n.as_table();
    if (!t) fail_at(file, n.source(), path + ": expected a table (" + std::string(what) + ")");
    return *t;
  }
};

// sprite_distance compares against these same names and treats one it does not know as a rounded
// box. A new shape therefore needs an entry here, a branch there and a place in the error message
// below.
constexpr const char* kShapes[] = {"round_box", "circle", "ring", "polygon"};

// Rules that tie one key to another wait until the loop is over, because the shape may be read
// after the keys that depend on it. The points and thickness pointers remember whether those keys
// were given, and where, for the messages.
SpriteDef read_sprite(const Reader& r, const std::string& name, const toml::table& t) {
  SpriteDef s;
  s.name = name;
  bool has_fill_to = false;
  const toml::node* points = nullptr;
  const toml::node* thickness = nullptr;
  for (const auto& [k, v] : t) {
    const std::string_view key = k.str();
    if (key == "size") {
      const toml::array* a = v.as_array();
      if (!a || a->size() != 2) r.fail(v, key, "expected [width, height] in pixels");
      s.width = r.integer(*a->get(0), key, 1, 4096);
      s.height = r.integer(*a->get(1), key, 1, 4096);
    } else if (key == "shape") {
      s.shape = r.string(v, key);
      if (std::find(std::begin(kShapes), std::end(kShapes), s.shape) == std::end(kShapes))
        r.fail(v, key, "unknown shape " + in_quotes(s.shape) + "; expected round_box, circle, ring or polygon");
    } else if (key == "fill") {
      s.fill = r.color(v, key);
    } else if (key == "fill_to") {
      s.fill_to = r.color(v, key);
      has_fill_to = true;
    } else if (key == "border") {
      s.border = r.color(v, key);
    } else if (key == "border_width") {
      s.border_width = r.number(v, key, 0.0f, 256.0f);
    } else if (key == "corner") {
      s.corner = r.number(v, key, 0.0f, 2048.0f);
    } else if (key == "thickness") {
      s.thickness = r.number(v, key, 0.0f, 2048.0f);
      thickness = &v;
    } else if (key == "points") {
      points = &v;
      const toml::array* a = v.as_array();
      if (!a) r.fail(v, key, "expected an array of [x, y] points");
      for (const toml::node& p : *a) {
        const vec2 q = r.pair(p, key);
        if (q.x < 0.0f || q.x > 1.0f || q.y < 0.0f || q.y > 1.0f)
          r.fail(p, key, "points lie in 0..1 of the sprite");
        s.points.push_back(q);
      }
    } else {
      fail_at(r.file, k.source(), r.path + ": unknown key " + in_quotes(key));
    }
  }
  // Without a second colour the gradient runs from the fill to itself, which makes it a plain
  // fill.
  if (!has_fill_to) s.fill_to = s.fill;
  if (s.shape == "polygon") {
    // When the key is absent altogether there is no node to point at, so the message gives the
    // sprite's table instead.
    if (s.points.size() < 3)
      fail_at(r.file, points ? points->source() : t.source(), r.path + ": a polygon needs at least 3 points");
  } else if (points) {
    r.fail(*points, "points", "only a polygon has points");
  }
  if (s.shape == "ring") {
    // A band of 0 that was written out is refused, while a missing one is derived from the smaller
    // side: 64 x 40 gives 40 / 8 = 5, and 6 x 6 gives 0.75, raised to 1.
    if (s.thickness <= 0.0f) {
      if (thickness) r.fail(*thickness, "thickness", "a ring needs a band wider than 0");
      s.thickness = std::max(1.0f, static_cast<float>(std::min(s.width, s.height)) / 8.0f);
    }
  } else if (thickness) {
    r.fail(*thickness, "thickness", "only a ring has a thickness");
  }
  return s;
}

// A sprite name used by a style, with the node it came from. The node belongs to the parsed
// document, so parse copies its line and column out before the document goes away.
struct PendingRef {
  std::string name;
  const toml::node* node;
};

// Overlays the table on the style passed in: s is a copy, and keys the table leaves out keep its
// values. Sprite names are only recorded in refs, since the sprite may be defined further on or in
// another file.
GuiStyle read_style(const Reader& r, const toml::table& t, GuiStyle s, std::vector<PendingRef>& refs) {
  for (const auto& [k, v] : t) {
    const std::string_view key = k.str();
    if (key == "font_size") {
      s.font_size = r.integer(v, key, 0, 512);
    } else if (key == "alignment") {
      LoadContext c = r.ctx(key);
      s.alignment = FieldCodec<TextAlign>::parse(v, c);
    } else if (key == "text") {
      s.normal_text = r.color(v, key);
    } else if (key == "content_offset") {
      s.content_offset = r.pair(v, key);
    } else if (key == "background" || key == "pressed_background") {
      const std::string name = r.string(v, key);
      SpriteRef& slot = key == "background" ? s.background : s.pressed_background;
      // An empty name clears the slot, taking away a background the incoming style had, and is not
      // recorded, so check does not go looking for it.
      slot = name.empty() ? SpriteRef{} : SpriteRef(name);
      if (!name.empty()) refs.push_back({name, &v});
    } else if (key == "background_color") {
      s.background_color = r.color(v, key);
    } else if (key == "hover_background_color") {
      s.hover_background_color = r.color(v, key);
    } else {
      fail_at(r.file, k.source(), r.path + ": unknown key " + in_quotes(key));
    }
  }
  return s;
}

// Starts from GuiSkin's defaults, so a skin that gives only a button keeps the default box and
// label.
GuiSkin read_skin(const Reader& r, const toml::table& t, std::vector<PendingRef>& refs) {
  GuiSkin skin;
  for (const auto& [k, v] : t) {
    const std::string_view key = k.str();
    if (key == "font_size") {
      skin.font_size = r.integer(v, key, 0, 512);
    } else if (key == "box" || key == "label" || key == "button") {
      // The longer path makes messages name the style too, as in "skin.menu.button.text".
      const Reader sub{r.file, r.path + "." + std::string(key)};
      GuiStyle& style = key == "box" ? skin.box : (key == "label" ? skin.label : skin.button);
      style = read_style(sub, sub.table(v, "a GUI style"), style, refs);
    } else {
      fail_at(r.file, k.source(), r.path + ": unknown key " + in_quotes(key) + " (a skin has box, label, button)");
    }
  }
  return skin;
}

}  // namespace

// Adds one file to what is already loaded and appends its sprite references to out_refs without
// resolving them; the caller must pass them to check afterwards.
void UiAssets::parse(std::string_view text, const std::string& file, std::vector<PendingSprite>& out_refs) {
  toml::table doc;
  try {
    doc = toml::parse(text, std::string_view{file});
  } catch (const toml::parse_error& e) {
    // Turns the TOML library's own exception into a ContentError, so a syntax error reaches the
    // caller in the same form as a bad value.
    fail_at(file, e.source(), std::string(e.description()));
  }
  // Read the whole file first, so a fault leaves nothing of it behind.
  std::vector<std::pair<SpriteDef, std::string>> sprites;
  std::vector<std::tuple<std::string, GuiSkin, std::string>> skins;
  std::vector<PendingRef> refs;
  for (const auto& [k, v] : doc) {
    const std::string_view section = k.str();
    if (section != "sprite" && section != "skin")
      fail_at(file, k.source(), "unknown section " + in_quotes(section) + " (a UI file holds [sprite.NAME] and [skin.NAME])");
    const toml::table* group = v.as_table();
    if (!group) fail_at(file, v.source(), std::string(section) + ": expected tables [" + std::string(section) + ".NAME]");
    for (const auto& [name_key, body] : *group) {
      const std::string name(name_key.str());
      const Reader r{file, std::string(section) + "." + name};
      // The section is part of the id, so a sprite and a skin may share a name.
      const std::string id = std::string(section) + " " + name;
      // Catches names taken by text loaded earlier. A table defined twice within one file is
      // already refused by the TOML parser, which matters because defined_at_ is not updated until
      // the whole file has been read.
      if (auto it = defined_at_.find(id); it != defined_at_.end())
        fail_at(file, name_key.source(), std::string(section) + " " + in_quotes(name) + " already defined at " + it->second);
      const toml::table& t = r.table(body, section == "sprite" ? "a sprite" : "a skin");
      if (section == "sprite") sprites.emplace_back(read_sprite(r, name, t), where(file, name_key.source()));
      else skins.emplace_back(name, read_skin(r, t, refs), where(file, name_key.source()));
    }
  }
  for (auto& [s, at] : sprites) {
    defined_at_["sprite " + s.name] = at;
    const std::string name = s.name;
    sprites_[name] = std::move(s);
  }
  for (auto& [name, skin, at] : skins) {
    defined_at_["skin " + name] = at;
    skins_[name] = std::move(skin);
  }
  for (const PendingRef& ref : refs) {
    const toml::source_region& src = ref.node->source();
    out_refs.push_back({ref.name, file, static_cast<int>(src.begin.line), static_cast<int>(src.begin.column)});
  }
  // The new entries cannot be found by sprite() or skin() until the id tables are rebuilt.
  reindex();
}

// Stops at the first unknown name and reports the place where it was used.
void UiAssets::check(const std::vector<PendingSprite>& refs) const {
  for (const PendingSprite& r : refs) {
    if (!sprites_.contains(r.name)) throw ContentError(r.file, r.line, r.column, "unknown sprite " + in_quotes(r.name));
  }
}

// References are checked straight away, so this text may use its own sprites and those loaded
// before it, but none that come later.
void UiAssets::load_text(std::string_view text, const std::string& file) {
  std::vector<PendingSprite> refs;
  parse(text, file, refs);
  check(refs);
}

void UiAssets::load_dir(const std::string& dir) {
  std::error_code ec;
  // The error_code overload keeps the filesystem library from throwing, so a path that cannot be
  // examined ends in the same ContentError as a missing folder.
  if (!fs::is_directory(dir, ec)) throw ContentError("UI content folder not found: " + dir);
  // Skins may use sprites from any file of the folder, so names are checked once all are read.
  std::vector<PendingSprite> refs;
  for (const ContentFile& f : read_content_files(dir)) parse(f.text, f.name, refs);
  check(refs);
}

// Builds flat tables from tag id to definition, so a lookup is an index instead of a string
// search. They hold pointers into sprites_ and skins_, so run this after any change to either map.
// Both start out filled with null, which is what an id naming nothing of that kind yields.
void UiAssets::reindex() {
  sprite_by_id_.assign(Tag::count() + 1, nullptr);
  skin_by_id_.assign(Tag::count() + 1, nullptr);
  for (const auto& [name, s] : sprites_) {
    const Tag t = Tag::of(name);
    // An id beyond the size taken at the start grows the table, so the write below stays in
    // bounds.
    if (t.id() >= sprite_by_id_.size()) sprite_by_id_.resize(t.id() + 1u, nullptr);
    sprite_by_id_[t.id()] = &s;
  }
  for (const auto& [name, s] : skins_) {
    const Tag t = Tag::of(name);
    if (t.id() >= skin_by_id_.size()) skin_by_id_.resize(t.id() + 1u, nullptr);
    skin_by_id_[t.id()] = &s;
  }
}

// Null for id 0, for a tag that names no sprite, and for an id past the table's end, as a tag made
// after the last reindex can have. The definition stays owned by this object.
const SpriteDef* UiAssets::sprite(SpriteRef ref) const {
  const size_t id = ref.key.id();
  return id != 0 && id < sprite_by_id_.size() ? sprite_by_id_[id] : nullptr;
}

const GuiSkin* UiAssets::skin(SkinRef ref) const {
  const size_t id = ref.key.id();
  return id != 0 && id < skin_by_id_.size() ? skin_by_id_[id] : nullptr;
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

// Passes on the names as they stand at the time of the call, so load the content first.
void UiAssets::declare_assets(TemplateLibrary& library) const {
  library.declare_assets(SpriteKind::kind, sprite_names());
  library.declare_assets(SkinKind::kind, skin_names());
}

}  // namespace engine
