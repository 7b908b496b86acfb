// The preferences file shared with the desktop application, against real files in a private HOME.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bridge/preferences.h"
#include "tests/bridge/bridge_test_support.h"

using namespace bridge_test;

namespace {

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<XMLReg>\n"
    "  <Key Name=\"HKEY_CURRENT_USER\">\n"
    "    <Key Name=\"Software\">\n"
    "      <Key Name=\"Kolvane\">\n";
const std::string kTail =
    "      </Key>\n"
    "    </Key>\n"
    "  </Key>\n"
    "</XMLReg>\n";

class PreferencesTest : public ::testing::Test {
protected:
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.path().c_str()};
    Preferences prefs{home};
};

}  // namespace

TEST_F(PreferencesTest, MissingFileIsMadeFromTheTemplateWithBothLoginLinesInserted) {
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(prefs.text(),
              kHead +
                  "<Value Name=\"PersonalAccountPassword\" Type=\"2\"></Value>\n"
                  "<Value Name=\"email\" Type=\"2\"></Value>\n" +
                  kTail + "\n");
    EXPECT_EQ(lines(prefs.text()).size(), 12u);
    EXPECT_FALSE(fileExists(prefs.buffer));
}

TEST_F(PreferencesTest, ValuesWrittenBySaveLoginPasswordReadBack) {
    prefs.write(preferencesWith({{"ProgramPath", "/opt/kolvane/app"}}));
    saveLoginPassword("me@example.com", "s3cret");
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"me@example.com", "s3cret"}));
    const std::string text = prefs.text();
    EXPECT_NE(text.find("\n<Value Name=\"email\" Type=\"2\">me@example.com</Value>\n"), std::string::npos);
    EXPECT_NE(text.find("\n<Value Name=\"PersonalAccountPassword\" Type=\"2\">s3cret</Value>\n"), std::string::npos);
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "/opt/kolvane/app");
}

TEST_F(PreferencesTest, EmptyLoginIsStoredAsTwoEmptyValueLines) {
    prefs.write(preferencesWith({{"email", "old@example.com"}, {"PersonalAccountPassword", "old"}}));
    saveLoginPassword("", "");
    const std::string text = prefs.text();
    EXPECT_NE(text.find("\n<Value Name=\"email\" Type=\"2\"></Value>\n"), std::string::npos);
    EXPECT_NE(text.find("\n<Value Name=\"PersonalAccountPassword\" Type=\"2\"></Value>\n"), std::string::npos);
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"", ""}));
}

// Passwords through save and read: each comes back whole, and the file holds exactly the line
// the desktop application reads as XML (only values with & < > " are escaped, nothing else).
struct LoginCase {
    const char* what;
    std::string email;
    std::string password;
    std::string passwordInFile;
};
static void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.what; }

class PreferencesLogin : public PreferencesTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(PreferencesLogin, SavedLoginReadsBackWhole) {
    const LoginCase& c = GetParam();
    prefs.write(preferencesWith({{"ProgramPath", "/opt/kolvane/app"}}));
    saveLoginPassword(c.email, c.password);
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{c.email, c.password}));
    const std::string text = prefs.text();
    EXPECT_NE(text.find("\n<Value Name=\"PersonalAccountPassword\" Type=\"2\">" + c.passwordInFile + "</Value>\n"),
              std::string::npos)
        << text;
    // A second save finds its two lines again: one e-mail line, one password line.
    saveLoginPassword(c.email, c.password);
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{c.email, c.password}));
    EXPECT_EQ(prefs.text(), text);
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "/opt/kolvane/app");
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, PreferencesLogin,
    ::testing::Values(
        LoginCase{"Plain", "me@example.com", "s3cret", "s3cret"},
        LoginCase{"AngleBrackets", "me@example.com", "p<w>x", "p&lt;w&gt;x"},
        LoginCase{"QuotedKeyName", "me@example.com", "x\"email\"y", "x&quot;email&quot;y"},
        LoginCase{"QuotedOwnName", "me@example.com", "\"PersonalAccountPassword\"", "&quot;PersonalAccountPassword&quot;"},
        LoginCase{"Ampersand", "me@example.com", "a&b", "a&amp;b"},
        LoginCase{"LooksEscaped", "me@example.com", "&lt;&amp;", "&amp;lt;&amp;amp;"},
        LoginCase{"ApostropheStays", "me@example.com", "it's", "it's"},
        LoginCase{"ApostropheWithOthers", "me@example.com", "'<'", "'&lt;'"},
        LoginCase{"AllTogether", "a&b\"c@example.com", "p<w>x&\"q\"'", "p&lt;w&gt;x&amp;&quot;q&quot;'"},
        LoginCase{"BytesAboveAscii", "me@example.com", "p\xc3\xa4ss\xff", "p\xc3\xa4ss\xff"},
        LoginCase{"Blanks", "me@example.com", " pass word ", " pass word "}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.what); });

TEST_F(PreferencesTest, EveryKeyReadsTheFiveEntitiesBack) {
    prefs.write(preferencesWith({{"ProgramPath", "/opt/R&amp;D &lt;x&gt;/app"},
                                 {"ModalPluginMode", "&quot;1&quot;"},
                                 {"FavoriteLUTFolder", "/luts/it&apos;s &amp;amp; &#38; &bogus;"}}));
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "/opt/R&D <x>/app");
    EXPECT_EQ(getValueFromReg("ModalPluginMode", false), "\"1\"");
    EXPECT_EQ(getMarkerFolder(), "/luts/it's &amp; &#38; &bogus;");
    EXPECT_EQ(getPresetsPath(), "/opt/R&D <x>/Presets");
}

TEST_F(PreferencesTest, FavouriteFolderWithMarkupCharactersReadsBackWhole) {
    prefs.write(preferencesWith({}));
    setMarkerFolder("/media/LUTs>old & <new>");
    EXPECT_NE(prefs.text().find(">/media/LUTs&gt;old &amp; &lt;new&gt;</Value>\n"), std::string::npos);
    EXPECT_EQ(getMarkerFolder(), "/media/LUTs>old & <new>");
    setMarkerFolder("/media/it's");
    EXPECT_NE(prefs.text().find(">/media/it's</Value>\n"), std::string::npos);
}

TEST_F(PreferencesTest, AValueHoldingALineFeedReadsBackUpToIt) {
    prefs.write(preferencesWith({}));
    setMarkerFolder("/first\nsecond");
    EXPECT_EQ(getMarkerFolder(), "/first");
}

TEST_F(PreferencesTest, SetMarkerFolderReplacesEveryLineNamingItWithoutIndentation) {
    prefs.write(kHead + "        <Value Name=\"FavoriteLUTFolder\" Type=\"2\">/a</Value>\n" +
                "  junk \"FavoriteLUTFolder\" more\n" + kTail);
    setMarkerFolder("/new/folder");
    EXPECT_EQ(prefs.text(), kHead + "<Value Name=\"FavoriteLUTFolder\" Type=\"2\">/new/folder</Value>\n" +
                                "<Value Name=\"FavoriteLUTFolder\" Type=\"2\">/new/folder</Value>\n" + kTail);
    EXPECT_EQ(getMarkerFolder(), "/new/folder");
}

TEST_F(PreferencesTest, SetMarkerFolderOnAMissingFileMakesItAndStoresTheFolder) {
    setMarkerFolder("/Volumes/Grades");
    EXPECT_EQ(getMarkerFolder(), "/Volumes/Grades");
    EXPECT_EQ(prefs.text(), kHead + "<Value Name=\"FavoriteLUTFolder\" Type=\"2\">/Volumes/Grades</Value>\n" +
                                kTail + "\n");
}

TEST_F(PreferencesTest, ALineHoldingBothLoginNamesGetsTheEmailLine) {
    prefs.write(kHead + "<Value Name=\"email\" Type=\"2\">x</Value> \"PersonalAccountPassword\"\n" +
                "<Value Name=\"PersonalAccountPassword\" Type=\"2\">y</Value>\n" + kTail);
    saveLoginPassword("e", "p");
    EXPECT_EQ(prefs.text(), kHead + "<Value Name=\"email\" Type=\"2\">e</Value>\n" +
                                "<Value Name=\"PersonalAccountPassword\" Type=\"2\">p</Value>\n" + kTail);
}

TEST_F(PreferencesTest, LaterInsertionsStandAboveEarlierOnes) {
    prefs.write(preferencesWith({}));
    getMarkerFolder();
    getLoginPassword();
    const std::vector<std::string> got = lines(prefs.text());
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got[5], "<Value Name=\"PersonalAccountPassword\" Type=\"2\"></Value>");
    EXPECT_EQ(got[6], "<Value Name=\"email\" Type=\"2\"></Value>");
    EXPECT_EQ(got[7], "<Value Name=\"FavoriteLUTFolder\" Type=\"2\"></Value>");
}

TEST_F(PreferencesTest, WithoutAnApplicationKeyLineNothingIsInsertedOrStored) {
    const std::string text = "<XMLReg>\n<Key Name=\"Other\">\n</Key>\n</XMLReg>\n";
    prefs.write(text);
    EXPECT_EQ(getMarkerFolder(), "");
    EXPECT_EQ(prefs.text(), text);
    saveLoginPassword("e", "p");
    setMarkerFolder("/f");
    EXPECT_EQ(prefs.text(), text);
}

TEST_F(PreferencesTest, ReadingAMissingValueWithoutInsertionRewritesTheSameLines) {
    prefs.write("<XMLReg>\n  <Key Name=\"Kolvane\">\n  </Key>\n</XMLReg>");  // no final line feed
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "");
    EXPECT_EQ(prefs.text(), "<XMLReg>\n  <Key Name=\"Kolvane\">\n  </Key>\n</XMLReg>\n");
    EXPECT_EQ(getValueFromReg("ModalPluginMode", false), "");
    EXPECT_EQ(prefs.text(), "<XMLReg>\n  <Key Name=\"Kolvane\">\n  </Key>\n</XMLReg>\n");
}

TEST_F(PreferencesTest, WithoutAddIfMissingAMissingFileStaysMissing) {
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "");
    EXPECT_EQ(getValueFromReg("email", false), "");
    EXPECT_FALSE(fileExists(prefs.file));
}

// Damaged and odd lines: the read result for the key "email".
struct LineCase {
    const char* what;
    std::string body;
    std::string expected;
};
static void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class PreferencesLines : public PreferencesTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PreferencesLines, ReadsTheFirstUsableMatchingLine) {
    prefs.write(kHead + GetParam().body + kTail);
    EXPECT_EQ(getValueFromReg("email", false), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesLines,
    ::testing::Values(
        LineCase{"Plain", "<Value Name=\"email\" Type=\"2\">a@b.c</Value>\n", "a@b.c"},
        LineCase{"Indented", "        <Value Name=\"email\" Type=\"2\">a@b.c</Value>\n", "a@b.c"},
        LineCase{"NoAngleBracketStopsTheSearch",
                 "\"email\" without brackets\n<Value Name=\"email\" Type=\"2\">later</Value>\n", ""},
        LineCase{"OnlyBracketAtTheEndStopsTheSearch",
                 "<Value Name=\"email\">\n<Value Name=\"email\" Type=\"2\">later</Value>\n", ""},
        LineCase{"EmptySecondPieceIsPassedOver",
                 "<Value Name=\"email\" Type=\"2\">></Value>\n<Value Name=\"email\" Type=\"2\">later</Value>\n",
                 "later"},
        LineCase{"ValueWithoutClosingTag", "<Value Name=\"email\" Type=\"2\">open end\n", "open end"},
        LineCase{"LetterCaseCounts", "<Value Name=\"Email\" Type=\"2\">wrong</Value>\n", ""},
        LineCase{"NameMustBeQuoted", "<Value Name=email Type=\"2\">wrong</Value>\n", ""},
        LineCase{"CarriageReturnLine", "<Value Name=\"email\" Type=\"2\">crlf@b.c</Value>\r\n", "crlf@b.c"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.what); });

TEST_F(PreferencesTest, ARewriteKeepsCarriageReturnsOnCopiedLinesOnly) {
    prefs.write(
        "<XMLReg>\r\n"
        "<Key Name=\"Kolvane\">\r\n"
        "<Value Name=\"ProgramPath\" Type=\"2\">/opt/app</Value>\r\n"
        "</Key>\r\n"
        "</XMLReg>\r\n");
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "/opt/app");
    setMarkerFolder("/luts");
    EXPECT_EQ(prefs.text(),
              "<XMLReg>\r\n"
              "<Key Name=\"Kolvane\">\r\n"
              "<Value Name=\"FavoriteLUTFolder\" Type=\"2\">/luts</Value>\n"
              "<Value Name=\"ProgramPath\" Type=\"2\">/opt/app</Value>\r\n"
              "</Key>\r\n"
              "</XMLReg>\r\n");
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "/opt/app");
}

// A rewrite keeps the file's permissions, except that a file holding a password is private.
struct ModeCase {
    mode_t before;
    bool password;
    mode_t after;
};
static void PrintTo(const ModeCase& c, std::ostream* os) { *os << std::oct << c.before << (c.password ? " password" : ""); }

class PreferencesMode : public PreferencesTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PreferencesMode, ARewriteKeepsThePermissionsUnlessTheFileHoldsAPassword) {
    prefs.write(preferencesWith({}));
    ASSERT_EQ(::chmod(prefs.file.c_str(), GetParam().before), 0);
    saveLoginPassword("me@example.com", GetParam().password ? "secret" : "");
    struct stat info {};
    ASSERT_EQ(::stat(prefs.file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, GetParam().after);
    EXPECT_EQ(getLoginPassword()[0], "me@example.com");
}

INSTANTIATE_TEST_SUITE_P(Modes, PreferencesMode,
                         ::testing::Values(ModeCase{0600, true, 0600}, ModeCase{0640, true, 0600},
                                           ModeCase{0644, true, 0600}, ModeCase{0666, true, 0600},
                                           ModeCase{0400, true, 0400}, ModeCase{0640, false, 0640},
                                           ModeCase{0644, false, 0644}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             const mode_t m = info.param.before;
                             return "Mode0" + std::to_string(m >> 6) + std::to_string((m >> 3) & 7) +
                                    std::to_string(m & 7) + (info.param.password ? "WithPassword" : "WithoutPassword");
                         });

TEST_F(PreferencesTest, AnyRewriteOfAFileHoldingAPasswordMakesItPrivate) {
    // The desktop application left its password in a file others may read.
    prefs.write(preferencesWith({{"email", "me@example.com"}, {"PersonalAccountPassword", "secret"}}));
    ASSERT_EQ(::chmod(prefs.file.c_str(), 0644), 0);
    setMarkerFolder("/luts");
    struct stat info {};
    ASSERT_EQ(::stat(prefs.file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"me@example.com", "secret"}));
}

TEST_F(PreferencesTest, ALinkedFileKeepsItsLinkAndTheFileItPointsToIsRewritten) {
    TempDir elsewhere;
    const std::string real = elsewhere / "reg.xml";
    writeFile(real, preferencesWith({{"ProgramPath", "/opt/kolvane/app"}}));
    std::filesystem::create_symlink(real, prefs.file);
    saveLoginPassword("me@example.com", "secret");
    setMarkerFolder("/luts");
    EXPECT_TRUE(std::filesystem::is_symlink(prefs.file));
    EXPECT_NE(readFile(real).find("<Value Name=\"email\" Type=\"2\">me@example.com</Value>\n"), std::string::npos);
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"me@example.com", "secret"}));
    EXPECT_EQ(getMarkerFolder(), "/luts");
    EXPECT_EQ(getValueFromReg("ProgramPath", false), "/opt/kolvane/app");
}

// A FIFO at the name would block every read of the preferences (and with it "Open Kolvane")
// forever: each case runs in a child process that an alarm ends.
TEST_F(PreferencesTest, AFifoIsNeitherReadNorReplaced) {
    ASSERT_EQ(::mkfifo(prefs.file.c_str(), 0600), 0);
    const int status = runInChild([] {
        ::alarm(10);
        if (getValueFromReg("ProgramPath", false) != "") return 1;
        if (getLoginPassword() != std::vector<std::string>{"", ""}) return 2;
        setMarkerFolder("/luts");
        return 0;
    });
    ASSERT_FALSE(WIFSIGNALED(status)) << "blocked on the FIFO until signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat info {};
    ASSERT_EQ(::lstat(prefs.file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A file this user cannot read still holds the application's settings: the template never
// replaces it. Run as an ordinary user in a child process (the superuser reads any file).
TEST_F(PreferencesTest, AFileThatCannotBeReadIsNotReplacedByTheTemplate) {
    const std::string text = preferencesWith({{"ProgramPath", "/opt/kolvane/app"}});
    prefs.write(text);
    ASSERT_EQ(::chmod(prefs.file.c_str(), 0600), 0);  // the superuser's own file
    for (const std::string& folder : {home.path(), home / ".config", prefs.folder}) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0) << "needs to run as root";
    }
    const int status = runInChild([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 100;
        if (getLoginPassword() != std::vector<std::string>{"", ""}) return 1;
        if (getMarkerFolder() != "") return 2;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(prefs.text(), text);
}

TEST_F(PreferencesTest, ARewriteThatCannotWriteItsBufferLeavesTheFileAsItWas) {
    const std::string text = preferencesWith({{"email", "kept@example.com"}});
    prefs.write(text);
    std::filesystem::create_directory(prefs.buffer);  // the buffer cannot be written
    saveLoginPassword("new@example.com", "pw");
    EXPECT_EQ(prefs.text(), text);
    EXPECT_EQ(getLoginPassword()[0], "kept@example.com");
}

TEST(PreferencesFolder, MissingFolderReadsEmptyAndCreatesNothing) {
    TempDir home;
    ScopedEnv homeEnv("HOME", home.path().c_str());
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(getMarkerFolder(), "");
    EXPECT_EQ(getPresetsPath(), "");
    saveLoginPassword("e", "p");
    setMarkerFolder("/f");
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(PreferencesFolder, UnsetHomeReadsEmptyAndWritesNothing) {
    ScopedEnv homeEnv("HOME", nullptr);
    EXPECT_EQ(preferencesFilePath(), "");
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"", ""}));
    setMarkerFolder("/f");
    EXPECT_EQ(getMarkerFolder(), "");
}

struct PresetsCase {
    const char* what;
    const char* programPath;  // null: no ProgramPath value at all
    std::string expected;
};
static void PrintTo(const PresetsCase& c, std::ostream* os) { *os << c.what; }

class PresetsPath : public PreferencesTest, public ::testing::WithParamInterface<PresetsCase> {};

TEST_P(PresetsPath, IsTheFolderOfTheProgramFollowedByPresets) {
    if (GetParam().programPath) {
        prefs.write(preferencesWith({{"ProgramPath", GetParam().programPath}}));
    } else {
        prefs.write(preferencesWith({}));
    }
    EXPECT_EQ(getPresetsPath(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetsPath,
    ::testing::Values(PresetsCase{"Slashes", "/a/b/app", "/a/b/Presets"},
                      PresetsCase{"Backslashes", "C:\\Kolvane\\Kolvane.exe", "C:\\Kolvane\\Presets"},
                      PresetsCase{"SlashWinsOverBackslash", "/a\\b/c\\app", "/a\\b/Presets"},
                      PresetsCase{"NoSeparator", "app", ""},
                      PresetsCase{"Empty", "", ""},
                      PresetsCase{"Missing", nullptr, ""}),
    [](const ::testing::TestParamInfo<PresetsCase>& info) { return std::string(info.param.what); });
