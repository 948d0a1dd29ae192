#pragma once
// How a run went, frame by frame, for --stats: the frame rate over the run and at its busiest
// second, the slowest frame, the time a frame spent working (drawing and presenting included)
// apart from the time the loop waited to keep its pace, and how long the first picture took.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// Seconds since the kernel started this process (from /proc/self/stat, so it counts the loader and
// static set-up too; 10 ms steps). Negative when that cannot be read.
double seconds_since_process_start();
// Processor seconds this process has used, all threads together.
double process_cpu_seconds();

class FrameStats {
 public:
  // One frame: when it began, in wall seconds from the start of the loop, how long it worked, and
  // how long it lasted in all until the next frame began (work, plus any wait for the pace).
  void add(double start, double work, double whole);
  // Of the last frame's work, the time spent presenting it (waiting on the driver or the display).
  void set_last_present(double seconds) { presents_.back() = seconds; }
  // The moment the first frame was on screen, in seconds since the process started.
  void set_first_frame(double seconds) { first_frame_ = seconds; }
  void set_renderer(std::string name) { renderer_ = std::move(name); }
  // A step of start-up and its length, in the order they ran ("content", "window", ...), so a slow
  // first frame can be traced to its part.
  void add_start_up(std::string step, double seconds) { start_up_.push_back({std::move(step), seconds}); }
  // What paces the loop: "vsync", "60 fps cap", "none".
  void set_pacing(std::string how) { pacing_ = std::move(how); }
  // How finely the world was drawn ("auto, 0.75 at the end after 2 changes", "0.8, fixed").
  void set_render_scale(std::string how) { render_scale_ = std::move(how); }
  // The processor time the process (all its threads: the renderer's too) spent over the frames, in
  // seconds: on a machine shared with other work, a steadier figure of what a frame costs than the
  // wall clock.
  void set_cpu_seconds(double seconds) { cpu_seconds_ = seconds; }

  int64_t frames() const { return static_cast<int64_t>(wholes_.size()); }
  double wall_seconds() const;
  double mean_fps() const;
  // The frame count of the whole second (from the loop's start) with the fewest frames; the mean
  // rate when the run was shorter than a second.
  // The fewest frames in one whole second of the run; from `from_second` on, so the first second
  // (start-up: the scene, the sound device) can be left apart from the play.
  double slowest_second_fps(size_t from_second = 0) const;
  double slowest_frame_ms() const;
  // The longest frame after the first among those that began in the loop's first `seconds`: the
  // hitches of start-up (the first frame itself carries the loading and is reported apart).
  double slowest_early_frame_ms(double seconds = 5.0) const;
  double mean_work_ms() const;
  double work_percentile_ms(double p) const;  // p in 0..1

  // The report, a few "name value" lines.
  void write(std::ostream& out) const;

 private:
  std::vector<double> starts_, works_, wholes_, presents_;
  double first_frame_ = -1;
  std::string renderer_;
  std::string pacing_ = "none";
  std::string render_scale_;
  double cpu_seconds_ = -1;
  struct Step {
    std::string name;
    double seconds;
  };
  std::vector<Step> start_up_;
};

}  // namespace app
