// RENDER through the stand-in host: the copy callback, the 8-bit iterator over the host's threads,
// layer check-out and check-in, and the pixel-format answers.
#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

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

// The iterator's thread settings tried throughout: the calling thread alone, two, one per core.
const int kThreadSettings[] = {1, 2, 0};

int threadLimit(int setting) {
    return setting > 0 ? setting : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

long systemThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

std::set<long> pixelThreadIds(const DummyStats& stats) {
    return std::set<long>(stats.pixelThreadIds, stats.pixelThreadIds + std::min(stats.pixelThreads, 64));
}

// What a Visit render left: rows whose every pixel was done once (alpha 1, the input's colour),
// rows never touched, and pixels that are neither (done twice, or wrongly).
struct Visits {
    int doneRows = 0;
    int untouchedRows = 0;
    int wrongPixels = 0;
};

Visits visitsOf(const World& input, const World& output) {
    Visits v;
    for (int y = 0; y < output.height(); ++y) {
        int done = 0, untouched = 0;
        for (int x = 0; x < output.width(); ++x) {
            const PF_Pixel in = input.pixel8(x, y), out = output.pixel8(x, y);
            const bool sameColour = out.red == in.red && out.green == in.green && out.blue == in.blue;
            if (out.alpha == 1 && sameColour)
                ++done;
            else if (out.alpha == 0 && out.red == 0 && out.green == 0 && out.blue == 0)
                ++untouched;
            else
                ++v.wrongPixels;
        }
        v.doneRows += done == output.width();
        v.untouchedRows += untouched == output.width();
    }
    return v;
}

TEST_F(DummyHostTest, IteratorRunsEveryPixelOnceOnNoMoreThreadsThanConfigured) {
    struct Size {
        int width, height;
    };
    // Below 200 rows: Visit fails at the row of the Blend slider's default.
    const Size sizes[] = {{64, 48}, {5, 199}, {1500, 7}, {8, 1}};
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kVisit);
    for (int setting : kThreadSettings)
        for (const Size& size : sizes) {
            SCOPED_TRACE(::testing::Message() << setting << " threads, " << size.width << "x" << size.height);
            host->setIterateThreads(setting);
            stats->pixelCalls = 0;
            World input = gradient(size.width, size.height, RowOrder::BottomUp);
            World output(size.width, size.height, Depth::Eight, RowOrder::TopDown, 8);
            ASSERT_EQ(host->render(input, output), PF_Err_NONE);
            const Visits visits = visitsOf(input, output);
            EXPECT_EQ(visits.doneRows, size.height);
            EXPECT_EQ(visits.wrongPixels, 0);
            EXPECT_EQ(stats->pixelCalls, size.width * size.height);
            EXPECT_GE(stats->pixelThreads, 1);
            EXPECT_LE(stats->pixelThreads, std::min(threadLimit(setting), size.height));
            EXPECT_EQ(host->lastIterateThreadCount(), stats->pixelThreads);
            EXPECT_EQ(pixelThreadIds(*stats).count(systemThreadId()), 1u) << "the calling thread works too";
        }
}

TEST_F(DummyHostTest, IteratorKeepsItsThreadsFromFrameToFrame) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kInvert);
    host->setIterateThreads(3);
    std::set<long> everyThread;
    for (int frame = 0; frame < 6; ++frame) {
        World input = gradient(32, 96), output(32, 96, Depth::Eight);
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        const std::set<long> ids = pixelThreadIds(*stats);
        everyThread.insert(ids.begin(), ids.end());
    }
    EXPECT_LE(everyThread.size(), 3u) << "threads were started anew for a frame";
}

TEST_F(DummyHostTest, IteratorGivesTheSingleThreadPixelsOnAnyNumberOfThreads) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kInvert);
    World input = gradient(96, 70, RowOrder::BottomUp);
    host->setIterateThreads(1);
    World single(96, 70, Depth::Eight);
    ASSERT_EQ(host->render(input, single), PF_Err_NONE);
    for (int y : {0, 69})
        for (int x : {0, 95}) {
            const PF_Pixel in = input.pixel8(x, y), out = single.pixel8(x, y);
            EXPECT_EQ(out.alpha, in.alpha);
            EXPECT_EQ(out.red, 255 - in.red);
            EXPECT_EQ(out.blue, 255 - in.blue);
        }
    for (int setting : kThreadSettings) {
        host->setIterateThreads(setting);
        World output(96, 70, Depth::Eight, RowOrder::BottomUp);
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        EXPECT_TRUE(output.samePixels(single)) << setting << " threads";
    }
}

TEST_F(DummyHostTest, AnErrorFromThePixelFunctionEndsTheIteration) {
    constexpr int kFailingRow = 20;
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kVisit);
    host->setValue(dummy::kAmount, kFailingRow);
    for (int setting : kThreadSettings) {
        SCOPED_TRACE(::testing::Message() << setting << " threads");
        host->setIterateThreads(setting);
        World input = gradient(32, 64), output(32, 64, Depth::Eight);
        EXPECT_EQ(host->render(input, output), PF_Err_INTERNAL_STRUCT_DAMAGED);
        const Visits visits = visitsOf(input, output);
        EXPECT_EQ(visits.wrongPixels, 0);
        EXPECT_LT(visits.doneRows, 64);
        EXPECT_EQ(output.pixel8(1, kFailingRow).alpha, 0) << "the failing row went on";
        if (setting == 1) {
            EXPECT_EQ(visits.doneRows, kFailingRow);
            EXPECT_EQ(visits.untouchedRows, 64 - kFailingRow);
        }
        const auto requests = host->lastPixelRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].result, PF_Err_INTERNAL_STRUCT_DAMAGED);
    }
}

TEST_F(DummyHostTest, MidFrameActionRunsOnceOnTheCallingThreadAfterTheFramesFirstRow) {
    auto host = appliedHost();
    host->setValue(dummy::kMode, dummy::kVisit);
    for (int setting : kThreadSettings) {
        SCOPED_TRACE(::testing::Message() << setting << " threads");
        host->setIterateThreads(setting);
        World input = gradient(16, 40), output(16, 40, Depth::Eight);
        int runs = 0;
        long ranOn = 0;
        bool firstRowDone = false;
        int secondRowAlpha = -1;
        host->setMidFrameAction([&] {
            ++runs;
            ranOn = systemThreadId();
            firstRowDone = true;
            for (int x = 0; x < 16; ++x) firstRowDone = firstRowDone && output.pixel8(x, 0).alpha == 1;
            // Other rows may be in progress on other threads: only the lone thread's are read.
            if (setting == 1) secondRowAlpha = output.pixel8(0, 1).alpha;
        });
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ranOn, systemThreadId());
        EXPECT_TRUE(firstRowDone);
        if (setting == 1) {
            EXPECT_EQ(secondRowAlpha, 0) << "the action came late";
        }
        EXPECT_EQ(visitsOf(input, output).doneRows, 40);

        World again(16, 40, Depth::Eight);
        ASSERT_EQ(host->render(input, again), PF_Err_NONE);
        EXPECT_EQ(runs, 1) << "the action is used once";
    }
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
    for (int setting : kThreadSettings) {
        host->setIterateThreads(setting);
        for (int height : {9, 333}) {
            World input = gradient(16, height, RowOrder::BottomUp);
            World output(16, height, Depth::Eight);
            ASSERT_EQ(host->render(input, output), PF_Err_NONE);
            EXPECT_EQ(stats->checkoutError, PF_Err_NONE);
            EXPECT_EQ(stats->checkinError, PF_Err_NONE);
            EXPECT_EQ(stats->checkedOut.width, 16);
            EXPECT_EQ(stats->checkedOut.height, height);
            EXPECT_NE(stats->checkedOut.data, input.def()->data);
            EXPECT_TRUE(output.samePixels(input)) << setting << " threads, height " << height;
            EXPECT_EQ(host->outstandingCheckouts(), 0);
        }
    }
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
