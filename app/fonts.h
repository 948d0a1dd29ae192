#pragma once
// The UI's two fonts, regular and bold, found the way the desktop finds them: fontconfig is asked
// for DejaVu Sans (the face the HUD and the dialogs are laid out for) and gives it or its nearest
// scalable sans-serif; without an answer, Debian's fonts-dejavu-core files stand in.

#include <string>

namespace app {

struct FontFiles {
  std::string regular;  // "" when none was found
  std::string bold;     // the regular face when there is no bold one
  // When no font was found at all, the one line that says so and what to install; else "".
  std::string missing;
};

struct FontSearch {
  // A fontconfig configuration file to use instead of the system's ("" the system's): tests point
  // it at a folder with no fonts.
  std::string fontconfig_file;
  std::string fallback_regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string fallback_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

FontFiles find_fonts(const FontSearch& search = {});

}  // namespace app
