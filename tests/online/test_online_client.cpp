// The client against the loopback library service: login states, guest mode, the requests as they
// go out, the download caches and every way a transfer can fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "online/online_api.h"
#include "online/request_text.h"
#include "tests/online/library_service.h"

namespace {


class OnlineClient : public onlinetest::LibraryServiceTest {
protected:
    static std::string lastTarget() { return service->requests().back().target; }
};

struct WireCase {
    const char* email;
    int code;
    bool signedIn;
};

TEST_F(OnlineClient, LoginCodesAsTheServiceSendsThem) {
    const WireCase cases[] = {{"one@test", 1, true},     {"three@test", 1, true},    {"zero@test", 0, false},
                              {"seven@test", 7, false},  {"blank@test", -5, false},  {"empty@test", -5, false},
                              {"minus1@test", -1, false}, {"minus3@test", -3, false}, {"dash@test", -5, false},
                              {"dashdash@test", -5, false}, {"plus@test", -5, false}, {"huge@test", -5, false},
                              {"nobody@test", -2, false}, {"error@test", -5, false}};
    for (const WireCase& c : cases) {
        OnlineAPI api;
        EXPECT_EQ(api.login(c.email, "any"), c.code) << c.email;
        EXPECT_EQ(api.isAuth(), c.signedIn) << c.email;
        EXPECT_EQ(api.getLastEmail(), c.signedIn ? c.email : "") << c.email;
    }
}

TEST_F(OnlineClient, SignedInRefusedAndSignedInAgain) {
    OnlineAPI api;
    EXPECT_FALSE(api.isAuth());
    EXPECT_EQ(api.login("one@test", "x"), 1);
    EXPECT_TRUE(api.isAuth());
    EXPECT_EQ(api.getLastEmail(), "one@test");

    // Refused: the session goes, the e-mail of the last successful login stays.
    EXPECT_EQ(api.login("zero@test", "x"), 0);
    EXPECT_FALSE(api.isAuth());
    EXPECT_EQ(api.getLastEmail(), "one@test");
    EXPECT_TRUE(api.lutBrowse("My Looks").is_null()) << "an empty session no longer signs for one@test";

    EXPECT_EQ(api.login("seven@test", "x"), 7);
    EXPECT_FALSE(api.isAuth());
    EXPECT_EQ(api.getLastEmail(), "one@test");
}

TEST_F(OnlineClient, PasswordWithReservedCharactersReachesTheServiceAsItIs) {
    OnlineAPI api;
    EXPECT_EQ(api.login("ann@example.com", "pa ss&#+="), 1);
    EXPECT_EQ(service->requests().back().body, "email=ann%40example.com&password=pa%20ss%26%23%2B%3D&version=1");
    EXPECT_TRUE(api.isAuth());
    EXPECT_EQ(api.login("ann@example.com", "pa ss"), -1);
}

TEST_F(OnlineClient, SessionIsTakenByteForByteAndSignsTheRequests) {
    OnlineAPI api;
    EXPECT_EQ(api.login("bob@example.com", "hunter2"), 2);  // the reply ends with a line feed
    const nlohmann::json reply = api.lutBrowse("My Looks");
    ASSERT_TRUE(reply.is_array()) << "the service checks the signature over the session with its line feed";
    EXPECT_EQ(reply.size(), 4u);
    EXPECT_EQ(lastTarget(), "/lutbrowse.php?email=bob%40example.com&desktop=1&session=" +
                                api.sign("bob-session\nMy Looks") + "&folder=My%20Looks");
}

TEST_F(OnlineClient, EmptyEmailIsPostedGuestModeIsNot) {
    OnlineAPI api;
    const size_t before = service->count("/lutlogin.php");
    EXPECT_EQ(api.login("", ""), -2);
    EXPECT_EQ(service->count("/lutlogin.php"), before + 1);

    EXPECT_EQ(api.login("one@test", "x"), 1);
    EXPECT_EQ(api.loginAsGuest(), 1);
    EXPECT_EQ(service->count("/lutlogin.php"), before + 2) << "guest mode sends nothing";
    EXPECT_EQ(api.getLastEmail(), "");
    EXPECT_FALSE(api.isAuth());

    const nlohmann::json root = api.lutBrowse("");
    ASSERT_TRUE(root.is_array());
    EXPECT_EQ(lastTarget(), "/lutbrowse.php?email=&desktop=1&session=" + api.sign(std::string(GuestTicket)) + "&folder=");
}

TEST_F(OnlineClient, FolderWithReservedCharactersIsEncodedAndSignedAsItIs) {
    OnlineAPI api;
    api.loginAsGuest();
    const std::string folder = "a&b #+=/\xc3\xbc";
    const nlohmann::json reply = api.lutBrowse(folder.c_str());
    ASSERT_TRUE(reply.is_array());
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0]["lutname"], "Encoded");
    EXPECT_NE(lastTarget().find("&folder=a%26b%20%23%2B%3D%2F%C3%BC"), std::string::npos) << lastTarget();
}

TEST_F(OnlineClient, ReplyThatIsNotJsonIsNeitherNullNorAnArray) {
    OnlineAPI api;
    api.loginAsGuest();
    const nlohmann::json reply = api.lutBrowse("Not Json");
    EXPECT_FALSE(reply.is_null());
    EXPECT_FALSE(reply.is_array());
}

TEST_F(OnlineClient, WrongSignatureIsRefusedAndGivesNull) {
    setenv("KOLVANE_LIBRARY_KEY", std::string(86, 'w').c_str(), 1);
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_TRUE(api.lutBrowse("My Looks").is_null());
    EXPECT_EQ(lastTarget().rfind("/lutbrowse.php?", 0), 0u);
}

TEST_F(OnlineClient, NoUsableSettingsSendNothing) {
    const size_t before = service->requests().size();
    for (const char* origin : {"", "http://127.0.0.1:1", "127.0.0.1"}) {
        setenv("KOLVANE_LIBRARY_URL", origin, 1);
        OnlineAPI api;
        EXPECT_EQ(api.login("one@test", "x"), -5);
        api.loginAsGuest();
        EXPECT_TRUE(api.lutBrowse("My Looks").is_null());
        EXPECT_EQ(api.downloadLut(90).getDimSize(), 0);
    }
    setenv("KOLVANE_LIBRARY_URL", service->origin().c_str(), 1);
    setenv("KOLVANE_LIBRARY_KEY", "too short", 1);
    OnlineAPI api;
    EXPECT_EQ(api.login("one@test", "x"), -5);
    EXPECT_EQ(service->requests().size(), before);
}

TEST_F(OnlineClient, UntrustedCertificateFailsEveryRequest) {
    unsetenv("KOLVANE_LIBRARY_CA");  // the system's trust store does not know the test certificate
    OnlineAPI api;
    EXPECT_EQ(api.login("one@test", "x"), -5);
    api.loginAsGuest();
    EXPECT_TRUE(api.lutBrowse("My Looks").is_null());
    EXPECT_EQ(api.downloadLut(91).getDimSize(), 0);
    EXPECT_EQ(api.downloadLutPreset(91).size, 0u);
    EXPECT_EQ(api.donwloadIconFolder("My Looks").size, 0u);
    EXPECT_EQ(service->count("/"), 0u) << "no request got past the handshake";

    // Nothing of that was kept: with the certificate trusted the same downloads arrive.
    setenv("KOLVANE_LIBRARY_CA", service->caFile().c_str(), 1);
    OnlineAPI trusting;
    trusting.loginAsGuest();
    EXPECT_EQ(trusting.downloadLut(91).getDimSize(), 2);
    EXPECT_GT(trusting.downloadLutPreset(91).size, 0u);
}

TEST_F(OnlineClient, ClosedPortGivesEmptyRepliesThatAreNotKept) {
    setenv("KOLVANE_LIBRARY_URL", ("https://127.0.0.1:" + std::to_string(onlinetest::closedPort())).c_str(), 1);
    OnlineAPI api;
    EXPECT_EQ(api.login("one@test", "x"), -5);
    EXPECT_FALSE(api.isAuth());
    api.loginAsGuest();
    EXPECT_TRUE(api.lutBrowse("").is_null());
    EXPECT_EQ(api.downloadLut(92).getDimSize(), 0);
    const MemoryStruct preset = api.downloadLutPreset(92);
    EXPECT_EQ(preset.size, 0u);
    ASSERT_NE(preset.memory, nullptr);
    EXPECT_EQ(preset.memory[0], 0);

    setenv("KOLVANE_LIBRARY_URL", service->origin().c_str(), 1);
    OnlineAPI reachable;
    reachable.loginAsGuest();
    EXPECT_EQ(reachable.downloadLut(92).getDimSize(), 2);
    EXPECT_EQ(service->count("/lutload.php?"), 1u);
}

TEST_F(OnlineClient, StalledLoginEndsAtTheTimeOut) {
    OnlineAPI api;
    EXPECT_EQ(api.login("stall@test", "x"), -5) << "the service answers \"1 late\" only after 6 s";
    EXPECT_FALSE(api.isAuth());
}

TEST_F(OnlineClient, LutIsDownloadedOncePerProcessAndSharesItsTable) {
    OnlineAPI first;
    first.loginAsGuest();
    const Lut a = first.downloadLut(10);
    EXPECT_EQ(lastTarget(), "/lutload.php?email=&session=" + first.sign(std::string(GuestTicket) + "10") + "&id=10");
    OnlineAPI second;  // another client: the cache is the process's
    const Lut b = second.downloadLut(10);
    EXPECT_EQ(service->count("/lutload.php?"), 1u);
    ASSERT_EQ(a.getDimSize(), 2);
    EXPECT_EQ(a.getData(), b.getData());
    const onlinetest::Rgb8 colour = onlinetest::lutColour(10);
    for (int entry = 0; entry < 8; ++entry) {
        EXPECT_FLOAT_EQ(a.getData()[4 * entry], colour.r / 255.0f);
        EXPECT_FLOAT_EQ(a.getData()[4 * entry + 1], colour.g / 255.0f);
        EXPECT_FLOAT_EQ(a.getData()[4 * entry + 2], colour.b / 255.0f);
        EXPECT_FLOAT_EQ(a.getData()[4 * entry + 3], 1.0f);
    }
}

TEST_F(OnlineClient, PresetRequestAndItsCache) {
    OnlineAPI api;
    ASSERT_EQ(api.login("one@test", "x"), 1);
    const MemoryStruct preset = api.downloadLutPreset(42);
    const std::string target = lastTarget();
    const std::string tail = "&id=42&preset=1&version=1PREMIER&os=mac";
    ASSERT_GE(target.size(), tail.size());
    EXPECT_EQ(target.substr(target.size() - tail.size()), tail);
    EXPECT_EQ(target, "/lutload.php?email=one%40test&session=" + api.sign("abc42") + tail);
    const std::string expected("PRESET-42\0\x01\xff", 12);
    ASSERT_EQ(preset.size, expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(preset.memory), preset.size), expected);
    EXPECT_EQ(preset.memory[preset.size], 0);

    const MemoryStruct again = api.downloadLutPreset(42);
    EXPECT_EQ(again.memory, preset.memory);
    EXPECT_EQ(service->count("/lutload.php?"), 1u);
}

TEST_F(OnlineClient, FailedDownloadsAreTriedAgainOnTheNextCall) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_EQ(api.downloadLut(60).getDimSize(), 0) << "the service answers 503 the first time";
    EXPECT_EQ(api.downloadLut(60).getDimSize(), 2);
    EXPECT_EQ(api.downloadLut(60).getDimSize(), 2);
    EXPECT_EQ(api.downloadLutPreset(60).size, 0u);
    EXPECT_EQ(api.downloadLutPreset(60).size, 12u);
    EXPECT_EQ(api.downloadLutPreset(60).size, 12u);
    EXPECT_EQ(service->count("/lutload.php?"), 4u);
}

TEST_F(OnlineClient, WholeReplyThatIsNotALutIsKeptAsTheEmptyLut) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_EQ(api.downloadLut(70).getDimSize(), 0);
    EXPECT_EQ(api.downloadLut(70).getDimSize(), 0);
    EXPECT_EQ(service->count("/lutload.php?"), 1u);
}

TEST_F(OnlineClient, FolderIconsAreKeptPerFolder) {
    OnlineAPI api;
    api.loginAsGuest();
    const MemoryStruct icon = api.donwloadIconFolder("Film Looks/Kodak");
    ASSERT_GT(icon.size, 8u);
    EXPECT_EQ(std::memcmp(icon.memory, "\x89PNG", 4), 0);
    EXPECT_EQ(lastTarget(), "/luticon.php?email=&session=" + api.sign(std::string(GuestTicket) + "Film Looks/Kodak") +
                                "&folder=Film%20Looks%2FKodak");
    EXPECT_EQ(api.donwloadIconFolder("Film Looks/Kodak").memory, icon.memory);
    EXPECT_EQ(service->count("/luticon.php?"), 1u);

    // A folder without an icon answers 404: nothing kept, asked again.
    EXPECT_EQ(api.donwloadIconFolder("Nowhere").size, 0u);
    EXPECT_EQ(api.donwloadIconFolder("Nowhere").size, 0u);
    EXPECT_EQ(service->count("/luticon.php?"), 3u);
}

}  // namespace
