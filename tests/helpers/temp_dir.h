#pragma once

#include <string>

namespace testing_support {

// A fresh, empty folder under the system's temporary directory, removed with everything in it by
// the destructor. Throws when the folder cannot be made, which fails the test that wanted it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing_support
