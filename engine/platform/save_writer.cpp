/*
 * Passes saves from the submitting thread to one worker through a locked queue, and passes results
 * back through a second list. A job stays queued until its write has ended, so an empty queue
 * means nothing is waiting or under way. Callbacks run only in deliver(), which the destructor
 * also calls once the worker has joined.
 */
#include "engine/platform/save_writer.h"

#include "engine/platform/safe_file.h"

namespace engine {

SaveWriter::~SaveWriter() {
  flush();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  deliver();
}

void SaveWriter::submit(const std::filesystem::path& path, std::string bytes, Done done) {
  {
    std::lock_guard lock(mutex_);
    // A save of this file still waiting takes the newer bytes and answers for both saves.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
      if (it->path != path) continue;
      // The worker has already moved these bytes out, so newer ones need a fresh job behind it.
      if (it->taken) break;
      it->bytes = std::move(bytes);
      it->done.push_back(std::move(done));
      return;
    }
    Job job{path, std::move(bytes), {}, false};
    job.done.push_back(std::move(done));
    queue_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void SaveWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with nothing left
    Job& job = queue_.front();
    job.taken = true;
    const std::filesystem::path path = job.path;
    const std::string bytes = std::move(job.bytes);
    lock.unlock();
    std::string error = write_file_atomically(path, bytes);
    lock.lock();
    outcomes_.push_back({std::move(queue_.front().done), std::move(error)});
    queue_.pop_front();
    finished_.notify_all();
  }
}

void SaveWriter::flush() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return queue_.empty(); });
}

void SaveWriter::deliver() {
  std::vector<Outcome> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(outcomes_);
  }
  // The list was swapped out first so that callbacks run unlocked; one that calls submit() would
  // otherwise deadlock on mutex_.
  for (Outcome& o : ready) {
    for (Done& d : o.done) d(o.error);
  }
}

size_t SaveWriter::pending() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const Job& j : queue_) n += j.done.size();
  return n;
}

}  // namespace engine
