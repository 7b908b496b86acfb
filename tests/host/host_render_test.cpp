// RENDER through the stand-in host: the copy callback, the 8-bit iterator over threads, layer
// check-out and check-in, and the pixel-format answers.
#include <cstring>
#include <thread>

#include "tests/host/host_fixture.h"

namespace {

using namespace standin;

World gradient(int w, int h, RowOrder order = RowOrder::TopDown) {
    World world(w, h, Depth::Eight, order, 12);
    world.fill8([](int x, int y) {
        return PF_Pixel{static_cast<A_u_char>(255 - x), static_cast<A_u_char>(x * 3), static_cast<A_u_char>(y * 5),
                        static_cast<A_u_char>(x + y)};
    });
    return world;
}

TEST_F(DummyHostTest, CopyModeCopiesTheFrameWhateverTheRowOrder) {
    auto host = appliedHost();
    for (RowOrder in : {RowOrder::TopDown, RowOrder::BottomUp})
        for (RowOrder out : {RowOrder::TopDown, RowOrder::BottomUp}) {
            World input = gradient(40, 30, in);
            World output(40, 30, Depth::Eight, out);
            ASSERT_EQ(host->render(input, output), PF_Err_NONE);
            EXPECT_TRUE(output.samePixels(input));
        }
    EXPECT_EQ(stats->inDataWidth, 40);
}

TEST_F(DummyHostTest, CopyBetweenWorldsOfDifferentSizesTakesTheOverlap) {
    auto host = appliedHost();
    World big = gradient(40, 30);
    World small(20, 10, Depth::Eight, RowOrder::BottomUp);
    ASSERT_EQ(host->render(big, small), PF_Err_NONE);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const PF_Pixel a = small.pixel8(x, y), b = big.pixel8(x, y);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << x << "," << y;
        }

    World large(50, 35, Depth::Eight);
    ASSERT_EQ(host->render(small, large), PF_Err_NONE);
    EXPECT_EQ(large.pixel8(19, 9).red, small.pixel8(19, 9).red);
    EXPECT_EQ(large.pixel8(20, 9).alpha, 0) << "outside the overlap nothing is written";
    EXPECT_EQ(large.pixel8(0, 10).alpha, 0);

    World deep(20, 10, Depth::Sixteen);
    EXPECT_EQ(host->render(big, deep), PF_Err_BAD_CALLBACK_PARAM) << "no copy between depths";
}

TEST_F(DummyHostTest, IteratorCallsThePixelFunctionOnceAPixelFromTheConfiguredThreads) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kInvert);
    for (int threads : {1, 4}) {
        host->setIterateThreads(threads);
        stats->pixelCalls = 0;
        World input = gradient(64, 48, RowOrder::BottomUp);
        World output(64, 48, Depth::Eight);
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        EXPECT_EQ(stats->pixelCalls, 64 * 48);
        EXPECT_EQ(stats->pixelThreads, threads);
        EXPECT_EQ(host->lastIterateThreadCount(), threads);
        for (int y : {0, 47})
            for (int x : {0, 63}) {
                const PF_Pixel in = input.pixel8(x, y), out = output.pixel8(x, y);
                EXPECT_EQ(out.alpha, in.alpha);
                EXPECT_EQ(out.red, 255 - in.red);
                EXPECT_EQ(out.blue, 255 - in.blue);
            }
    }
}

TEST_F(DummyHostTest, IteratorDefaultsToAllCoresButNeverMoreThreadsThanRows) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kInvert);
    EXPECT_EQ(host->iterateThreads(), 0);
    World tall = gradient(8, 64), tallOut(8, 64, Depth::Eight);
    ASSERT_EQ(host->render(tall, tallOut), PF_Err_NONE);
    EXPECT_EQ(host->lastIterateThreadCount(), std::min(64, static_cast<int>(std::thread::hardware_concurrency())));
    World flat = gradient(8, 1), flatOut(8, 1, Depth::Eight);
    ASSERT_EQ(host->render(flat, flatOut), PF_Err_NONE);
    EXPECT_EQ(host->lastIterateThreadCount(), 1);
}

TEST_F(DummyHostTest, IteratorRefusesDeepWorlds) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kInvert);
    World input(4, 4, Depth::Sixteen), output(4, 4, Depth::Sixteen);
    EXPECT_EQ(host->render(input, output), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(stats->pixelCalls, 0);
}

TEST_F(DummyHostTest, CheckedOutLayerIsAHostCopyOfTheInputUntilCheckin) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kCheckout);
    World input = gradient(16, 9, RowOrder::BottomUp);
    World output(16, 9, Depth::Eight);
    ASSERT_EQ(host->render(input, output), PF_Err_NONE);
    EXPECT_EQ(stats->checkoutError, PF_Err_NONE);
    EXPECT_EQ(stats->checkinError, PF_Err_NONE);
    EXPECT_EQ(stats->checkedOut.width, 16);
    EXPECT_EQ(stats->checkedOut.height, 9);
    EXPECT_NE(stats->checkedOut.data, input.def()->data);
    EXPECT_TRUE(output.samePixels(input));
    EXPECT_EQ(host->outstandingCheckouts(), 0);
}

TEST_F(DummyHostTest, CheckinOfARecordNeverCheckedOutIsAnError) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kStaleCheckin);
    World input = gradient(4, 4), output(4, 4, Depth::Eight);
    ASSERT_EQ(host->render(input, output), PF_Err_NONE);
    EXPECT_EQ(stats->checkinError, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host->failedCheckins(), 1);
}

TEST_F(DummyHostTest, PixelFormatsFollowTheWorldDepth) {
    struct Case {
        Depth depth;
        PF_PixelFormat world;
        PrPixelFormat premiere;
    };
    const Case cases[] = {
        {Depth::Eight, PF_PixelFormat_ARGB32, PrPixelFormat_BGRA_4444_8u},
        {Depth::Sixteen, PF_PixelFormat_ARGB64, PrPixelFormat_BGRA_4444_16u},
        {Depth::Float, PF_PixelFormat_ARGB128, PrPixelFormat_BGRA_4444_32f},
    };
    for (HostApp app : {HostApp::AfterEffects, HostApp::Premiere}) {
        auto host = appliedHost(app);
        for (const Case& c : cases) {
            World input(3, 2, c.depth), output(3, 2, c.depth);
            ASSERT_EQ(host->render(input, output), PF_Err_NONE);
            EXPECT_EQ(stats->worldFormat, c.world);
            EXPECT_EQ(stats->premiereFormat, c.premiere);
        }
        EXPECT_EQ(host->suitesHeld(), 0);
    }
}

}  // namespace
