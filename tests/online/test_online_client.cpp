// The client against the loopback library service: login states, guest mode, the requests as they
// go out, the download caches and every way a transfer can fail.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "online/download_cache.h"
#include "online/online_api.h"
#include "online/reply_limits.h"
#include "online/request_text.h"
#include "tests/online/library_service.h"

namespace {


class OnlineClient : public onlinetest::LibraryServiceTest {
protected:
    // Each test starts with nothing downloaded in this process.
    void SetUp() override {
        LibraryServiceTest::SetUp();
        emptyDownloadCaches();
    }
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
    EXPECT_EQ(api.login("stall@test", "x"), -5) << "the service answers \"1 late\" only after 8 s";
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

// ---- a hostile or failing service ------------------------------------------------------------

constexpr size_t kMiB = 1024 * 1024;

// Each reply at the most it may hold arrives; one byte more fails the transfer and is not kept
// (the next client asks again). A new client each time: a failure without an answer quiets one.
TEST_F(OnlineClient, RepliesAreTakenUpToTheirCapAndFailOneBytePast) {
    struct Case {
        const char* what;
        std::function<size_t(OnlineAPI&)> download;  // the bytes handed out
        size_t expected;                              // 0: failed
        const char* prefix;                           // of the request that must go out again
    };
    const Case cases[] = {
        {"preset at 4 MiB", [](OnlineAPI& a) { return size_t(a.downloadLutPreset(905).size); }, 4 * kMiB, ""},
        {"preset past 4 MiB", [](OnlineAPI& a) { return size_t(a.downloadLutPreset(906).size); }, 0,
         "/lutload.php?"},
        {"icon at 8 MiB", [](OnlineAPI& a) { return size_t(a.donwloadIconFolder("Cap Icon").size); }, 8 * kMiB, ""},
        {"icon past 8 MiB", [](OnlineAPI& a) { return size_t(a.donwloadIconFolder("Over Icon").size); }, 0,
         "/luticon.php?"},
        {"LUT blob of 33^3", [](OnlineAPI& a) { return size_t(a.downloadLut(900).getDimSize()); }, 33, ""},
        {"listing at 8 MiB", [](OnlineAPI& a) { return a.lutBrowse("Cap Listing").size(); }, 1, ""},
        {"listing past 8 MiB",
         [](OnlineAPI& a) { return a.lutBrowse("Over Listing").is_null() ? size_t(0) : size_t(99); }, 0, ""},
    };
    for (const Case& c : cases) {
        OnlineAPI api;
        api.loginAsGuest();
        EXPECT_EQ(c.download(api), c.expected) << c.what;
        if (*c.prefix == '\0') continue;
        const size_t before = service->count(c.prefix);
        OnlineAPI again;
        again.loginAsGuest();
        EXPECT_EQ(c.download(again), 0u) << c.what;
        EXPECT_EQ(service->count(c.prefix), before + 1) << c.what << ": a reply past its cap is not kept";
    }

    OnlineAPI login;
    EXPECT_EQ(login.login("cap@test", "x"), 1) << "a login reply of 64 KiB";
    EXPECT_EQ(login.login("overcap@test", "x"), -5) << "a login reply of 64 KiB and a byte";
}

// Bodies without end: each transfer ends once its cap is passed. What the service had sent by then
// is the cap plus what the sockets buffer, never the hundreds of MiB of a time limit.
TEST_F(OnlineClient, EndlessRepliesEndAtTheirCap) {
    constexpr size_t kBuffered = 32 * kMiB;
    {
        OnlineAPI api;
        EXPECT_EQ(api.login("endless@test", "x"), -5);
        EXPECT_LT(service->bytesSentBeforeHangUp("/lutlogin.php"), 64 * 1024 + kBuffered);
    }
    {
        OnlineAPI api;
        api.loginAsGuest();
        EXPECT_TRUE(api.lutBrowse("Endless").is_null());
        EXPECT_LT(service->bytesSentBeforeHangUp("/lutbrowse.php?"), 8 * kMiB + kBuffered);
    }
    {
        OnlineAPI api;
        api.loginAsGuest();
        EXPECT_EQ(api.downloadLut(902).getDimSize(), 2) << "a 2^3 header, then bytes without end: read to 1,000";
        EXPECT_LT(service->bytesSentBeforeHangUp("/lutload.php?"), 1000 + kBuffered);
    }
    {
        OnlineAPI api;
        api.loginAsGuest();
        EXPECT_EQ(api.downloadLutPreset(907).size, 0u);
        EXPECT_LT(service->bytesSentBeforeHangUp("/lutload.php?"), 4 * kMiB + kBuffered);
    }
}

// A LUT reply is read as far as its header needs and no further, and decoded from those bytes:
// what follows a blob is never looked at, and a reply that is no LUT is the empty LUT. Each is an
// answer: it is kept, and the press goes on.
TEST_F(OnlineClient, LutReplyIsReadAsFarAsItsHeaderNeedsAndThePressGoesOn) {
    struct Case {
        int id;
        int edge;
        int colour;  // of every entry (0..255, all three channels); -1: the service's colour of id
        const char* what;
    };
    const Case cases[] = {
        {901, 33, -1, "a blob of 33^3 and a byte"},
        {911, 2, -1, "a blob of 2^3 and 64 KiB more"},
        {915, 2, -1, "a blob of 2^3 in a reply that declares 1 GiB"},
        {902, 2, 0x7f, "a 2^3 header, then bytes without end"},
        {910, 0, 0, "a 2 KB error page with status 200"},
    };
    OnlineAPI api;  // one press for all of them
    api.loginAsGuest();
    for (const Case& c : cases) {
        const Lut lut = api.downloadLut(c.id);
        ASSERT_EQ(lut.getDimSize(), c.edge) << c.what;
        if (c.edge > 0) {
            const onlinetest::Rgb8 own = onlinetest::lutColour(c.id);
            const onlinetest::Rgb8 expected = c.colour < 0 ? own : onlinetest::Rgb8{c.colour, c.colour, c.colour};
            const size_t last = static_cast<size_t>(c.edge) * c.edge * c.edge - 1;
            for (size_t entry : {size_t(0), last}) {
                EXPECT_FLOAT_EQ(lut.getData()[4 * entry], expected.r / 255.0f) << c.what;
                EXPECT_FLOAT_EQ(lut.getData()[4 * entry + 1], expected.g / 255.0f) << c.what;
                EXPECT_FLOAT_EQ(lut.getData()[4 * entry + 2], expected.b / 255.0f) << c.what;
            }
        }
        const size_t before = service->count("/lutload.php?");
        EXPECT_EQ(api.downloadLut(c.id).getDimSize(), c.edge) << c.what;
        EXPECT_EQ(service->count("/lutload.php?"), before) << c.what << ": kept, not asked again";
    }
    EXPECT_EQ(api.downloadLut(912).getDimSize(), 2) << "the press goes on";
    EXPECT_LT(service->bytesSentBeforeHangUp("/lutload.php?"), 1000 + 32 * kMiB) << "902 was not read on";
}

// Every element of a listing's array counts, whatever it names; a listing of more than 10,000
// fails as a reply past its cap does, and the rest of the press sends nothing.
TEST_F(OnlineClient, ListingHoldsAtMostTenThousandEntries) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_EQ(api.lutBrowse("Many/10000").size(), 10000u);
    const nlohmann::json mixed = api.lutBrowse("Mixed/10000");
    ASSERT_TRUE(mixed.is_array());
    EXPECT_EQ(mixed.size(), 10000u);
    EXPECT_EQ(mixed[1]["id"], "-1");
    EXPECT_EQ(mixed[2]["id"], "-2");
    const size_t before = service->requests().size();
    EXPECT_TRUE(api.lutBrowse("Mixed/10001").is_null());
    EXPECT_EQ(api.downloadLut(96).getDimSize(), 0);
    EXPECT_TRUE(api.lutBrowse("My Looks").is_null());
    EXPECT_EQ(service->requests().size(), before + 1) << "nothing after the listing";

    for (const char* folder : {"Many/10001", "Flat"}) {  // Flat: millions of "{}" under the byte cap
        api.beginPress();
        EXPECT_TRUE(api.lutBrowse(folder).is_null()) << folder;
    }
    api.beginPress();
    EXPECT_TRUE(api.lutBrowse("My Looks").is_array()) << "a new press sends again";
}

TEST(ListingScan, CountsTheElementsOfTheTopLevelArrayOnly) {
    struct Case {
        const char* text;
        size_t entries;
    };
    const Case cases[] = {
        {"[]", 0},
        {" [ ] ", 0},
        {"[{}]", 1},
        {"[ {\"id\":\"1\",\"a\":[1,2,3]} , \"x,y]\" ,[4,5], 6,null ]", 5},
        {"{\"a\":1,\"b\":[1,2]}", 0},
        {"\"[1,2]\"", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        const ListingScan scan = scanListing(c.text, kListingDepth);
        EXPECT_TRUE(scan.nestingWithin) << c.text;
        EXPECT_EQ(scan.entries, c.entries) << c.text;
    }
}

TEST_F(OnlineClient, ListingNestedDeeperThanAListingMayIsRefused) {
    OnlineAPI api;
    api.loginAsGuest();
    const nlohmann::json deep = api.lutBrowse("Deep");  // 4 MiB of brackets, valid JSON
    EXPECT_FALSE(deep.is_null());
    EXPECT_FALSE(deep.is_array());
    // Brackets inside strings are text, and a listing as deep as one may be is read.
    EXPECT_TRUE(scanListing("[{\"lutname\":\"[[[[\\\"[[\"}]", 2).nestingWithin);
    EXPECT_TRUE(scanListing(std::string(64, '[') + std::string(64, ']'), 64).nestingWithin);
    EXPECT_FALSE(scanListing(std::string(65, '[') + std::string(65, ']'), 64).nestingWithin);
    EXPECT_FALSE(scanListing("]" + std::string(100, '['), 64).nestingWithin);
}

TEST_F(OnlineClient, AnswerThatNeverComesEndsTheTransferAndQuietsTheClient) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_TRUE(api.lutBrowse("Silent").is_null()) << "the request is read and never answered";
    const size_t before = service->requests().size();
    EXPECT_EQ(api.downloadLut(10).getDimSize(), 0);
    EXPECT_EQ(api.downloadLutPreset(10).size, 0u);
    EXPECT_TRUE(api.lutBrowse("My Looks").is_null());
    EXPECT_EQ(api.login("one@test", "x"), -5);
    EXPECT_EQ(service->requests().size(), before) << "the rest of the press sends nothing";

    api.beginPress();
    EXPECT_EQ(api.login("one@test", "x"), 1);
    EXPECT_TRUE(api.lutBrowse("My Looks").is_array());
}

TEST_F(OnlineClient, ServiceThatNeverSpeaksEndsTheFirstTransferAndSendsNoOther) {
    setenv("KOLVANE_LIBRARY_URL", ("https://127.0.0.1:" + std::to_string(service->mutePort())).c_str(), 1);
    const size_t connections = service->muteConnections();
    OnlineAPI api;
    EXPECT_EQ(api.login("one@test", "x"), -5);
    api.loginAsGuest();
    EXPECT_TRUE(api.lutBrowse("My Looks").is_null());
    EXPECT_EQ(api.downloadLut(11).getDimSize(), 0);
    EXPECT_EQ(service->muteConnections(), connections + 1);
    // Pointed at the service again, the same client stays quiet until a new press.
    setenv("KOLVANE_LIBRARY_URL", service->origin().c_str(), 1);
    OnlineAPI reachable;  // made now: it reads the setting
    reachable.loginAsGuest();
    EXPECT_EQ(reachable.downloadLut(11).getDimSize(), 2);
}

TEST_F(OnlineClient, DripEndsAsAStall) {
    {
        OnlineAPI api;
        EXPECT_EQ(api.login("drip@test", "x"), -5) << "\"1 drip\", a byte every two seconds";
    }
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_TRUE(api.lutBrowse("Drip").is_null());
    const size_t before = service->requests().size();
    EXPECT_EQ(api.downloadLut(12).getDimSize(), 0);
    EXPECT_EQ(service->requests().size(), before);
}

// A press spends at most its limit on its transfers: a download still running then is cut, is not
// kept, and the rest of the press sends nothing; once the time is up nothing goes out at all.
TEST_F(OnlineClient, PressEndsItsTransfersAtItsLimit) {
    OnlineAPI api;
    api.setPressLimit(std::chrono::seconds(4));
    api.loginAsGuest();
    EXPECT_EQ(api.downloadLut(913).getDimSize(), 2);
    EXPECT_EQ(api.downloadLut(903).getDimSize(), 0) << "107,899 bytes over about 6.5 s: cut at 4 s";
    const size_t before = service->requests().size();
    EXPECT_EQ(api.downloadLut(914).getDimSize(), 0);
    EXPECT_EQ(service->requests().size(), before) << "the rest of the press sends nothing";
    EXPECT_FALSE(api.cachedLut(903)) << "a cut download is not kept";

    // A press whose time ran out while nothing was sent sends nothing either; a new press has its
    // time again.
    api.beginPress();
    api.setPressLimit(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(api.downloadLut(914).getDimSize(), 0);
    EXPECT_EQ(service->requests().size(), before);
    api.setPressLimit(kPressLimit);
    api.beginPress();
    EXPECT_EQ(api.downloadLut(914).getDimSize(), 2);
    EXPECT_EQ(service->requests().size(), before + 1);
}

TEST_F(OnlineClient, DownloadThatKeepsArrivingIsNotCutAtTheStallTime) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_EQ(api.downloadLut(903).getDimSize(), 33) << "107,899 bytes in pieces over about 6.5 s";
}

TEST_F(OnlineClient, ErrorStatusIsAnAnswerAndThePressGoesOn) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_EQ(api.downloadLutPreset(41).size, 0u) << "500";
    EXPECT_EQ(api.downloadLut(41).getDimSize(), 0) << "500";
    EXPECT_TRUE(api.lutBrowse("My Looks").is_array());
    EXPECT_EQ(api.donwloadIconFolder("Nowhere").size, 0u) << "404";
    EXPECT_EQ(api.downloadLut(13).getDimSize(), 2);
}

// The look-ups a drawing pass may make: they give what a download kept, and never send.
TEST_F(OnlineClient, CacheLookUpsSendNothingAndGiveWhatADownloadKept) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_FALSE(api.cachedLut(14));
    EXPECT_FALSE(api.cachedIcon("My Looks"));
    EXPECT_EQ(service->requests().size(), 0u);

    const Lut lut = api.downloadLut(14);
    const MemoryStruct icon = api.donwloadIconFolder("My Looks");
    const std::string iconBytes(reinterpret_cast<const char*>(icon.memory), icon.size);
    api.downloadLut(70);  // a whole reply that is no LUT: kept as the empty LUT
    api.downloadLut(41);  // 500: not kept
    api.donwloadIconFolder("Nowhere");  // 404: not kept
    const size_t sent = service->requests().size();
    ASSERT_EQ(sent, 5u);

    const std::optional<Lut> kept = api.cachedLut(14);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getData(), lut.getData());
    EXPECT_EQ(kept->getDimSize(), 2);
    const std::optional<MemoryStruct> keptIcon = api.cachedIcon("My Looks");
    ASSERT_TRUE(keptIcon);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(keptIcon->memory), keptIcon->size), iconBytes);
    const std::optional<Lut> empty = api.cachedLut(70);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getDimSize(), 0);
    EXPECT_FALSE(api.cachedLut(41));
    EXPECT_FALSE(api.cachedIcon("Nowhere"));
    OnlineAPI other;  // the caches are the process's
    EXPECT_TRUE(other.cachedLut(14));
    EXPECT_EQ(service->requests().size(), sent);
}

// A CA setting that cannot be read as one trusts nothing: the transfer fails before a request goes
// out.
TEST_F(OnlineClient, UnreadableCaSettingSendsNothing) {
    const std::string notACa = service->folder() + "/not a ca.pem";
    std::ofstream(notACa) << "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n";
    for (const std::string& setting : {service->folder() + "/missing.pem", notACa, service->folder()}) {
        setenv("KOLVANE_LIBRARY_CA", setting.c_str(), 1);
        OnlineAPI api;
        EXPECT_EQ(api.login("one@test", "x"), -5) << setting;
        OnlineAPI guest;
        guest.loginAsGuest();
        EXPECT_TRUE(guest.lutBrowse("My Looks").is_null()) << setting;
    }
    EXPECT_EQ(service->requests().size(), 0u);
}

// libcurl's built-in folder of roots and its built-in CA file ("" when it has none).
struct BuiltInRoots {
    std::string folder;
    std::string file;
};

BuiltInRoots builtInRoots() {
    BuiltInRoots roots;
    if (CURL* handle = curl_easy_init()) {
        char* path = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_CAPATH, &path) == CURLE_OK && path) roots.folder = path;
        path = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &path) == CURLE_OK && path) roots.file = path;
        curl_easy_cleanup(handle);
    }
    return roots;
}

// The service's CA, hashed, in the folder of roots libcurl was built with, for one child process
// (a private mount namespace binds a folder over it; the built-in CA file, when it lies in that
// folder, holds another CA there): the client run there trusts the service without the setting,
// refuses it when the setting names another CA, and trusts it again when the setting names the
// service's own.
TEST_F(OnlineClient, CaSettingIsTheOnlyTrustedRoot) {
    const BuiltInRoots builtIn = builtInRoots();
    // Debian's libcurl keeps its roots in a folder; without one, or without a private mount
    // namespace (unshare -m needs root or CAP_SYS_ADMIN), this rule has no other test: fail.
    ASSERT_FALSE(builtIn.folder.empty()) << "libcurl has no built-in folder of roots here";
    ASSERT_EQ(onlinetest::runProgram({"unshare", "-m", "true"}), 0) << "no private mount namespace can be made here";

    const std::string otherCa = service->folder() + "/other-ca.pem";
    // Named apart from the service's: the roots are found by their names.
    onlinetest::makeCertificate(otherCa, service->folder() + "/other-key.pem", "Another CA");
    const std::string roots = service->folder() + "/roots";
    ASSERT_EQ(mkdir(roots.c_str(), 0700), 0);
    std::ofstream(roots + "/service.pem") << std::ifstream(service->caFile()).rdbuf();
    ASSERT_EQ(onlinetest::runProgram({"openssl", "rehash", roots}), 0);
    const std::string folderPrefix = builtIn.folder + (builtIn.folder.back() == '/' ? "" : "/");
    if (builtIn.file.rfind(folderPrefix, 0) == 0)
        std::ofstream(roots + "/" + builtIn.file.substr(folderPrefix.size())) << std::ifstream(otherCa).rdbuf();

    const auto listInPrivateRoots = [&](const char* caSetting) {
        if (caSetting) setenv("KOLVANE_LIBRARY_CA", caSetting, 1);
        else unsetenv("KOLVANE_LIBRARY_CA");
        return onlinetest::runProgram({"unshare", "-m", "sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$3\" \"$4\"",
                                       "sh", roots, builtIn.folder, CA_PATH_PROBE, "My Looks"});
    };
    ASSERT_EQ(listInPrivateRoots(nullptr), 0) << "the folder of roots holds the service's CA";
    const size_t listed = service->count("/lutbrowse.php?");
    EXPECT_EQ(listInPrivateRoots(otherCa.c_str()), 1) << "another CA named: the folder of roots is not trusted";
    EXPECT_EQ(service->count("/lutbrowse.php?"), listed) << "nothing of the refused request arrived";
    EXPECT_EQ(listInPrivateRoots(service->caFile().c_str()), 0);
    EXPECT_EQ(service->count("/lutbrowse.php?"), listed + 1);
}

// ---- the caches' budget --------------------------------------------------------------------

TEST(DownloadCacheBudget, LeastRecentlyUsedLeavesFirstAcrossCaches) {
    CacheBudget budget(1000);
    DownloadCache<int, std::string> numbers(budget, [](const std::string& v) { return v.size(); });
    DownloadCache<std::string, std::string> names(budget, [](const std::string& v) { return v.size(); });
    int fetches = 0;
    auto fetch = [&](size_t n) {
        return [&fetches, n] {
            ++fetches;
            return std::optional<std::string>(std::string(n, 'x'));
        };
    };
    EXPECT_EQ(numbers.lookUpOrFetch(1, fetch(400))->size(), 400u);
    EXPECT_EQ(names.lookUpOrFetch("a", fetch(300))->size(), 300u);  // its key's 2 bytes count too
    EXPECT_EQ(budget.used(), 702u);
    numbers.lookUpOrFetch(1, fetch(400));  // a use: now "a" is the oldest
    EXPECT_EQ(fetches, 2);
    numbers.lookUpOrFetch(2, fetch(400));  // 1102 > 1000: "a" leaves
    EXPECT_FALSE(names.holds("a"));
    EXPECT_TRUE(numbers.holds(1));
    EXPECT_TRUE(numbers.holds(2));
    EXPECT_EQ(budget.used(), 800u);
    names.lookUpOrFetch("b", fetch(500));  // 1302: 1 leaves, and that is enough
    EXPECT_FALSE(numbers.holds(1));
    EXPECT_TRUE(numbers.holds(2));
    EXPECT_TRUE(names.holds("b"));
    EXPECT_EQ(budget.used(), 902u);
    names.lookUpOrFetch("c", fetch(997));  // everything else leaves
    EXPECT_FALSE(numbers.holds(2));
    EXPECT_FALSE(names.holds("b"));
    EXPECT_EQ(budget.used(), 999u);

    // Larger than the whole budget: handed out, not kept, nothing evicted.
    EXPECT_EQ(numbers.lookUpOrFetch(3, fetch(1001))->size(), 1001u);
    EXPECT_FALSE(numbers.holds(3));
    EXPECT_TRUE(names.holds("c"));
    // Nothing fetched: nothing kept.
    EXPECT_FALSE(numbers.lookUpOrFetch(4, [] { return std::optional<std::string>(); }));
    EXPECT_FALSE(numbers.holds(4));
    EXPECT_LE(budget.used(), budget.limit());
}

}  // namespace
