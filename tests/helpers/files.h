#pragma once
// Small file and log helpers the platform tests share.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace testing_support {

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();  // not istreambuf_iterator: GCC 12 warns falsely on it
  return bytes.str();
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every captured line, one per line, for messages in failed expectations.
inline std::string all_lines(const engine::LogCapture& capture) {
  std::string out;
  for (const std::string& line : capture.lines()) out += line + "\n";
  return out;
}

}  // namespace testing_support
