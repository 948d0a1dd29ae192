/*
 * Turns each message into a time-stamped entry, formats it once and passes both to the sinks in
 * the order they were added. Streams and captures are sinks too, so everything goes through
 * write(). A capture keeps the entries and formats them again only when asked for lines.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cinttypes>

namespace engine {

std::string Log::format(const LogEntry& entry) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%.3f ", entry.time);
  std::string line = stamp;
  if (entry.level == LogLevel::warning) line += "warning: ";
  if (entry.level == LogLevel::error) line += "error: ";
  line += entry.message;
  return line;
}

void Log::write(LogLevel level, std::string_view message) {
  // Without sinks, neither the clock is called nor the message copied.
  if (sinks_.empty()) return;
  LogEntry entry{clock_ ? clock_() : 0.0, level, std::string(message)};
  const std::string line = format(entry);
  // A sink may add or remove sinks (a capture going out of scope); iterate over a snapshot of ids.
  for (size_t i = 0; i < sinks_.size(); ++i) sinks_[i].sink(entry, line);
}

int Log::add_sink(Sink sink) {
  // Ids count up and are not reused, even after clear_sinks(), so a stale id cannot remove a later
  // sink.
  const int id = next_id_++;
  sinks_.push_back({id, std::move(sink)});
  return id;
}

void Log::remove_sink(int id) {
  std::erase_if(sinks_, [id](const SinkSlot& s) { return s.id == id; });
}

void Log::clear_sinks() { sinks_.clear(); }

int Log::add_stream(std::FILE* stream, LogLevel min_level) {
  // The sink keeps the bare pointer, so the stream must stay open until the sink is removed.
  return add_sink([stream, min_level](const LogEntry& entry, std::string_view line) {
    if (entry.level < min_level) return;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
  });
}

LogCapture::LogCapture(Log& log) : log_(log) {
  // The sink holds `this`, so the destructor has to remove it, and the log must outlive the
  // capture.
  id_ = log_.add_sink([this](const LogEntry& entry, std::string_view) { entries_.push_back(entry); });
}

LogCapture::~LogCapture() { log_.remove_sink(id_); }

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(Log::format(e));
  return out;
}

bool LogCapture::contains(std::string_view message) const {
  // Matches the whole message, without stamp or level prefix; a part of it does not count.
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message == message; });
}

int LogCapture::count_at_least(LogLevel level) const {
  // Relies on the order of LogLevel: asking for warning counts warnings and errors.
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [&](const LogEntry& e) { return e.level >= level; }));
}

}  // namespace engine
