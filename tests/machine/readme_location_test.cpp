#include "machine/readme_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quarne {
namespace {

const std::filesystem::path CloneReadme =
    std::filesystem::path(QUARNE_TEST_SOURCE_DIR "/../README.md").lexically_normal();

TEST(ReadmeLocation, AnInstalledProgramNamesItsInstallsDocumentsAndAnyOtherTheClones) {
  const std::filesystem::path built(QUARNE_BINARY);
  const struct {
    std::filesystem::path program, readme;
  } cases[] = {
      {"/usr/bin/quarne", "/usr/share/doc/quarne/README.md"},
      {"/usr/local/bin/quarne", "/usr/local/share/doc/quarne/README.md"},
      {"/opt/station/bin/quarne", "/opt/station/share/doc/quarne/README.md"},
      {built, CloneReadme},
      {built.parent_path() / "sub" / "bin" / "quarne", CloneReadme},
      {"/home/observer/quarne/quarne", CloneReadme},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadmePathFor(c.program), c.readme) << c.program;
  // These tests run from the build tree.
  EXPECT_EQ(ReadmePath(), CloneReadme);
}

TEST(ReadmeLocation, APathTooLongLosesItsHomeThenItsFirstFoldersButNotItsName) {
  const struct {
    std::string path;
    std::size_t columns;
    std::string home, shown;
  } cases[] = {
      {"/usr/share/doc/quarne/README.md", 31, "/root", "/usr/share/doc/quarne/README.md"},
      {"/home/ann/src/quarne/README.md", 29, "/home/ann", "~/src/quarne/README.md"},
      {"/home/ann/src/quarne/README.md", 29, "/home/an", ".../ann/src/quarne/README.md"},
      {"/home/ann/src/quarne/README.md", 20, "/home/ann", ".../quarne/README.md"},
      {"/home/ann/src/quarne/README.md", 16, "/home/ann", ".../README.md"},
      {"/a/very/deep/tree/of/folders/README.md", 20, "", ".../README.md"},
      {"/x/README.md", 6, "", "DME.md"},
  };
  for (const auto& c : cases) {
    const std::string shown = PathWithin(c.path, c.columns, c.home);
    EXPECT_LE(shown.size(), c.columns) << c.path;
    EXPECT_EQ(shown, c.shown) << c.path << " in " << c.columns;
  }
}

}  // namespace
}  // namespace quarne
