// Text conversion, the folder listings, the folder picker's callback and LUT files opened by
// their UTF-16 names, on the real file system under Wine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bridge/temp_folder.h"
#include "core/lut.h"
#include "core/path_utils.h"
#include "platform/lut_folders.h"
#include "platform/windows/folder_picker.h"

#include <shlobj.h>
#include "platform/windows/text_conversion.h"
#include "tests/windows/windows_test_support.h"

namespace {

using Names = std::vector<std::string>;
using Entries = std::vector<LutFolderEntry>;

TEST(TextConversion, EmptyTextsStayEmpty) {
    EXPECT_EQ(wideToUtf8(L""), "");
    EXPECT_EQ(utf8ToWide(""), L"");
}

TEST(TextConversion, SurrogatePairGivesFourBytes) {
    const std::wstring clef = {wchar_t(0xD834), wchar_t(0xDD1E)};  // U+1D11E
    EXPECT_EQ(wideToUtf8(clef), "\xF0\x9D\x84\x9E");
    EXPECT_EQ(utf8ToWide("\xF0\x9D\x84\x9E"), clef);
}

TEST(TextConversion, LoneInvalidByteBecomesReplacementCharacter) {
    EXPECT_EQ(utf8ToWide("a\xFF"), (std::wstring{L'a', wchar_t(0xFFFD)}));
}

TEST(TextConversion, ReadsUpToTheFirstNul) {
    EXPECT_EQ(utf8ToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(wideToUtf8(std::wstring(L"x\0y", 3)), "x");
}

// The names of folder in the order the system enumerates them, with their folder flag.
std::vector<std::pair<std::string, bool>> enumeration(const std::string& folder) {
    std::vector<std::pair<std::string, bool>> entries;
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(utf8ToWide(folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            entries.emplace_back(wideToUtf8(name), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return entries;
}

class FolderListing : public ::testing::Test {
protected:
    wintest::ScratchFolder folder{"listing"};

    void folders(std::initializer_list<const char*> names) {
        for (const char* name : names) wintest::makeFolder(folder / name);
    }
    void files(std::initializer_list<const char*> names) {
        for (const char* name : names) wintest::writeFile(folder / name, "");
    }
};

TEST_F(FolderListing, FoldersFirstInEnumerationOrderThenLutFilesAnyLetterCase) {
    folders({"B", "A"});
    files({"x.CUBE", "y.3dl", "notes.txt"});
    Entries expected;
    for (const auto& [name, isFolder] : enumeration(folder.path())) if (isFolder) expected.push_back({name, true});
    for (const auto& [name, isFolder] : enumeration(folder.path()))
        if (!isFolder && name != "notes.txt") expected.push_back({name, false});
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(findFiltersAndFolders(folder.path()), expected);
}

// What an entry is decides, not its name: a folder named like a LUT is one folder and no LUT.
TEST_F(FolderListing, FolderNamedLikeALutIsListedOnceAsAFolder) {
    folders({"set.cube", "pack.3dl"});
    files({"a.cube"});
    const Entries listed = findFiltersAndFolders(folder.path());
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(listed[0].isFolder && listed[1].isFolder);
    EXPECT_EQ(listed[2], (LutFolderEntry{"a.cube", false}));
    EXPECT_EQ(findFilters(folder.path()), (Names{"a.cube"}));
}

TEST_F(FolderListing, HiddenNamesAreListedAndOnlyLutEndingsCount) {
    files({".hidden.cube", "a.cube.bak"});
    EXPECT_EQ(findFiltersAndFolders(folder.path()), (Entries{{".hidden.cube", false}}));
    EXPECT_EQ(findFilters(folder.path()), (Names{".hidden.cube"}));
}

TEST_F(FolderListing, LutFileListingPutsEveryCubeBeforeEvery3dl) {
    files({"b.3dl", "a.cube", "c.3DL", "d.Cube"});
    const Names names = findFilters(folder.path());
    ASSERT_EQ(names.size(), 4u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(ends_with(names[i], ".cube")) << names[i];
    for (size_t i = 2; i < 4; ++i) EXPECT_TRUE(ends_with(names[i], ".3dl")) << names[i];
}

TEST_F(FolderListing, ForwardAndBackSlashFoldersAreBothSearched) {
    files({"a.cube"});
    std::string forward = folder.path();
    for (char& c : forward) if (c == '\\') c = '/';
    EXPECT_EQ(findFilters(forward), (Names{"a.cube"}));
    EXPECT_EQ(findFiltersAndFolders(forward), (Entries{{"a.cube", false}}));
    EXPECT_EQ(findFilters(folder.path()), (Names{"a.cube"}));
}

TEST_F(FolderListing, NamesOutsideAsciiComeBackAsUtf8) {
    const std::string name = "\xC3\xA9t\xC3\xA9 \xE5\x86\xAC.cube";  // "été 冬.cube"
    wintest::writeFile(folder / name, "");
    EXPECT_EQ(findFiltersAndFolders(folder.path()), (Entries{{name, false}}));
    EXPECT_EQ(findFilters(folder.path()), (Names{name}));
}

TEST(FolderListingMissing, MissingFolderGivesNothing) {
    EXPECT_TRUE(findFilters("C:\\no\\such\\folder").empty());
    EXPECT_TRUE(findFiltersAndFolders("C:\\no\\such\\folder").empty());
}

TEST(FolderPicker, CallbackWritesThePathLineOnceTheDialogOpens) {
    const std::wstring start = L"C:\\LUTs\\\x00E9t\x00E9";
    testing::internal::CaptureStdout();
    EXPECT_EQ(browseFolderCallback(nullptr, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(start.c_str())), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "path: C:\\LUTs\\\xC3\xA9t\xC3\xA9\n");
}

TEST(FolderPicker, EmptyStartStillWritesThePathLineAndOtherMessagesNothing) {
    const std::wstring start;
    testing::internal::CaptureStdout();
    EXPECT_EQ(browseFolderCallback(nullptr, BFFM_SELCHANGED, 0, reinterpret_cast<LPARAM>(start.c_str())), 0);
    EXPECT_EQ(browseFolderCallback(nullptr, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(start.c_str())), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "path: \n");
}

TEST(LutFiles, FileWithANameOutsideAsciiOpensThroughItsUtf16Path) {
    wintest::ScratchFolder folder("utf16");
    const std::string path = folder / "\xD0\xBF\xD0\xBB\xD1\x91\xD0\xBD\xD0\xBA\xD0\xB0 \xE2\x98\x85.cube";
    // CRLF line ends: text mode drops each carriage return before the lines reach the reader.
    wintest::writeFile(path, "LUT_3D_SIZE 2\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n1 1 1\r\n");
    std::string blob;
    const Lut lut = Lut::loadFromFile(path, blob, true, 0);
    ASSERT_EQ(lut.getDimSize(), 2);
    EXPECT_FLOAT_EQ(lut.getData()[4 * 7 + 0], 1.0f);
    EXPECT_FLOAT_EQ(lut.getData()[4 * 1 + 0], 1.0f);
    EXPECT_FLOAT_EQ(lut.getData()[4 * 1 + 1], 0.0f);
}

TEST(LutFiles, ThreeDlDataLinesMayStartWithBlanksButHoldOnlyNumbers) {
    // This build's .3dl data-line test: only " -.0123456789" (indented lines count, a line with a
    // trailing word does not).
    wintest::ScratchFolder folder("3dl");
    std::string text = "0 200 400 600 800 1023\n";
    for (int i = 0; i < 216; ++i) text += i == 1 ? "  0 1023 0 note\n  1023 0 0\n" : "  1023 0 0\n";
    wintest::writeFile(folder / "indented.3dl", text);
    std::string blob;
    const Lut lut = Lut::loadFromFile(folder / "indented.3dl", blob, true, 1);
    ASSERT_EQ(lut.getDimSize(), 6);
    for (int i = 0; i < 216; ++i) {
        EXPECT_FLOAT_EQ(lut.getData()[4 * i], 1.0f) << i;
        EXPECT_FLOAT_EQ(lut.getData()[4 * i + 1], 0.0f) << i << ": the line with a word must not count";
    }
}

TEST(TemporaryFolder, TempWithOneBackslashOrTheSystemFolder) {
    const std::string saved = std::getenv("TEMP") ? std::getenv("TEMP") : "";
    _putenv_s("TEMP", "C:\\work\\tmp");
    EXPECT_EQ(temporaryFolder(), "C:\\work\\tmp\\");
    _putenv_s("TEMP", "");
    wchar_t system[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, system);
    EXPECT_EQ(temporaryFolder(), wideToUtf8(system));
    EXPECT_EQ(temporaryFolder().back(), '\\');
    _putenv_s("TEMP", saved.c_str());
}

}  // namespace
