// The online client of the Windows DLL (WinHTTP, BCrypt, the exclusive-root chain check) against
// the loopback library, which the library_service fixture starts: signed requests, a login,
// downloads, the CA setting as the only trusted root, and the limits every transfer and press keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "online/online_api.h"
#include "online/request_text.h"
#include "online/signature.h"
#include "online/transfer.h"
#include "tests/windows/loopback_library.h"
#include "tests/windows/windows_test_support.h"

namespace {

using wintest::LoopbackLibrary;
using wintest::setEnvironment;

class WindowsOnlineClient : public ::testing::Test {
protected:
    void SetUp() override { library.useIt(); }
    std::string lastTarget(const std::string& kind) const {
        std::string target;
        for (const wintest::LoggedLine& line : library.log())
            if (line.kind == kind) target = line.target;
        return target;
    }
    LoopbackLibrary library;
};

TEST(WindowsSignature, IsHmacSha512InUpperCaseHexadecimal) {
    // Published HMAC-SHA-512 values: a short key, a key of text, a key longer than the block.
    EXPECT_EQ(hmacSha512Hex(std::string(20, '\x0b'), "Hi There"),
              "87AA7CDEA5EF619D4FF0B4241A1D6CB02379F4E2CE4EC2787AD0B30545E17CDE"
              "DAA833B7D6B8A702038B274EAEA3F4E4BE9D914EEB61F1702E696C203A126854");
    EXPECT_EQ(hmacSha512Hex("Jefe", "what do ya want for nothing?"),
              "164B7A7BFCF819E2E395FBE73B56E0A387BD64222E831FD610270CD7EA250554"
              "9758BF75C05A994A6D034F65F8F0E6FDCAEAB1A34D4A6B4B636E070A38BCE737");
    EXPECT_EQ(hmacSha512Hex(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "80B24263C7C1A3EBB71493C1DD7BE8B49B46D1F41B4AEEC1121B013783F8F352"
              "6B56D037E05F2598BD0FD2215D6A1E5295E64F73F63F0AEC8B915A985D786598");
}

TEST_F(WindowsOnlineClient, SignedListingOfAFolder) {
    OnlineAPI api;
    const nlohmann::json listing = api.lutBrowse("My Looks");
    ASSERT_TRUE(listing.is_array()) << "the service refuses a wrong signature";
    EXPECT_EQ(listing.size(), 4u);
    EXPECT_EQ(lastTarget("GET"), "/lutbrowse.php?email=&desktop=1&session=" + api.sign("My Looks") + "&folder=My%20Looks");
}

TEST_F(WindowsOnlineClient, LoginPostsItsFormAndItsSessionSignsWhatFollows) {
    OnlineAPI api;
    EXPECT_EQ(api.login("ann@example.com", "wrong"), -1);
    EXPECT_FALSE(api.isAuth());
    EXPECT_EQ(api.login("ann@example.com", "pa ss&#+="), 1);
    EXPECT_TRUE(api.isAuth());
    const std::vector<wintest::LoggedLine> log = library.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind, "POST");
    EXPECT_EQ(log.back().target, "/lutlogin.php");
    EXPECT_EQ(log.back().body, loginBody("ann@example.com", "pa ss&#+="));
    EXPECT_TRUE(api.lutBrowse("Film Looks/Kodak").is_array()) << "signed with the session of the login";
    EXPECT_EQ(lastTarget("GET"), "/lutbrowse.php?email=ann%40example.com&desktop=1&session=" +
                                     api.sign("ann-sessionFilm Looks/Kodak") + "&folder=Film%20Looks%2FKodak");
}

TEST_F(WindowsOnlineClient, DownloadsArriveWholeAndThePresetIsTheWindowsApplications) {
    OnlineAPI api;
    api.loginAsGuest();
    const Lut lut = api.downloadLut(20);
    ASSERT_EQ(lut.getDimSize(), 2);
    const wintest::Rgb8 gold = wintest::lutColour(20);
    EXPECT_FLOAT_EQ(lut.getData()[0], gold.r / 255.0f);
    EXPECT_FLOAT_EQ(lut.getData()[2], gold.b / 255.0f);
    const MemoryStruct preset = api.downloadLutPreset(21);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(preset.memory), preset.size), std::string("PRESET-21\0\x01\xff", 12));
    const std::string target = lastTarget("GET");
    EXPECT_EQ(target.substr(target.find("&id=")), "&id=21&preset=1&version=1PREMIER&os=win");
}

// The service's CA is in no store of the system: without the setting the handshake is refused
// after the service showed its certificate, and nothing of the request arrives.
TEST_F(WindowsOnlineClient, WithoutACaSettingTheSystemStoreRefusesTheServiceAndNothingIsSent) {
    setEnvironment("KOLVANE_LIBRARY_CA", nullptr);
    const size_t handshakes = library.count("TLS");
    const size_t requests = library.requests();
    OnlineAPI api;
    EXPECT_EQ(api.login("ann@example.com", "pa ss&#+="), -5);
    EXPECT_FALSE(api.isAuth());
    EXPECT_GT(library.count("TLS"), handshakes) << "the client reached the service";
    EXPECT_EQ(library.requests(), requests) << "nothing arrived beyond the handshake";
}

TEST_F(WindowsOnlineClient, ACaSettingNamingAnotherCaSendsNothing) {
    setEnvironment("KOLVANE_LIBRARY_CA", library.otherCaFile().c_str());
    const size_t handshakes = library.count("TLS");
    const size_t requests = library.requests();
    {
        OnlineAPI api;
        EXPECT_EQ(api.login("ann@example.com", "pa ss&#+="), -5);
    }
    OnlineAPI guest;
    guest.loginAsGuest();
    EXPECT_TRUE(guest.lutBrowse("My Looks").is_null());
    EXPECT_EQ(guest.downloadLut(22).getDimSize(), 0) << "after no answer the press sends nothing more";
    EXPECT_EQ(library.count("TLS"), handshakes + 2) << "each client's first request shook hands, once";
    EXPECT_EQ(library.requests(), requests);
}

// The server shows its CA's certificate to the handshake that checks it, and another CA's to the
// connection the request then takes: the request is closed before it is sent (on Windows; Wine
// sends it anyway, so here only the outcome is seen) and the transfer fails.
TEST_F(WindowsOnlineClient, AServerWhoseCertificateChangesAfterTheCheckIsRefused) {
    setEnvironment("KOLVANE_LIBRARY_URL", ("https://localhost:" + std::to_string(library.turncoatPort())).c_str());
    OnlineAPI api;
    EXPECT_EQ(api.login("ann@example.com", "pa ss&#+="), -5);
    EXPECT_FALSE(api.isAuth());
    OnlineAPI again;
    again.loginAsGuest();
    EXPECT_TRUE(again.lutBrowse("My Looks").is_null());
}

// The setting and the file are read through the wide calls: a name outside ASCII and outside the
// ANSI code page reaches the file.
TEST_F(WindowsOnlineClient, ACaFileNamedOutsideAsciiIsRead) {
    wintest::ScratchFolder folder{"ca-\xC3\xA9\xE6\x97\xA5"};
    const std::string ca = folder / "r\xC3\xA4t \xE2\x9C\x93.pem";
    wintest::writeFile(ca, wintest::readFile(library.caFile()));
    setEnvironment("KOLVANE_LIBRARY_CA", ca.c_str());
    OnlineAPI api;
    EXPECT_TRUE(api.lutBrowse("Twins").is_array());
}

TEST_F(WindowsOnlineClient, ACaSettingThatHoldsNoCertificateSendsNothing) {
    wintest::ScratchFolder folder{"ca-setting"};
    wintest::writeFile(folder / "not a ca.pem", "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n"
                                                "-----END CERTIFICATE-----\n");
    const size_t lines = library.log().size();
    for (const std::string& setting : {folder / "missing.pem", folder / "not a ca.pem", folder.path()}) {
        setEnvironment("KOLVANE_LIBRARY_CA", setting.c_str());
        OnlineAPI api;
        EXPECT_EQ(api.login("ann@example.com", "pa ss&#+="), -5) << setting;
    }
    EXPECT_EQ(library.log().size(), lines) << "not even a handshake";
}

TEST_F(WindowsOnlineClient, OnlyHttpsIsSpoken) {
    const size_t lines = library.log().size();
    TransferRequest request;
    request.url = "http://localhost:" + library.origin().substr(library.origin().rfind(':') + 1) + "/lutlogin.php";
    request.cap = [](const std::string&) { return size_t(1024); };
    EXPECT_FALSE(transfer(request).complete);
    EXPECT_EQ(library.log().size(), lines);
}

// Each reply within its cap, and one byte more refused; bodies without end end at their cap.
TEST_F(WindowsOnlineClient, RepliesEndAtTheirCaps) {
    OnlineAPI api;
    EXPECT_EQ(api.login("cap@test", "x"), 1) << "a login reply of 64 KiB";
    EXPECT_EQ(api.login("overcap@test", "x"), -5) << "a login reply of 64 KiB and a byte";
    api.beginPress();
    api.loginAsGuest();
    EXPECT_EQ(api.lutBrowse("Cap Listing").size(), 1u);
    EXPECT_TRUE(api.lutBrowse("Over Listing").is_null());
    api.beginPress();
    EXPECT_EQ(api.downloadLut(900).getDimSize(), 33);
    EXPECT_TRUE(api.lutBrowse("Endless").is_null());
}

// A LUT reply is read as far as its header needs and decoded from those bytes; each is an answer,
// and the press goes on to the LUT after them.
TEST_F(WindowsOnlineClient, LutRepliesAreReadAsFarAsTheirHeaderNeeds) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_EQ(api.downloadLut(901).getDimSize(), 33) << "33^3 and a byte";
    const Lut trailing = api.downloadLut(911);
    ASSERT_EQ(trailing.getDimSize(), 2) << "2^3 and 64 KiB more";
    EXPECT_FLOAT_EQ(trailing.getData()[4 * 7], wintest::lutColour(911).r / 255.0f);
    EXPECT_EQ(api.downloadLut(915).getDimSize(), 2) << "2^3 in a reply that declares 1 GiB";
    const Lut endless = api.downloadLut(902);
    ASSERT_EQ(endless.getDimSize(), 2) << "a 2^3 header, then bytes without end";
    EXPECT_FLOAT_EQ(endless.getData()[0], 0x7f / 255.0f);
    EXPECT_EQ(api.downloadLut(910).getDimSize(), 0) << "a 2 KB error page with status 200";
    const size_t requests = library.requests();
    EXPECT_EQ(api.downloadLut(910).getDimSize(), 0);
    EXPECT_EQ(library.requests(), requests) << "the empty LUT is kept";
    EXPECT_EQ(api.downloadLut(912).getDimSize(), 2) << "the press goes on";
}

// Every element of a listing counts; one past 10,000 fails and ends the press.
TEST_F(WindowsOnlineClient, ListingHoldsAtMostTenThousandEntries) {
    OnlineAPI api;
    api.loginAsGuest();
    EXPECT_EQ(api.lutBrowse("Mixed/10000").size(), 10000u);
    EXPECT_TRUE(api.lutBrowse("Mixed/10001").is_null());
    const size_t requests = library.requests();
    EXPECT_TRUE(api.lutBrowse("My Looks").is_null());
    EXPECT_EQ(library.requests(), requests);
}

// A press spends at most its limit on its transfers: the download running then is cut and the
// rest of the press sends nothing.
TEST_F(WindowsOnlineClient, PressEndsItsTransfersAtItsLimit) {
    OnlineAPI api;
    api.setPressLimit(std::chrono::seconds(4));
    api.loginAsGuest();
    EXPECT_EQ(api.downloadLut(913).getDimSize(), 2);
    EXPECT_EQ(api.downloadLut(903).getDimSize(), 0) << "about 6.5 s: cut at 4 s";
    const size_t requests = library.requests();
    EXPECT_EQ(api.downloadLut(914).getDimSize(), 0);
    EXPECT_EQ(library.requests(), requests);
    api.beginPress();
    api.setPressLimit(kPressLimit);
    EXPECT_EQ(api.downloadLut(914).getDimSize(), 2) << "a new press has its time again";
}

// A service that stalls ends the transfer after the stall limit, and the press goes quiet; one
// that keeps sending, however slowly it finishes, is not cut.
TEST_F(WindowsOnlineClient, StallsEndTheTransferAndSteadyDownloadsFinish) {
    const size_t drips = library.hangUps("&folder=Drip");
    const char* const stalls[] = {"Drip", "Silent"};
    for (const char* folder : stalls) {
        OnlineAPI api;
        api.loginAsGuest();
        EXPECT_TRUE(api.lutBrowse(folder).is_null()) << folder;
        const size_t requests = library.requests();
        EXPECT_EQ(api.downloadLut(23).getDimSize(), 0) << folder;
        EXPECT_EQ(library.requests(), requests) << folder << ": the rest of the press sends nothing";
    }
    // A byte every two seconds: the client hangs up after fewer than the stall's 5 bytes in 5 s
    // (the service may drip one or two more before it notices); the ceiling alone would take 60.
    EXPECT_LT(library.sentBeforeHangUp("&folder=Drip", drips), 8u);
    setEnvironment("KOLVANE_LIBRARY_URL", ("https://localhost:" + std::to_string(library.mutePort())).c_str());
    OnlineAPI mute;
    EXPECT_EQ(mute.login("ann@example.com", "x"), -5) << "a port that never speaks, not even TLS";

    library.useIt();
    OnlineAPI steady;
    steady.loginAsGuest();
    EXPECT_EQ(steady.downloadLut(903).getDimSize(), 33) << "107,899 bytes in pieces over about 6.5 s";
}

}  // namespace
