// Which files the page hands out: the station's own, by their exact names, from the
// folder's own entries only.

#include "status_page/station_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quarne {
namespace {

using testing::TempFolder;
using testing::WriteFile;

TEST(StationFileNames, OnlyTheStationsOwnPatterns) {
  // The accepted forms are a day's DDMMYYYY.sta, a month's RMOBMMYY.txt, and an observer's name,
  // an underscore and MMYYYY with one of three endings. The observer's name may hold underscores
  // and digits itself, as in Dupont_2_122026.jpg, so the month cannot be looked for after the
  // first underscore.
  for (const char* name : {"22122026.sta", "01012003.sta", "31121999.sta", "RMOB1226.txt", "RMOB0103.txt",
                           "Dupont_2_122026rmob.TXT", "Dupont_2_122026rmob.png", "Dupont_2_122026.jpg",
                           "A_012027rmob.TXT", "x-y_Z9_112026.jpg"})
    EXPECT_TRUE(IsStationFileName(name)) << name;
  // Many of these miss an accepted form by one detail: a month of 13, a day of 00 or 32, a digit
  // too many or too few, an ending in the wrong case, or a folder in front.
  for (const char* name : {"", "QNC.CFG", "sauve", "horloge", "STATION.INI", "ftp-password", "22122026.$$$",
                           "22122026.local", "22122026.ut", "22122026.sta.tmp", "221220260.sta", "2212202.sta",
                           "22132026.sta", "00122026.sta", "32122026.sta", "22122026.STA", "2212202a.sta",
                           "RMOB1326.txt", "RMOB126.txt", "rmob1226.txt", "RMOB1226.TXT", "RMOB1226.txt.tmp",
                           "22121010.RAW", "22121010.NDX", "_122026rmob.TXT", "Dupont122026rmob.TXT",
                           "Dupont_132026rmob.TXT", "Dupont_12026rmob.TXT", "Dup ont_122026rmob.TXT",
                           "Dupont_122026rmob.txt", "Dupont_122026rmob.jpg", "Dupont_122026.png",
                           "../22122026.sta", "/22122026.sta", "sub/22122026.sta", "..", ".", "22122026.sta/"})
    EXPECT_FALSE(IsStationFileName(name)) << name;
  EXPECT_TRUE(IsStationFileName(std::string(40, 'o') + "_122026rmob.TXT"));
  EXPECT_FALSE(IsStationFileName(std::string(41, 'o') + "_122026rmob.TXT")) << "an observer has 40 characters at most";
  // The explicit length of 14 keeps the zero byte and the x after the 12 characters of a valid
  // name. A check that stopped at the zero byte would accept it.
  EXPECT_FALSE(IsStationFileName(std::string("22122026.sta\0x", 14)));
}

class StationFolderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"22122026.sta", "21122026.sta", "RMOB1226.txt", "Dupont_122026rmob.TXT",
                             "Dupont_122026rmob.png", "QNC.CFG", "sauve", "STATION.INI", "22122026.$$$"})
      WriteFile(folder / name, std::string("bytes of ") + name);
    // This folder bears a valid day-file name, so only a look at the entry's type can keep it out.
    std::filesystem::create_directory(folder / "01012026.sta");
    std::filesystem::create_directory(folder / "sub");
    // A valid name one level down, which shows whether the listing goes into subfolders.
    WriteFile(folder / "sub" / "02012026.sta", "below");
    WriteFile(outside / "03012026.sta", "outside");
    // Both links have valid names and lead to regular files, one outside the folder and one to the
    // configuration inside it. A type check that followed links would let them through.
    std::filesystem::create_symlink(outside / "03012026.sta", folder / "03012026.sta");
    std::filesystem::create_symlink(folder / "QNC.CFG", folder / "04012026.sta");
  }
  TempFolder folder;
  TempFolder outside;
};

TEST_F(StationFolderFiles, TheListHoldsTheStationFilesThatAreRegularFiles) {
  // The expected order is by byte value: digits before letters, and capitals before small letters,
  // so .TXT comes before .png. A directory is read in no fixed order, so the list has to be sorted
  // for this to hold.
  EXPECT_EQ(StationFilesIn(folder.path()),
            (std::vector<std::string>{"21122026.sta", "22122026.sta", "Dupont_122026rmob.TXT",
                                      "Dupont_122026rmob.png", "RMOB1226.txt"}))
      << "no other file, no folder, no link, nothing below";
  // A folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(StationFilesIn(folder / "missing").empty());
}

TEST_F(StationFolderFiles, AFileIsReadByItsExactNameWithItsType) {
  const auto day = ReadStationFile(folder.path(), "22122026.sta");
  // An ASSERT, because the lines below dereference the result.
  ASSERT_TRUE(day);
  EXPECT_EQ(day->bytes, "bytes of 22122026.sta");
  EXPECT_EQ(day->content_type, "text/plain");
  EXPECT_EQ(ReadStationFile(folder.path(), "RMOB1226.txt")->content_type, "text/plain");
  EXPECT_EQ(ReadStationFile(folder.path(), "Dupont_122026rmob.TXT")->content_type, "text/plain");
  EXPECT_EQ(ReadStationFile(folder.path(), "Dupont_122026rmob.png")->content_type, "image/png");
  // Some of these names are refused for their form, while 23122026.sta is well formed but absent,
  // and 01012026.sta, 03012026.sta and 04012026.sta are the folder and the two links. The forms
  // with ./ and with the full path lead to a file that may be read, yet are refused because only
  // the bare name counts.
  for (const std::string& name : std::vector<std::string>{"QNC.CFG", "sauve", "22122026.$$$", "23122026.sta", "01012026.sta",
                                 "03012026.sta", "04012026.sta", "sub/02012026.sta", "../QNC.CFG",
                                 "./22122026.sta", (folder / "22122026.sta").string(), std::string(300, 'a')})
    EXPECT_FALSE(ReadStationFile(folder.path(), name)) << name;
}

}  // namespace
}  // namespace quarne
