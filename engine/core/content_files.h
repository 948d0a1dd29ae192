#pragma once
// Reading the content folder: every *.toml of one kind, in path order, each named the way errors
// name content files ("content/models/ships.toml": relative to the content folder's parent).
//
// The shared folders come first (content/templates, content/models, ...), then each zone's own
// folder under content/zones/, in name order ("1-desert", "2-forest", ...), with the same kind
// folders inside it. A zone folder also holds two files of its own beside them: `timeline.toml`,
// read with the templates, and `colours.toml`, the colour set it gives the shared models.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct ContentFile {
  std::string name;  // as errors name it
  std::string text;
};

enum class ContentKind { templates, scenes, models, sounds, ui, colours };

// `folder` is a subfolder of the content folder (content/models). Throws ContentError naming a file
// that cannot be read. A folder that does not exist gives no files; callers decide whether that is
// a fault.
std::vector<ContentFile> read_content_files(const std::filesystem::path& folder);

// Every file of one kind under the content folder `root`, shared folders first, then the zones'.
std::vector<ContentFile> read_content_kind(const std::filesystem::path& root, ContentKind kind);

// The zone folders under `root`/zones, in name order.
std::vector<std::filesystem::path> zone_folders(const std::filesystem::path& root);

// One content file, named `name` in errors. Only a regular file is read (a link to one is followed):
// a FIFO, a device, a link to nothing or a loop of links is a ContentError saying which. An empty
// file reads as empty text.
ContentFile read_content_file(const std::filesystem::path& path, const std::string& name);

// What sits at a path, by its stat mode, as messages name it: "a folder", "a FIFO", "a device".
std::string file_kind(unsigned mode);

}  // namespace engine
