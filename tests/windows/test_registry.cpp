// The preferences in HKEY_CURRENT_USER\Software\Kolvane, and the system message box's seam.
#include <gtest/gtest.h>

#include "bridge/launch.h"
#include "bridge/message_box.h"
#include "bridge/preferences.h"
#include "platform/windows/registry.h"
#include "tests/windows/windows_test_support.h"

namespace {

class Registry : public ::testing::Test {
protected:
    wintest::CleanApplicationKey key;
};

TEST_F(Registry, DwordOneReadsAsOneByteAndWaits) {
    wintest::setDword("ModalPluginMode", 1);
    EXPECT_EQ(getRegistryValue(kApplicationKey, "ModalPluginMode"), std::string(1, '\x01'));
    EXPECT_TRUE(isModalMode());
}

struct ModeCase {
    const char* name;
    void (*store)();
};

TEST_F(Registry, OtherModeValuesDoNotWait) {
    const ModeCase cases[] = {
        {"missing", [] {}},
        {"dword 0", [] { wintest::setDword("ModalPluginMode", 0); }},
        {"text 1", [] { wintest::setText("ModalPluginMode", "1"); }},
    };
    for (const ModeCase& c : cases) {
        wintest::CleanApplicationKey fresh;
        c.store();
        EXPECT_FALSE(isModalMode()) << c.name;
    }
    wintest::setDword("ModalPluginMode", 0);
    EXPECT_EQ(getRegistryValue(kApplicationKey, "ModalPluginMode"), "");
    wintest::setText("ModalPluginMode", "1");
    EXPECT_EQ(getRegistryValue(kApplicationKey, "ModalPluginMode"), "1");
}

TEST_F(Registry, TextOf1023CharactersReadsWholeAnd1024ReadsEmpty) {
    const std::string longest(1023, 'p');
    wintest::setText("ProgramPath", longest);
    EXPECT_EQ(getValueFromReg("ProgramPath", false), longest);
    wintest::setText("ProgramPath", longest + "p");
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "");
    // The limit counts bytes of the text as the plug-in reads it (UTF-8), not characters.
    std::string accented;
    for (int i = 0; i < 511; ++i) accented += "\xC3\xA9";
    wintest::setText("ProgramPath", accented + "a");
    EXPECT_EQ(getValueFromReg("ProgramPath", false), accented + "a");
    wintest::setText("ProgramPath", accented + "\xC3\xA9");
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "");
}

TEST_F(Registry, MissingKeyOrValueReadsEmpty) {
    EXPECT_EQ(getValueFromReg("ProgramPath", true), "");
    wintest::setText("Version", "1.5");
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "");
    EXPECT_EQ(getValueFromReg("Version", false), "1.5");
}

TEST_F(Registry, SavingTheLoginCreatesTheKeyAndEmptyLoginWritesEmptyValues) {
    saveLoginPassword("ann@example.org", "s3cret \xC3\xA9");
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"ann@example.org", "s3cret \xC3\xA9"}));
    saveLoginPassword("", "");
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"", ""}));
    // The values exist (empty REG_SZ), they are not deleted.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kolvane", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"PersonalAccountPassword", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    RegCloseKey(key);
}

TEST_F(Registry, FavoriteFolderComesBackWithSingleBackslashes) {
    wintest::setText("FavoriteLUTFolder", "D:\\\\LUTs\\\\Film\\\\");
    EXPECT_EQ(getMarkerFolder(), "D:\\LUTs\\Film\\");
    setMarkerFolder("E:\\Grades");
    EXPECT_EQ(getRegistryValue(kApplicationKey, "FavoriteLUTFolder"), "E:\\Grades");
}

TEST_F(Registry, PresetsFolderSitsNextToTheProgram) {
    EXPECT_EQ(getPresetsPath(), "");
    wintest::setText("ProgramPath", "C:\\Program Files\\Kolvane\\Kolvane.exe");
    EXPECT_EQ(getPresetsPath(), "C:\\Program Files\\Kolvane\\Presets");
}

TEST_F(Registry, TextsOutsideAsciiRoundTrip) {
    const std::string folder = "C:\\Users\\J\xC3\xBCrgen\\\xE8\x89\xB2";
    EXPECT_TRUE(setValueInReg(kApplicationKey, "FavoriteLUTFolder", folder));
    EXPECT_EQ(getMarkerFolder(), folder);
}

TEST(MessageBox, ShowMessageGoesThroughTheHooksWithTitleAndText) {
    wintest::RecordedBoxes recorded;
    showMessage("Error", "Line one\nLine two \xC3\xA9");
    ASSERT_EQ(recorded.boxes().size(), 1u);
    EXPECT_EQ(recorded.boxes()[0].title, "Error");
    EXPECT_EQ(recorded.boxes()[0].text, "Line one\nLine two \xC3\xA9");
}

}  // namespace
