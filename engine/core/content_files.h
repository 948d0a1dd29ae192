#pragma once
// Reading a content folder: every *.toml below it, in path order, each named the way errors name
// content files ("content/models/ships.toml": relative to the content folder's parent).

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct ContentFile {
  std::string name;  // as errors name it
  std::string text;
};

// `folder` is a subfolder of the content folder (content/models). Throws ContentError naming a file
// that cannot be read. A folder that does not exist gives no files; callers decide whether that is
// a fault.
std::vector<ContentFile> read_content_files(const std::filesystem::path& folder);

}  // namespace engine
