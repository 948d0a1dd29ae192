/*
 * Builds the manual page as one roff string: a title line with the program's version, a fixed
 * head, one entry for each visible option of the CLI11 parser, and a fixed tail. Text taken from
 * the parser goes through roff to be escaped, while the head and tail are roff already and are
 * written as they stand.
 */
#include "app/manual.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace app {

namespace {
// Text for roff: backslashes and hyphens escaped (a plain '-' may print as a hyphen, not the minus an
// option needs), and a line that would start with a control character made plain.
std::string roff(const std::string& text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    // The zero-width \& keeps a leading dot or quote from being read as a request, so ".5" becomes
    // "\&.5".
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') out += "\\\\";
    else if (c == '-') out += "\\-";
    else out += c;
    // A newline inside the text arms the check again for the line after it.
    line_start = c == '\n';
  }
  return out;
}

// Joins the options' names in bold, separated by commas, in the set's own order, which goes by
// pointer and not by name. Gives "" when there is nothing to show, which the caller uses to leave
// the whole remark out.
std::string names(const std::set<CLI::Option*>& options) {
  std::string out;
  for (const CLI::Option* o : options) {
    // An empty group is how CLI11 marks a hidden option, so one is not mentioned here either.
    if (o->get_group().empty()) continue;
    if (!out.empty()) out += ", ";
    out += "\\fB" + roff(o->get_name()) + "\\fR";
  }
  return out;
}

// This text bypasses roff(), so hyphens and backslashes added here have to be escaped by hand. It
// ends with the OPTIONS heading because the generated entries follow directly.
constexpr const char* kHead = R"(.SH NAME
zonefall \- a horizontally scrolling shoot\-'em\-up in seven zones
.SH SYNOPSIS
.B zonefall
[\fIOPTIONS\fR]
.br
.B zonefall \-\-headless
[\fIOPTIONS\fR]
.SH DESCRIPTION
Zonefall is a horizontally scrolling shoot\-'em\-up. The player flies a small craft through seven
zones of timed enemy waves, with gun emplacements riding the scrolling ground and a boss at the end
of each. Destroyed enemies score points and drop capsules that move the highlight of a six\-slot
power\-up bar; spending the highlighted slot gives speed, missiles, a double shot, a laser, one more
trailing option craft or a shield. Five lives a zone, with a continue offer after each loss.
.PP
A plain start opens the main menu: pick an open zone, the double\-shot and laser variants, music and
automatic fire, and press START.
.PP
With \fB\-\-headless\fR the game runs without a window or sound, at a fixed frame step and as fast as
the processor allows, for tests, benchmarks and replays; it plays the same game.
.SH CONTROLS
Fly with the arrow keys, WASD, a game controller's left stick, or the on\-screen joystick (press and
drag in the left half of the window). Fire with Space, left Ctrl or the controller's A; spend the
power\-up bar with X, Shift, left Alt or the controller's X; pause with Escape or the controller's
Start. F11 or Alt+Enter toggles fullscreen; F12 saves a screenshot into the data folder. Keys are
bound in the settings file's \fB[bindings]\fR table.
.SH OPTIONS
)";

// Also written unescaped. Its first request has to begin a line, which the newline closing each
// option's entry ensures.
constexpr const char* kTail = R"(.SH EXIT STATUS
.TP
.B 0
The run ended as asked: the player quit, or \fB\-\-seconds\fR, \fB\-\-frames\fR or a screenshot
was reached.
.TP
.B 1
No window could be opened, the screenshot could not be taken or saved, or the frame report could
not be written.
.TP
.B 2
A wrong or missing value on the command line, a log file that cannot be written, or broken content
(the message names the file, line and column).
.SH FILES
.TP
.I $XDG_DATA_HOME/zonefall
(by default \fI~/.local/share/zonefall\fR) progress and scores, and F12 screenshots.
.TP
.I $XDG_CONFIG_HOME/zonefall/settings.toml
(by default \fI~/.config/zonefall/settings.toml\fR) window, volumes, key and controller bindings,
and the advertising provider.
.TP
.I ../share/zonefall/content
from the program's folder: the game's content (models, sounds, music, scenes, zone timelines).
.PP
A damaged file is set aside, named in a message, and replaced by defaults.
.SH ENVIRONMENT
.TP
.B ZONEFALL_CONTENT
A content folder to use when \fB\-\-content\fR is not given.
.TP
.BR XDG_DATA_HOME ", " XDG_CONFIG_HOME
Where the player's files live, as above.
.SH AUTHORS
The Zonefall authors. The program is under the MIT licence; its content under CC BY 4.0.
)";
}  // namespace

std::string manual_page(const CLI::App& cli) {
  std::ostringstream out;
  out << ".TH ZONEFALL 6 \"\" \"zonefall " << ZONEFALL_VERSION << "\" \"Games\"\n" << kHead;
  for (const CLI::Option* o : cli.get_options()) {
    if (o->get_group().empty()) continue;  // hidden
    // Short names come before long ones, as in "-h, --help"; roff() then escapes the hyphens.
    std::string shown;
    for (const std::string& n : o->get_snames()) shown += (shown.empty() ? "-" : ", -") + n;
    for (const std::string& n : o->get_lnames()) shown += (shown.empty() ? "--" : ", --") + n;
    out << ".TP\n\\fB" << roff(shown) << "\\fR";
    // A flag takes no items, so only options with a value show a type after their name.
    if (o->get_items_expected_max() > 0) {
      out << " \\fI" << roff(o->get_type_name()) << "\\fR";
      if (o->get_items_expected_max() > 1) out << " ...";
    }
    out << "\n" << roff(o->get_description());
    // CLI11 records an exclusion on both options, so each one's entry names the other even though
    // the table states it once.
    const std::string needs = names(o->get_needs()), excludes = names(o->get_excludes());
    if (!needs.empty()) out << "\n(needs " << needs << ")";
    if (!excludes.empty()) out << "\n(not with " << excludes << ")";
    out << "\n";
  }
  out << kTail;
  return out.str();
}

}  // namespace app
