#include "helpers/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace testing_support {
namespace fs = std::filesystem;

// mkdtemp picks a name no other process holds, so tests running side by side never share a folder.
TempDir::TempDir() {
  std::string name = (fs::temp_directory_path() / "zonefall-test-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + name);
  }
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace testing_support
