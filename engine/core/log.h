#pragma once
// The debug log. Every line is the game time in seconds with three decimals, a space and the
// message ("32.000 Level1_2 Started"). Lines go to any number of sinks; tests attach a capture.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { info, warning, error };

struct LogEntry {
  double time = 0.0;
  LogLevel level = LogLevel::info;
  std::string message;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&, std::string_view line)>;
  using Clock = std::function<double()>;

  // Lines are stamped with whatever this returns (the engine hands in its game clock).
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  void info(std::string_view message) { write(LogLevel::info, message); }
  void warning(std::string_view message) { write(LogLevel::warning, message); }
  void error(std::string_view message) { write(LogLevel::error, message); }
  void write(LogLevel level, std::string_view message);

  // Returns an id for remove_sink.
  int add_sink(Sink sink);
  void remove_sink(int id);
  void clear_sinks();

  // Convenience sinks. A FILE* sink does not own the file.
  int add_stream(std::FILE* stream, LogLevel min_level = LogLevel::info);

  // Formats one line exactly as sinks receive it (without the newline).
  static std::string format(const LogEntry& entry);

 private:
  struct SinkSlot {
    int id;
    Sink sink;
  };
  Clock clock_;
  std::vector<SinkSlot> sinks_;
  int next_id_ = 1;
};

// Keeps every entry written while it lives; the smoke tests and most engine tests use it.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  std::vector<std::string> lines() const;   // formatted lines
  bool contains(std::string_view message) const;
  int count_at_least(LogLevel level) const;  // entries at or above the level
  void clear() { entries_.clear(); }

 private:
  Log& log_;
  int id_;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
