// The quick reader of plain TOML: what it reads is exactly the full reader's table (the same keys,
// the same types, the same numbers), and whatever it does not know, or TOML forbids, it leaves to
// the full reader rather than reading it some other way. The game's model and sound files are all
// plain, so a start-up never pays for the full reader there.

#include "engine/core/plain_toml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/content_files.h"

namespace engine {
namespace {

TEST(PlainToml, ReadsTheFullReadersTable) {
  const char* texts[] = {
      "",
      "# only a comment\n\n   \n",
      "a = 1\nb = -2\nc = 0\nd = -0\ne = 9223372036854775807\n",
      "f = 0.1\ng = -12.5\nh = 3.141592653589793238462643\ni = 0.000001\nj = 123456789.987654321\n",
      "s = \"text with 'quotes', # and = signs\"\nt = \"\"\nu = \"\t\"\n",
      "[m]  # a comment after a header\nx = [1, 2.5, -3]\ny = [ ]\nz = [\"a\", \"b\",]\n",
      "[m]\npoints = [[-4.2, 0.0], [-2.6, -1.2],\n          [1.8, -1.5]]  # spread over lines\n"
      "materials = [\n  [\"#8c5a2c\", \"#d8a860\"],  # own\n  # between items\n  [\"#fff0dc\", \"#ffffff\"],\n]\n",
      "[m]\ncolors = [\"c\"]\n[[m.shape]]\nkind = \"box\"\n[[m.shape]]\nkind = \"cone\"\ndetail = 10\n[n]\nk-e_y9 = "
      "1\n",
      "[[a.shape]]\nkind = \"box\"\n[b]\n[[a.shape]]\nkind = \"sphere\"\n",  // a list taken up again later
      "top = 1\n[m]\nx=2\n[[m.list]]\n",
      "a = 1",  // no line end at the end
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::optional<toml::table> plain = read_plain_toml(text);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, toml::parse(text));
  }
}

TEST(PlainToml, LeavesAnythingElseToTheFullReader) {
  using namespace std::string_view_literals;
  const std::string_view texts[] = {
      // TOML the quick reader does not know
      "a = true\n",
      "a = 1e3\n",
      "a = 1_000\n",
      "a = 0x1f\n",
      "a = +1\n",
      "a = inf\n",
      "a = 1979-05-27\n",
      "a = \"tab\\there\"\n",
      "a = 'literal'\n",
      "a = \"\"\"long\"\"\"\n",
      "a = {x = 1}\n",
      "a.b = 1\n",
      "\"a\" = 1\n",
      "[a.b]\n",
      "[ a ]\n",
      "[[a]]\n",
      "[[a.b.c]]\n",
      "a = 1\r\n",
      "a = \"caf\xc3\xa9\"\n",
      "# caf\xc3\xa9\n",
      "a = [[[[[[[[[1]]]]]]]]]\n",
      // what TOML forbids
      "a = 1\na = 2\n",
      "[a]\n[a]\n",
      "a = 1\n[a]\n",
      "[a]\nb = [1]\n[[a.b]]\n",
      "a = 1\n[[a.b]]\n",
      "a = 01\n",
      "a = 1.\n",
      "a = .5\n",
      "a = -\n",
      "a = 1.5.2\n",
      "a = 99999999999999999999\n",
      "a = [1 2]\n",
      "a = [,]\n",
      "a = [1\n",
      "a = \"open\n",
      "a = 1 b = 2\n",
      "a =\n",
      "= 1\n",
      "[a\n",
      "[[a.b]\n",
      "a = 1 # \x01\n",
      "a = \"\x7f\"\n",
      "a = 1\0\n"sv,
  };
  for (const std::string_view text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_plain_toml(text).has_value());
  }
}

// The quick reader takes the game's model and sound files, all of them: one it gave up on would
// still load, by the full reader, only slower.
TEST(PlainToml, EveryModelAndSoundFileOfTheGameIsPlain) {
  auto files = read_content_kind(ZONEFALL_CONTENT_DIR, ContentKind::models);
  ASSERT_GT(files.size(), 10u);
  const auto sounds = read_content_kind(ZONEFALL_CONTENT_DIR, ContentKind::sounds);
  ASSERT_GT(sounds.size(), 5u);
  files.insert(files.end(), sounds.begin(), sounds.end());
  for (const ContentFile& f : files) {
    SCOPED_TRACE(f.name);
    const std::optional<toml::table> plain = read_plain_toml(f.text);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, toml::parse(f.text));
  }
}

}  // namespace
}  // namespace engine
