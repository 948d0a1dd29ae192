// The UI's fonts as the program finds them: through fontconfig, else Debian's DejaVu files, else
// none with one line that says what to install.

#include "app/fonts.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "helpers/temp_dir.h"

namespace {

// Checks which font files app::find_fonts picks and what it reports when there are none. The tests
// steer it through FontSearch: a private fontconfig file hides the system's fonts, and paths that
// do not exist take away the fallback files. SDL_ttf is started once for the suite, because
// opening a font needs it.
class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() { TTF_Quit(); }

  // A fontconfig set-up that knows one folder of fonts, empty unless a test puts some there.
  app::FontSearch no_system_fonts() {
    const std::string conf = dir.path() + "/fonts.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before find_fonts can read it. The cache folder also lies in the test's own directory.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                        << "  <dir>" << dir.path() << "/fonts</dir>\n  <cachedir>" << dir.path() << "/cache</cachedir>\n"
                        << "</fontconfig>\n";
    app::FontSearch s;
    s.fontconfig_file = conf;
    return s;
  }
  static bool opens(const std::string& path) {
    TTF_Font* f = TTF_OpenFont(path.c_str(), 20);
    if (f) TTF_CloseFont(f);
    return f != nullptr;
  }

  testing_support::TempDir dir;
};

TEST_F(Fonts, FontconfigGivesARegularAndABoldFaceThatOpen) {
  app::FontSearch search;
  search.fallback_regular = search.fallback_bold = "/nonexistent/NoSuchFont.ttf";  // fontconfig's answer alone
  const app::FontFiles f = app::find_fonts(search);
  EXPECT_TRUE(f.missing.empty()) << f.missing;
  EXPECT_TRUE(opens(f.regular)) << f.regular;
  EXPECT_TRUE(opens(f.bold)) << f.bold;
  EXPECT_NE(f.regular, f.bold) << "the bold captions need their own face";
}

TEST_F(Fonts, WithoutFontconfigFontsTheDebianFilesStandIn) {
  // The fallback paths keep their defaults here, so the machine running this test needs the DejaVu
  // files installed.
  const app::FontFiles f = app::find_fonts(no_system_fonts());
  EXPECT_EQ(f.regular, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(f.bold, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  EXPECT_TRUE(f.missing.empty()) << f.missing;
}

TEST_F(Fonts, ARegularFaceAloneServesTheBoldCaptionsToo) {
  app::FontSearch s = no_system_fonts();
  s.fallback_bold = "/nonexistent/NoSuchFont-Bold.ttf";
  const app::FontFiles f = app::find_fonts(s);
  EXPECT_EQ(f.regular, s.fallback_regular);
  EXPECT_EQ(f.bold, s.fallback_regular);
  EXPECT_TRUE(f.missing.empty());
}

TEST_F(Fonts, NoFontAnywhereIsOneLineNamingWhatToInstall) {
  app::FontSearch s = no_system_fonts();
  s.fallback_regular = "/nonexistent/NoSuchFont.ttf";
  s.fallback_bold = "/nonexistent/NoSuchFont-Bold.ttf";
  const app::FontFiles f = app::find_fonts(s);
  EXPECT_EQ(f.regular, "");
  EXPECT_EQ(f.bold, "");
  // Only the regular fallback is named, because a missing bold file alone is no failure: the
  // regular face would serve for both.
  EXPECT_EQ(f.missing,
            "UI text is off: no font found (fontconfig has no scalable sans-serif font, and "
            "/nonexistent/NoSuchFont.ttf is missing; install fonts-dejavu-core)");
  EXPECT_EQ(f.missing.find('\n'), std::string::npos);
}

}  // namespace
