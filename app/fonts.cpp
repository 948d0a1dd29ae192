/*
 * Asks fontconfig for a regular and a bold outline face and returns the paths of their files.
 * find_fonts loads a configuration of its own, runs one match per weight against it, and then
 * fills whatever is still empty, first from the search's fallback files and then from the other
 * weight. Only when both stay empty does it set the message that UI text is off.
 */
#include "app/fonts.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <memory>

namespace app {

namespace {
constexpr const char* kFamily = "DejaVu Sans";

bool readable(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The file of the best scalable match for the family at this weight, or "".
std::string match(FcConfig* config, int weight) {
  Pattern want(FcPatternCreate());
  if (!want) return {};
  FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(want.get(), FC_WEIGHT, weight);
  FcPatternAddInteger(want.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(want.get(), FC_SCALABLE, FcTrue);
  // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
  // rules first and then the defaults for what they left unset.
  if (!FcConfigSubstitute(config, want.get(), FcMatchPattern)) return {};
  FcDefaultSubstitute(want.get());
  FcResult result = FcResultNoMatch;
  Pattern got(FcFontMatch(config, want.get(), &result));
  if (!got || result != FcResultMatch) return {};
  // A bitmap face (fontconfig's last resort) would not scale to the HUD's sizes: SDL_ttf wants an
  // outline font.
  FcBool scalable = FcFalse;
  if (FcPatternGetBool(got.get(), FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return {};
  FcChar8* file = nullptr;
  // The string belongs to the matched pattern, so it is copied into a std::string before `got` is
  // destroyed.
  if (FcPatternGetString(got.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  std::string path(reinterpret_cast<const char*>(file));
  // A face whose file cannot be read counts as no match, which gives the fallback file its turn.
  return readable(path) ? path : std::string();
}
}  // namespace

FontFiles find_fonts(const FontSearch& search) {
  FontFiles out;
  std::unique_ptr<FcConfig, ConfigDeleter> own;
  FcConfig* config = nullptr;
  if (search.fontconfig_file.empty()) {
    own.reset(FcInitLoadConfigAndFonts());
  } else {
    own.reset(FcConfigCreate());
    // A configuration that fails to parse or build is dropped, so no match is tried and the
    // fallback files decide.
    if (own && (!FcConfigParseAndLoad(own.get(), reinterpret_cast<const FcChar8*>(search.fontconfig_file.c_str()),
                                      FcTrue) ||
                !FcConfigBuildFonts(own.get())))
      own.reset();
  }
  config = own.get();
  if (config) {
    out.regular = match(config, FC_WEIGHT_REGULAR);
    out.bold = match(config, FC_WEIGHT_BOLD);
  }
  if (out.regular.empty() && readable(search.fallback_regular)) out.regular = search.fallback_regular;
  if (out.bold.empty() && readable(search.fallback_bold)) out.bold = search.fallback_bold;
  // Captions in the regular face beat no captions at all, and the other way round.
  if (out.bold.empty()) out.bold = out.regular;
  if (out.regular.empty()) out.regular = out.bold;
  // The two lines above leave both paths set or both empty, so testing one is enough.
  if (out.regular.empty()) {
    out.missing = std::string("UI text is off: no font found (fontconfig has no scalable sans-serif font, and ") +
                  search.fallback_regular + " is missing; install fonts-dejavu-core)";
  }
  return out;
}

}  // namespace app
