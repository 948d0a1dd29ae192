// The one place the TOML reader's own code is compiled (every other file sees only its declarations).
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
