// The one place the TOML reader's own code is compiled (every other file sees only its declarations).
// Its checks of its own internal state are left out, as in the system's build of the reader: a
// malformed file comes back as a parse error with its line and column, never as an abort.
#define TOML_ASSERT(expr) static_assert(true)
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
