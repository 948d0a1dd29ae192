#pragma once
// Work that may take its time, such as the sound bank's synthesis. A thread doing it gives way to
// the frame loop and to the GL driver's own threads, which on a machine with few cores share them
// with it: under a software rasteriser a frame's present waits on those.

namespace engine {

// Lowers the calling thread's scheduling priority (on Linux, a nice value of 10 for this thread
// alone). Does nothing where that cannot be done. Threads started from it inherit the lower
// priority: a thread that starts one that must keep time (an audio device's) should not call it.
void give_way_to_frames();

}  // namespace engine
