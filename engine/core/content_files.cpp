#include "engine/core/content_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/content_error.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path normal_root(const fs::path& folder) {
  fs::path root = fs::absolute(folder).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  return root;
}

ContentFile read_one(const fs::path& p, const fs::path& base) {
  ContentFile f{p.lexically_relative(base).generic_string(), {}};
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) throw ContentError(f.name + ": cannot read the file");
  f.text = text.str();
  return f;
}

// Every *.toml below `folder`, sorted, named relative to `base`.
void read_tree(const fs::path& folder, const fs::path& base, std::vector<ContentFile>& out) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".toml") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  out.reserve(out.size() + paths.size());
  for (const fs::path& p : paths) out.push_back(read_one(p, base));
}

const char* folder_of(ContentKind kind) {
  switch (kind) {
    case ContentKind::templates: return "templates";
    case ContentKind::scenes: return "scenes";
    case ContentKind::models: return "models";
    case ContentKind::sounds: return "sounds";
    case ContentKind::ui: return "ui";
    case ContentKind::colours: return nullptr;
  }
  return nullptr;
}

// The file a zone folder holds of this kind beside its kind folders.
const char* zone_file_of(ContentKind kind) {
  switch (kind) {
    case ContentKind::templates: return "timeline.toml";
    case ContentKind::colours: return "colours.toml";
    default: return nullptr;
  }
}

}  // namespace

std::vector<ContentFile> read_content_files(const fs::path& folder) {
  const fs::path root = normal_root(folder);
  std::vector<ContentFile> files;
  read_tree(root, root.parent_path().parent_path(), files);
  return files;
}

std::vector<fs::path> zone_folders(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path zones = normal_root(root) / "zones";
  if (!fs::is_directory(zones, ec)) return out;
  for (const auto& entry : fs::directory_iterator(zones)) {
    if (entry.is_directory()) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<ContentFile> read_content_kind(const fs::path& root_in, ContentKind kind) {
  const fs::path root = normal_root(root_in);
  const fs::path base = root.parent_path();
  std::vector<ContentFile> files;
  const char* folder = folder_of(kind);
  const char* own = zone_file_of(kind);
  if (folder) read_tree(root / folder, base, files);
  for (const fs::path& zone : zone_folders(root)) {
    std::error_code ec;
    if (own && fs::is_regular_file(zone / own, ec)) files.push_back(read_one(zone / own, base));
    if (folder) read_tree(zone / folder, base, files);
  }
  return files;
}

}  // namespace engine
