#pragma once
// The run's state boiled down to a few 64-bit hashes, one per named part: the engine contributes
// its objects (name, tag, whether active, where and how turned) and both random streams; the game
// adds what only it knows (score, lives, hit points). A replay keeps the parts every game second,
// so a replay that strays from its recording says when and in which part.
//
// Numbers are hashed by their bits: the same binary on the same inputs gives the same bits, and a
// build that computes one position differently in its last bit has changed the run.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// FNV-1a, 64 bits: cheap, and good enough to tell two states apart.
class StateHasher {
 public:
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      h_ ^= p[i];
      h_ *= 0x100000001b3ull;
    }
  }
  void add(uint64_t v) { bytes(&v, sizeof v); }
  void add(int64_t v) { bytes(&v, sizeof v); }
  void add(int v) { add(static_cast<int64_t>(v)); }
  void add(bool v) { add(static_cast<uint64_t>(v ? 1 : 0)); }
  void add(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes(&bits, sizeof bits);
  }
  void add(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes(&bits, sizeof bits);
  }
  void add(std::string_view s) {
    add(static_cast<uint64_t>(s.size()));
    bytes(s.data(), s.size());
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

class StateDigest {
 public:
  using Part = std::function<void(const Engine&, StateHasher&)>;

  // A part of the state under its name ("objects", "score and lives"); a second part of the same
  // name replaces the first.
  void add_part(std::string name, Part part);
  const std::vector<std::string>& names() const { return names_; }
  // One hash per part, in the order of names().
  std::vector<uint64_t> compute(const Engine& engine) const;

 private:
  std::vector<std::string> names_;
  std::vector<Part> parts_;
};

}  // namespace engine
