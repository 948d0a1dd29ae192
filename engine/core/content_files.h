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

// One content file, named `name` in errors. Only a regular file is read (a link to one is followed):
// a FIFO, a device, a link to nothing or a loop of links is a ContentError saying which. An empty
// file reads as empty text.
ContentFile read_content_file(const std::filesystem::path& path, const std::string& name);

// What sits at a path, by its stat mode, as messages name it: "a folder", "a FIFO", "a device".
std::string file_kind(unsigned mode);

}  // namespace engine
