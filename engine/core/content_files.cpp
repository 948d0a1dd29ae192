#include "engine/core/content_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/content_error.h"

namespace engine {

namespace fs = std::filesystem;

std::vector<ContentFile> read_content_files(const fs::path& folder) {
  fs::path root = fs::absolute(folder).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return {};
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".toml") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  const fs::path base = root.parent_path().parent_path();
  std::vector<ContentFile> files;
  files.reserve(paths.size());
  for (const fs::path& p : paths) {
    ContentFile f{p.lexically_relative(base).generic_string(), {}};
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) throw ContentError(f.name + ": cannot read the file");
    f.text = text.str();
    files.push_back(std::move(f));
  }
  return files;
}

}  // namespace engine
