/*
 * Tests the path helpers split, ends_with, removeCharsFromString and getCurrentFolderAndFilePaths.
 * split keeps leading and inner empty pieces but drops one trailing empty piece, and it leaves a
 * carriage return inside the last piece. ends_with compares letter case-insensitively without
 * changing its arguments. getCurrentFolderAndFilePaths returns a folder, a file and a separator.
 */
#include "core/path_utils.h"

#include <gtest/gtest.h>

using Pieces = std::vector<std::string>;

TEST(Split, KeepsInnerAndLeadingEmptyPiecesButNoTrailingOne)
{
    const struct {
        std::string text;
        Pieces expected;
    } cases[] = {
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}},
        {"a ", {"a"}},
        {"a  ", {"a", ""}},
        {"", {}},
        {" ", {""}},
        {"LUT_3D_SIZE 33\r", {"LUT_3D_SIZE", "33\r"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text, ' '), c.expected) << "'" << c.text << "'";
}

TEST(EndsWith, IgnoresLetterCase)
{
    const struct {
        const char* text;
        const char* suffix;
        bool expected;
    } cases[] = {
        {"Film.CUBE", ".cube", true}, {"film.3DL", ".3dl", true}, {"film.cube", ".CUBE", true},
        {"cube", ".cube", false},     {"anything", "", true},     {"", "", true},
        {"film.cube", ".3dl", false}, {"a.cube.bak", ".cube", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ends_with(c.text, c.suffix), c.expected) << c.text << " / " << c.suffix;
}

TEST(EndsWith, LeavesCallersStringsAlone)
{
    const std::string text = "Film.CUBE";
    const std::string suffix = ".CUBE";
    EXPECT_TRUE(ends_with(text, suffix));
    EXPECT_EQ(text, "Film.CUBE");
    EXPECT_EQ(suffix, ".CUBE");
}

TEST(RemoveCharsFromString, RemovesEveryOccurrenceOfEachCharacter)
{
    std::string quoted = "\"/Users/me/My LUTs/film.cube\"";
    removeCharsFromString(quoted, "\"");
    EXPECT_EQ(quoted, "/Users/me/My LUTs/film.cube");

    std::string text = "a-b_c-d";
    removeCharsFromString(text, "-_");
    EXPECT_EQ(text, "abcd");

    std::string untouched = "abc";
    removeCharsFromString(untouched, "");
    EXPECT_EQ(untouched, "abc");
}

TEST(GetCurrentFolderAndFilePaths, CutsPathIntoFolderFileAndSeparator)
{
    const struct {
        std::string path;
        bool isFolder;
        // Expected {folder, file, separator}. A path holding '/' is cut at its last '/', otherwise
        // at its last '\\'. A path with no separator is a file name even when isFolder is set, and
        // "/" is reported for it. With isFolder set, "/Presets" is kept whole as the folder.
        Pieces expected;
    } cases[] = {
        {"/Users/me/LUTs/film.cube", false, {"/Users/me/LUTs", "film.cube", "/"}},
        {"C:\\LUTs\\film.cube", false, {"C:\\LUTs", "film.cube", "\\"}},
        {"C:/LUTs\\film.cube", false, {"C:", "LUTs\\film.cube", "/"}},
        {"film.cube", false, {"", "film.cube", "/"}},
        {"film.cube", true, {"", "film.cube", "/"}},
        {"/film.cube", false, {"", "film.cube", "/"}},
        {"/LUTs/", false, {"/LUTs", "", "/"}},
        {"/Presets/", true, {"/Presets", "", "/"}},
        {"/Presets", true, {"/Presets", "", "/"}},
        {"/Presets//", true, {"/Presets/", "", "/"}},
        {"C:\\Presets\\", true, {"C:\\Presets", "", "\\"}},
        {"", false, {"", "", "/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getCurrentFolderAndFilePaths(c.path, c.isFolder), c.expected) << c.path << " folder=" << c.isFolder;
}
