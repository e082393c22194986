/*
 * Exercises TIniFile, the settings store, in temporary folders. Values written with WriteString or
 * WriteFloat are read back at once and reach disk only at UpdateFile, and a fresh instance then
 * reads them unchanged. Writes whose section, key or value would add or break lines are refused
 * with false and leave the rest of the file intact. Files written by hand are read with a
 * byte-order mark, CRLF line ends, comments, letter case differences and blanks. A save keeps
 * other content, goes through symbolic links, and throws ESeqError, leaving the old file, when it
 * fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/settings/IniFile.h"
#include "model/SeqAnimation.h"
#include "support/TestSupport.h"

namespace kalivor {
namespace {

using test::ReadText;
using test::TTempDir;
using test::WriteText;

// Folder names that a naive INI class mangles: escapes, lists, comments, "=", blanks, quotes.
const char* const kAwkwardValues[] = {
    "C:\\Users\\anna\\SEQ files\\",
    "\\\\server\\share\\anims",
    "/home/anna/a,b;c=d",
    "/tmp/with  two  spaces",
    " leading and trailing ",
    "\"quoted\"",
    "; not a comment",
    "#hash",
    "",
    "/home/anna/h\xC3\xA9llo",
};

// The inner block saves and destroys the writer before a separate instance reads Key0 to Key9 back
// by index.
TEST(IniFile, AwkwardFolderNamesRoundTrip) {
  TTempDir dir;
  const std::string path = dir.File("settings.ini");
  {
    TIniFile ini(path);
    int i = 0;
    for (const char* value : kAwkwardValues) ini.WriteString("Settings", "Key" + std::to_string(i++), value);
    ini.UpdateFile();
  }
  const TIniFile ini(path);
  int i = 0;
  for (const char* value : kAwkwardValues)
    EXPECT_EQ(ini.ReadString("Settings", "Key" + std::to_string(i++), "default"), value);
}

// Each case starts from the same known file. The refused write returns false, yet a good
// WriteFloat on the same instance still succeeds. The saved text must then equal the old one plus
// that single key, so a refusal leaves no partial line.
TEST(IniFile, ValuesAndNamesThatWouldBreakTheFileAreRefused) {
  struct TCase {
    const char* Shape;
    std::string Section, Key, Value;
  };
  const TCase cases[] = {
      {"line feed in a folder", "Settings", "OpenDir", "/home/anna/two\nlines"},
      {"carriage return", "Settings", "OpenDir", "/home/anna/two\rlines"},
      {"a whole injected section", "Settings", "OpenDir", "/x\r\n[Other]\r\nOpenDir=/evil"},
      {"an injected key", "Settings", "OpenDir", "/x\nSaveDir=/evil"},
      {"a trailing line break", "Settings", "OpenDir", "/x\n"},
      {"a NUL byte", "Settings", "OpenDir", std::string("/x\0y", 4)},
      {"an escape character", "Settings", "OpenDir", "/x\x1b[31m"},
      {"a key with =", "Settings", "Open=Dir", "/x"},
      {"a key that opens a section", "Settings", "[Other", "/x"},
      {"a key that reads as a comment", "Settings", ";OpenDir", "/x"},
      {"a key with blanks around it", "Settings", " OpenDir", "/x"},
      {"an empty key", "Settings", "", "/x"},
      {"a key with a line break", "Settings", "Open\nDir", "/x"},
      {"a section with a bracket", "Set]tings", "OpenDir", "/x"},
      {"a section with a line break", "Settings]\n[Other", "OpenDir", "/x"},
  };
  const std::string before = "[Settings]\nOpenDir=/previous\nSaveDir=/kept\n";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    TTempDir dir;
    const std::string path = dir.File("settings.ini");
    WriteText(path, before);
    {
      TIniFile ini(path);
      EXPECT_FALSE(ini.WriteString(c.Section, c.Key, c.Value));
      // A whole float is written without a decimal part, as "ScaleX=2".
      EXPECT_TRUE(ini.WriteFloat("Settings", "ScaleX", 2));
      ini.UpdateFile();
    }
    // The file is as it was, with the one good key added; nothing else was injected.
    EXPECT_EQ(ReadText(path), before + "ScaleX=2\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Settings", "OpenDir", "default"), "/previous");
    EXPECT_EQ(ini.ReadString("Settings", "SaveDir", "default"), "/kept");
    EXPECT_EQ(ini.ReadString("Other", "OpenDir", "default"), "default");
  }
  // A tab is an ordinary character of a value.
  TTempDir dir;
  TIniFile ini(dir.File("settings.ini"));
  EXPECT_TRUE(ini.WriteString("Settings", "OpenDir", "/with\ttab"));
  EXPECT_EQ(ini.ReadString("Settings", "OpenDir", "default"), "/with\ttab");
}

// Section and key names match regardless of letter case, and blanks around the key and the value
// are dropped. Commas, semicolons and "=" inside the value are kept. An empty value reads as empty
// rather than as the default, and surrounding quotes are removed while the blanks inside them are
// kept.
TEST(IniFile, ReadsAFileWrittenByHand) {
  TTempDir dir;
  const std::string path = dir.File("settings.ini");
  WriteText(path,
            "\xEF\xBB\xBF; written by hand\r\n"
            "[Other]\r\n"
            "OpenDir=/not/this/one\r\n"
            "\r\n"
            "[settings]\r\n"
            "  opendir  =  C:\\SEQ\\new, old;final=1  \r\n"
            "SaveDir=\r\n"
            "ScaleX=0,5\r\n"
            "ScaleY = 2.5\r\n"
            "ScaleZ=inf\r\n"
            "Hex=0x10\r\n"
            "Quoted=\"  padded  \"\r\n");
  const TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Settings", "OpenDir", "x"), "C:\\SEQ\\new, old;final=1");
  EXPECT_EQ(ini.ReadString("Settings", "SaveDir", "x"), "");
  EXPECT_EQ(ini.ReadString("Settings", "Missing", "x"), "x");
  EXPECT_EQ(ini.ReadString("Nowhere", "OpenDir", "x"), "x");
  EXPECT_EQ(ini.ReadString("Settings", "Quoted", "x"), "  padded  ");
  // ReadFloat takes only plain decimal numbers. A comma decimal, infinity, hex and an empty value
  // all fall back to the default, while "2.5" with blanks around "=" is read.
  EXPECT_EQ(ini.ReadFloat("Settings", "ScaleX", 1), 1);
  EXPECT_EQ(ini.ReadFloat("Settings", "ScaleY", 1), 2.5);
  EXPECT_EQ(ini.ReadFloat("Settings", "ScaleZ", 1), 1);
  EXPECT_EQ(ini.ReadFloat("Settings", "Hex", 1), 1);
  EXPECT_EQ(ini.ReadFloat("Settings", "SaveDir", 7), 7);
  EXPECT_EQ(ini.ReadFloat("Settings", "Missing", 3), 3);
}

// Existing keys are replaced in place. New keys go at the end of their section, before its blank
// line. A new section is appended after a blank line, and the comment and the unknown Colour key
// survive.
TEST(IniFile, WritingKeepsOtherSectionsKeysAndComments) {
  TTempDir dir;
  const std::string path = dir.File("settings.ini");
  WriteText(path, "; mine\n[Settings]\nOpenDir=/a\nColour=blue\n\n[Other]\nx=1\n");
  TIniFile ini(path);
  ini.WriteString("Settings", "OpenDir", "/b");
  ini.WriteString("Settings", "SaveDir", "/c");
  ini.WriteFloat("Settings", "ScaleX", 0.1);
  ini.WriteString("New", "k", "v");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path),
            "; mine\n[Settings]\nOpenDir=/b\nColour=blue\nSaveDir=/c\nScaleX=0.1\n\n[Other]\nx=1\n\n[New]\nk=v\n");
}

// The link stays a link, the text lands in the file it points to, and the owner-only mode survives
// the save.
TEST(IniFile, SavesThroughASymbolicLinkKeepingTheFilesMode) {
  TTempDir dir;
  const std::string real = dir.File("real.ini");
  WriteText(real, "[Settings]\nOpenDir=/a\n");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink("real.ini", dir.File("settings.ini"));
  TIniFile ini(dir.File("settings.ini"));
  ASSERT_TRUE(ini.WriteString("Settings", "OpenDir", "/b"));
  ini.UpdateFile();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("settings.ini")));
  EXPECT_EQ(ReadText(real), "[Settings]\nOpenDir=/b\n");
  EXPECT_EQ(std::filesystem::status(real).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A missing folder reads as empty, and the write is accepted in memory. Only UpdateFile fails, and
// its message contains the full path.
TEST(IniFile, MissingFileReadsAsEmptyAndFailedWriteNamesTheFile) {
  TTempDir dir;
  const std::string path = (dir.Path() / "no-such-folder" / "settings.ini").string();
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Settings", "OpenDir", "default"), "default");
  ini.WriteString("Settings", "OpenDir", "/a");
  try {
    ini.UpdateFile();
    ADD_FAILURE() << "writing into a missing folder succeeded";
  } catch (const ESeqError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

// The file is replaced by a folder after it was loaded. The save throws, the folder and its
// content survive, and no extra file is left beside it.
TEST(IniFile, FailedWriteLeavesTheOldFile) {
  TTempDir dir;
  const std::string path = dir.File("settings.ini");
  WriteText(path, "[Settings]\nOpenDir=/old\n");
  // A folder in the way of the rename: the new text cannot replace it.
  TIniFile ini(path);
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  std::filesystem::create_directory(std::filesystem::path(path) / "keep");
  ini.WriteString("Settings", "OpenDir", "/new");
  EXPECT_THROW(ini.UpdateFile(), ESeqError);
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path) / "keep"));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"settings.ini"});
}

}  // namespace
}  // namespace kalivor
