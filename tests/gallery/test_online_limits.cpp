// The LUT Manager's grid of an online folder within the client's limits, with real windows on a
// private Xvfb server and the loopback online library: a listing of more entries than a folder may
// hold shows nothing, a press cut by its time limit shows the LUTs that arrived before, and LUT
// replies longer than their header needs leave the LUTs after them in the grid.
#include <gtest/gtest.h>
#include <nanogui/window.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gallery/lut_gallery.h"
#include "gallery/toolkit/lut_image_view.h"
#include "online/download_cache.h"
#include "online/online_api.h"
#include "platform/dialog_hooks.h"
#include "tests/online/library_service.h"
#include "tests/support/temp_dir.h"

namespace {

// The keys of the tiles under widget, in the grid's order.
void collectTileKeys(const nanogui::Widget* widget, std::vector<std::string>& keys) {
    for (const nanogui::Widget* child : widget->children()) {
        if (const auto* tile = dynamic_cast<const nanogui::LutImageView*>(child)) keys.push_back(tile->getPath());
        else collectTileKeys(child, keys);
    }
}

std::vector<std::string> tileKeys(const LutGallery& gallery) {
    std::vector<std::string> keys;
    if (gallery.getWindow()) collectTileKeys(gallery.getWindow(), keys);
    return keys;
}

// A frame of 64 x 36 RGBA bytes (the window keeps it scaled to 512 x 288).
std::vector<unsigned char> testFrame() {
    std::vector<unsigned char> frame(64 * 36 * 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 7);
    return frame;
}

std::vector<std::string>* shownMessages = nullptr;

class OnlineLimits : public onlinetest::LibraryServiceTest {
protected:
    void SetUp() override {
        LibraryServiceTest::SetUp();
        emptyDownloadCaches();
        // No saved login: the grid lists as a guest would.
        setenv("HOME", home_.path().c_str(), 1);
        shownMessages = &messages_;
        static const KolvaneDialogHooks hooks{nullptr,
                                              [](void*, const char* title, const char* text, int, int) {
                                                  shownMessages->push_back(std::string(title) + "|" + text);
                                                  return 0;
                                              },
                                              nullptr, nullptr};
        KolvaneSetDialogHooks(&hooks);
        gallery_ = std::make_unique<LutGallery>([](std::string) {}, [](Lut, std::string, std::vector<unsigned char>) {});
        const std::vector<unsigned char> frame = testFrame();
        gallery_->updateImage(frame.data(), 64, 36, 4, 4);
    }

    void TearDown() override {
        if (gallery_ && gallery_->getScreen()) gallery_->finish();
        gallery_.reset();
        KolvaneSetDialogHooks(nullptr);
        EXPECT_TRUE(messages_.empty()) << messages_.front();
    }

    // The window on the online folder of title, as "Open LUT Manager" opens it (without its modal run).
    void open(const std::string& title) { ASSERT_TRUE(gallery_->open(title)); }

    std::unique_ptr<LutGallery> gallery_;
    const testsupport::TempDir home_{"kolvane-online-limits"};
    std::vector<std::string> messages_;
};

// Every entry counts, whatever it is and whether or not it gets a tile: 10,000 entries of which
// 9,996 are titles that are paths show their four tiles...
TEST_F(OnlineLimits, ListingOfTenThousandEntriesIsShown) {
    open("Mixed/10000/First");
    EXPECT_EQ(tileKeys(*gallery_),
              (std::vector<std::string>{"First:96", "My Looks:My Looks", "Shop:https://127.0.0.1/shop", "Last:98"}));
}

// ...one entry more shows none, and nothing is sent after the listing.
TEST_F(OnlineLimits, ListingOfOneEntryMoreShowsNothingAndEndsThePress) {
    open("Mixed/10001/First");
    EXPECT_EQ(gallery_->getLocation()[0], "Mixed/10001");
    EXPECT_TRUE(tileKeys(*gallery_).empty());
    const std::vector<onlinetest::LoggedRequest> requests = service->requests();
    ASSERT_EQ(requests.size(), 1u) << "the listing alone";
    EXPECT_EQ(requests.back().path, "/lutbrowse.php");
}

// A press that passes its time limit: the LUT being downloaded then is cut, it and the LUTs after
// it get no tile, and nothing is sent after it.
TEST_F(OnlineLimits, PressCutByItsTimeLimitShowsTheLutsThatArrivedBefore) {
    gallery_->getApi()->setPressLimit(std::chrono::seconds(4));
    open("Slow Press/Before");
    EXPECT_EQ(tileKeys(*gallery_), (std::vector<std::string>{"Before:913"}));
    for (const onlinetest::LoggedRequest& r : service->requests())
        EXPECT_EQ(r.target.find("&id=914"), std::string::npos) << "sent after the press's time was up: " << r.target;
    EXPECT_EQ(service->count("/lutload.php?"), 2u);
}

// An error page in place of a LUT gives that entry no tile, a LUT with bytes after it is shown,
// and the LUT after both is downloaded and shown.
TEST_F(OnlineLimits, LutRepliesLongerThanTheirHeaderNeedsLeaveTheLutsAfterThem) {
    open("Long Replies/After");
    EXPECT_EQ(tileKeys(*gallery_), (std::vector<std::string>{"Trailing:911", "After:912"}));
    EXPECT_EQ(service->count("/lutload.php?"), 3u);
}

}  // namespace
