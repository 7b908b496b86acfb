// The client's pure parts: the login reply, request texts, settings, signature and replaceString.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "online/online_api.h"
#include "online/request_text.h"
#include "online/settings.h"
#include "tests/online/library_service.h"

namespace {

struct ReplyCase {
    const char* name;
    std::string reply;
    int code;
    bool signedIn;
    std::string session;
};

class LoginReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LoginReplyTest, ReadsCodeAndSession) {
    const ReplyCase& c = GetParam();
    const LoginReply r = parseLoginReply(c.reply);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.signedIn, c.signedIn);
    EXPECT_EQ(r.session, c.session);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LoginReplyTest,
    ::testing::Values(ReplyCase{"CodeAndSession", "1 abc", 1, true, "abc"},
                      ReplyCase{"FurtherPiecesIgnored", "1 abc def", 1, true, "abc"},
                      ReplyCase{"LineFeedStaysInSession", "2 abc\n", 2, true, "abc\n"},
                      ReplyCase{"ZeroRefuses", "0 abc", 0, false, ""},
                      ReplyCase{"BareCode", "7", 7, false, ""},
                      ReplyCase{"TrailingBlankIsOnePiece", "1 ", -5, false, ""},
                      ReplyCase{"Empty", "", -5, false, ""},
                      ReplyCase{"NegativeBareCode", "-1", -1, false, ""},
                      ReplyCase{"NegativeCodeWithText", "-3 x", -3, false, ""},
                      ReplyCase{"MinusAlone", "-", -5, false, ""},
                      ReplyCase{"DoubleMinus", "--1", -5, false, ""},
                      ReplyCase{"PlusSign", "+1", -5, false, ""},
                      ReplyCase{"LeadingBlank", " 1 abc", -5, false, ""},
                      ReplyCase{"Words", "abc def", -5, false, ""},
                      ReplyCase{"LargestInt", "2147483647 s", INT_MAX, true, "s"},
                      ReplyCase{"SmallestInt", "-2147483648", INT_MIN, false, ""},
                      ReplyCase{"TooLongWithSession", "99999999999 abc", -5, false, ""},
                      ReplyCase{"TooLongBare", "2147483648", -5, false, ""},
                      ReplyCase{"TooLongNegative", "-2147483649", -5, false, ""}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(PercentEncode, EncodesEveryByteOutsideTheUnreservedSet) {
    EXPECT_EQ(percentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(percentEncode("My Looks"), "My%20Looks");
    EXPECT_EQ(percentEncode("a&b #+=/?%"), "a%26b%20%23%2B%3D%2F%3F%25");
    EXPECT_EQ(percentEncode("\xc3\xbc\n"), "%C3%BC%0A");
    EXPECT_EQ(percentEncode(""), "");
}

TEST(RequestText, LoginBodyEncodesEmailAndPassword) {
    EXPECT_EQ(loginBody("ann b@example.com", "p&w=+ #"), "email=ann%20b%40example.com&password=p%26w%3D%2B%20%23&version=1");
    EXPECT_EQ(loginBody("", ""), "email=&password=&version=1");
}

TEST(RequestText, BrowseOfAFolderWithABlank) {
    EXPECT_EQ(browseUrl("https://h", "a@b.c", "SIG", "My Looks"),
              "https://h/lutbrowse.php?email=a%40b.c&desktop=1&session=SIG&folder=My%20Looks");
}

TEST(RequestText, BrowseOfTheRootEndsWithAnEmptyFolder) {
    EXPECT_EQ(browseUrl("https://h", "", "SIG", ""), "https://h/lutbrowse.php?email=&desktop=1&session=SIG&folder=");
}

TEST(RequestText, LutPresetAndIconRequests) {
    EXPECT_EQ(lutUrl("https://h", "e", "SIG", 42), "https://h/lutload.php?email=e&session=SIG&id=42");
    EXPECT_EQ(presetUrl("https://h", "e", "SIG", 42, "mac"),
              "https://h/lutload.php?email=e&session=SIG&id=42&preset=1&version=1PREMIER&os=mac");
    EXPECT_EQ(iconUrl("https://h", "e", "SIG", "Film Looks/Kodak"),
              "https://h/luticon.php?email=e&session=SIG&folder=Film%20Looks%2FKodak");
}

TEST(ReplaceString, ScansLeftToRightWithoutRescanningInsertedText) {
    EXPECT_EQ(replaceString("a b c", " ", "%20"), "a%20b%20c");
    EXPECT_EQ(replaceString("aa", "a", "aa"), "aaaa");
    EXPECT_EQ(replaceString("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceString("", " ", "%20"), "");
    EXPECT_EQ(replaceString("abc", "x", "y"), "abc");
    EXPECT_EQ(replaceString("abab", "ab", ""), "");
}

TEST(Settings, OriginIsSchemeHostAndPortOnly) {
    struct Case {
        const char* given;
        const char* origin;  // "" unset
    };
    const Case cases[] = {
        {"https://lib.example", "https://lib.example"},
        {"https://lib.example/", "https://lib.example"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443"},
        {"https://[::1]:8443", "https://[::1]:8443"},
        {"https://lib-2.example_x.org", "https://lib-2.example_x.org"},
        // Not an origin: the requests would go elsewhere, or carry what the value holds.
        {"https://127.0.0.1:8443//", ""},
        {"https://lib.example/api", ""},
        {"https://lib.example/api/", ""},
        {"https://lib.example?x=1", ""},
        {"https://lib.example/?x=1", ""},
        {"https://lib.example#top", ""},
        {"https://lib.example/#", ""},
        {"https://user:secret@lib.example", ""},
        {"https://user@lib.example", ""},
        {"https://@lib.example", ""},
        {"https://lib.example:", ""},
        {"https://lib.example:0", ""},
        {"https://lib.example:65536", ""},
        {"https://lib.example:443x", ""},
        {"https://lib.example:1:2", ""},
        {"https://lib example", ""},
        {"https://lib.example\\path", ""},
        {"https://lib.%65xample", ""},
        {"https://[::1", ""},
        {"https://[]", ""},
        {"http://lib.example", ""},
        {"ftp://lib.example", ""},
        {"lib.example", ""},
        {"https://", ""},
        {"https:///", ""},
        {"https://:443", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(validOrigin(c.given), c.origin) << c.given;
}

TEST(Settings, KeyMustHave86Characters) {
    EXPECT_EQ(validKey(std::string(86, 'k')), std::string(86, 'k'));
    EXPECT_EQ(validKey(std::string(85, 'k')), "");
    EXPECT_EQ(validKey(std::string(87, 'k')), "");
    EXPECT_EQ(validKey(""), "");
}

TEST(Settings, EnvironmentOverridesAndInvalidValuesReadAsUnset) {
    setenv("KOLVANE_LIBRARY_URL", "https://lib.example/", 1);
    setenv("KOLVANE_LIBRARY_KEY", onlinetest::kTestKey, 1);
    setenv("KOLVANE_LIBRARY_CA", "/tmp/ca.pem", 1);
    ServiceSettings s = readServiceSettings();
    EXPECT_EQ(s.origin, "https://lib.example");
    EXPECT_EQ(s.key, onlinetest::kTestKey);
    EXPECT_EQ(s.caBundle, "/tmp/ca.pem");

    setenv("KOLVANE_LIBRARY_URL", "http://lib.example", 1);
    setenv("KOLVANE_LIBRARY_KEY", "short", 1);
    unsetenv("KOLVANE_LIBRARY_CA");
    s = readServiceSettings();
    EXPECT_EQ(s.origin, "");
    EXPECT_EQ(s.key, "");
    EXPECT_EQ(s.caBundle, "");
}

// Expected values from an independent HMAC-SHA512 (Python's hmac module) with the test key.
TEST(Sign, MatchesAPublishedImplementation) {
    setenv("KOLVANE_LIBRARY_KEY", onlinetest::kTestKey, 1);
    const OnlineAPI api;
    EXPECT_EQ(api.sign("abcMy Looks"),
              "D7D897F147DEC999004A86C22F9F0C43E41D60E805B533EC5AABFB35D37C2AA82F9F49F7872041688C02236C8E160CEDD5"
              "3F7C81200D08D2C4D2A2BA132D4989");
    EXPECT_EQ(api.sign(""),
              "BC0BA42DA023A238C4DF91BEC2DE670D88968A39FB86C088613009CA3D1F2077BCA047BF45FE058D131BBC7EB29AADCC4C"
              "0E5866CF04081CA3BD97C3CB4E61EE");
    EXPECT_EQ(api.sign("sess\xc3\xbc \n"),
              "21698E818A6E1200BD8065F5F50D6ED38CFD53A2A7DBD9EC70A86DDE6B797BECE0483830899635A1FE7849B435FE78A6"
              "3756D451F16D0E5D9B9769BA3A5088A0");
    EXPECT_EQ(api.sign("abcMy Looks"), api.sign("abcMy Looks"));
}

TEST(OnlineAPITables, EndpointsLoginTextsAndNumbers) {
    const char* const paths[] = {"/lutlogin.php", "/lutbrowse.php", "/lutload.php", "/luticon.php", "/mobileimage.php",
                                 "/lutuse.php"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(OnlineAPI::getRequest(i), paths[i]);
    EXPECT_STREQ(OnlineAPI::getRequest(-1), "");
    EXPECT_STREQ(OnlineAPI::getRequest(6), "");

    for (int code : {0, 1, 2}) EXPECT_STREQ(OnlineAPI::getLoginError(code), "Success!");
    EXPECT_STREQ(OnlineAPI::getLoginError(-1), "Error: Incorrect Password!");
    EXPECT_STREQ(OnlineAPI::getLoginError(-2), "Error: Incorrect email!");
    EXPECT_STREQ(OnlineAPI::getLoginError(-3), "Too many login attempts. Please try again in 30 minutes.");
    EXPECT_STREQ(OnlineAPI::getLoginError(-4), "Client version is outdated, please update");
    for (int code : {-5, 3, 7, -6}) EXPECT_STREQ(OnlineAPI::getLoginError(code), "Error message: Incorrect E-Mail or Password");

    EXPECT_TRUE(OnlineAPI::is_number("0123456789"));
    for (const char* s : {"", "-1", "+1", "1 ", "1.5", " 1", "a"}) EXPECT_FALSE(OnlineAPI::is_number(s)) << s;
}

}  // namespace
