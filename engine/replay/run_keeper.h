#pragma once
// The run being played, kept for the player: a dialog's "Keep replay" button asks the program,
// through this service, to copy the recording so far under a name of its own in the data folder.
// A replay being played back has one too that keeps nothing, so its dialogs are laid out and
// worked exactly as the recording's were.

#include <string>

namespace engine {

class RunKeeper {
 public:
  virtual ~RunKeeper() = default;
  // The kept file's name, or "" when nothing was kept.
  virtual std::string keep_run() = 0;
};

}  // namespace engine
