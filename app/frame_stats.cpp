/*
 * Reads the process's clocks from Linux, collects the timing of each frame and turns it into the
 * --stats report. FrameStats::add appends one entry to each of four parallel vectors, so one index
 * means the same frame in all of them. set_last_present overwrites the newest frame's entry and so
 * has to follow that frame's add. The figures are worked out from the vectors when asked for, and
 * write prints them with the labels and totals the setters stored.
 */
#include "app/frame_stats.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace app {

// Takes the kernel's start time for the process away from the time since boot. With 100 ticks a
// second, a start at tick 50000 is 500 s after boot; a boot clock of 500.25 s then gives 0.25.
double seconds_since_process_start() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name (field 2) is in parentheses and may hold spaces: count fields after it.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  unsigned long long start_ticks = 0;
  // The text after the parenthesis begins with field 3, hence the first count; field 22 is the
  // start time in clock ticks since boot.
  for (int n = 3; fields >> field; ++n) {
    if (n == 22) {
      start_ticks = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  // The boot-time clock counts time spent suspended, as the start ticks do; the monotonic clock
  // would come out short after a sleep.
  timespec now{};
  if (start_ticks == 0 || ticks_per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const double since_boot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  return since_boot - static_cast<double>(start_ticks) / static_cast<double>(ticks_per_second);
}

double process_cpu_seconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void FrameStats::add(double start, double work, double whole) {
  starts_.push_back(start);
  works_.push_back(work);
  // A frame cannot last less than it worked, so a smaller `whole` is raised to `work`.
  wholes_.push_back(std::max(whole, work));
  // Holds the place for set_last_present; a frame that never gets a figure counts as 0 in the
  // report's sum.
  presents_.push_back(0);
}

double FrameStats::wall_seconds() const {
  if (starts_.empty()) return 0;
  // Runs from the first frame's start to the last frame's end, so time before the loop's first
  // frame is left out.
  return starts_.back() + wholes_.back() - starts_.front();
}

double FrameStats::mean_fps() const {
  const double wall = wall_seconds();
  return wall > 0 ? static_cast<double>(frames()) / wall : 0;
}

double FrameStats::slowest_second_fps(size_t from_second) const {
  const double wall = wall_seconds();
  const auto whole_seconds = static_cast<size_t>(std::floor(wall));
  // Only full seconds are compared: a run of 10.4 s has ten, and its last 0.4 s is left out. When
  // `from_second` leaves none, the whole run is used instead, and a run under a second gives the
  // mean. The call to itself goes one level deep at most.
  if (whole_seconds <= from_second) return from_second == 0 ? mean_fps() : slowest_second_fps(0);
  // A frame belongs to the second in which it ended, when its picture was up.
  std::vector<int> per_second(whole_seconds, 0);
  for (size_t i = 0; i < starts_.size(); ++i) {
    const double end = starts_[i] + wholes_[i] - starts_.front();
    const auto second = static_cast<size_t>(std::floor(end));
    if (second < whole_seconds) ++per_second[second];
  }
  // The check above keeps `from_second` below the vector's size, so the range searched is never
  // empty.
  return *std::min_element(per_second.begin() + static_cast<std::ptrdiff_t>(from_second), per_second.end());
}

double FrameStats::slowest_frame_ms() const {
  return wholes_.empty() ? 0 : *std::max_element(wholes_.begin(), wholes_.end()) * 1000.0;
}

double FrameStats::slowest_early_frame_ms(double seconds) const {
  double slowest = 0;
  // Stops at the first frame past the limit, which relies on frames being added in order of their
  // start.
  for (size_t i = 1; i < starts_.size() && starts_[i] - starts_.front() < seconds; ++i)
    slowest = std::max(slowest, wholes_[i]);
  return slowest * 1000.0;
}

double FrameStats::mean_work_ms() const {
  if (works_.empty()) return 0;
  double sum = 0;
  for (double w : works_) sum += w;
  return sum / static_cast<double>(works_.size()) * 1000.0;
}

double FrameStats::work_percentile_ms(double p) const {
  if (works_.empty()) return 0;
  std::vector<double> sorted = works_;
  std::sort(sorted.begin(), sorted.end());
  // The rank is rounded up to a real sample, with no interpolation: for 10 frames and p 0.99 it is
  // 8.91, so index 9, the slowest frame, is given.
  const double rank = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  return sorted[static_cast<size_t>(std::ceil(rank))] * 1000.0;
}

namespace {
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}
}  // namespace

void FrameStats::write(std::ostream& out) const {
  out << "frames " << frames() << "\n";
  out << "wall seconds " << fixed(wall_seconds(), 3) << "\n";
  out << "mean fps " << fixed(mean_fps(), 1) << "\n";
  out << "slowest second fps " << fixed(slowest_second_fps(), 0) << " (" << fixed(slowest_second_fps(1), 0)
      << " after the first second)\n";
  out << "slowest frame ms " << fixed(slowest_frame_ms(), 2) << "\n";
  out << "slowest frame after the first in the first 5 s ms " << fixed(slowest_early_frame_ms(), 2) << "\n";
  // Working time alone says what the machine could do with no pace to keep.
  const double work = mean_work_ms();
  out << "work per frame ms mean " << fixed(work, 2) << ", 99th percentile " << fixed(work_percentile_ms(0.99), 2)
      << ", max " << fixed(work_percentile_ms(1.0), 2) << " (" << fixed(work > 0 ? 1000.0 / work : 0.0, 0)
      << " fps unpaced)\n";
  double present = 0;
  for (double p : presents_) present += p;
  // Without any present times the line is left out rather than printed as a cost of zero.
  if (present > 0) {
    // Drawing and game logic without the present, which may wait for the display.
    const double mean_present = present / static_cast<double>(presents_.size()) * 1000.0;
    out << "present per frame ms mean " << fixed(mean_present, 2) << ", work without it ms mean "
        << fixed(work - mean_present, 2) << "\n";
  }
  // A negative figure means it was not set or the clock could not be read.
  if (cpu_seconds_ >= 0 && frames() > 0)
    out << "cpu per frame ms mean " << fixed(cpu_seconds_ / static_cast<double>(frames()) * 1000.0, 2)
        << " (all the process's threads)\n";
  out << "pacing " << pacing_ << "\n";
  if (!render_scale_.empty()) out << "render scale " << render_scale_ << "\n";
  out << "renderer " << (renderer_.empty() ? std::string("none") : renderer_) << "\n";
  if (first_frame_ >= 0) out << "first frame ms " << fixed(first_frame_ * 1000.0, 0) << " after process start\n";
  else out << "first frame ms unknown\n";
  if (!start_up_.empty()) {
    out << "start-up ms";
    for (size_t i = 0; i < start_up_.size(); ++i)
      out << (i ? ", " : " ") << start_up_[i].name << " " << fixed(start_up_[i].seconds * 1000.0, 0);
    out << "\n";
  }
}

}  // namespace app
