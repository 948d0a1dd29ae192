#pragma once
// Writes the player's files off the frame. A save is two fsyncs (the file, then its folder), from a
// couple of milliseconds to over a hundred on a busy disk; the frame that saves at a boss's death
// hands the bytes to this writer and goes on drawing.
//
// Each save is still written as it was on the frame: a temporary file, an fsync, a rename, an fsync
// of the folder, so a crash leaves the old file or the new one. Saves of one file reach the disk in
// the order they were made; one still waiting when a newer save of the same file comes is dropped
// for it, since only the newest contents matter and the file never goes back in time. flush()
// waits for all of them; the program calls it before it exits.
//
// The writer's thread never logs: how each save went is handed back on the thread that calls
// deliver() (the frame loop), in the order the saves were made.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class SaveWriter {
 public:
  // Told "" when the save reached the disk, or the error write_file_atomically gave.
  using Done = std::function<void(const std::string& error)>;

  SaveWriter() = default;
  ~SaveWriter();  // finishes every save queued, then delivers what is left
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  void submit(const std::filesystem::path& path, std::string bytes, Done done);
  // Returns once every save submitted so far is on disk (or failed).
  void flush();
  // Runs the Done of every finished save on this thread.
  void deliver();
  // Saves submitted and not yet written; for tests and the debug overlay.
  size_t pending() const;

 private:
  struct Job {
    std::filesystem::path path;
    std::string bytes;
    std::vector<Done> done;  // one per save it stands for
    bool taken = false;      // being written now: a newer save queues behind it
  };
  struct Outcome {
    std::vector<Done> done;
    std::string error;
  };
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the thread: work or stop
  std::condition_variable finished_;  // flush(): a job is done
  std::deque<Job> queue_;
  std::vector<Outcome> outcomes_;
  bool stopping_ = false;
  std::thread thread_;  // started with the first save
};

}  // namespace engine
