// The handle store: sizes, lock counts, moving of unlocked bytes, unknown handles.
#include <gtest/gtest.h>

#include <cstring>

#include "host/standin/standin.h"

namespace {

using namespace standin;

class HandlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        handles::setMoving(true);
        handles::resetBadHandleCalls();
    }
    void TearDown() override { handles::setMoving(true); }
};

PF_Handle handleWith(const char* text) {
    PF_Handle h = handles::create(static_cast<A_u_long>(std::strlen(text) + 1));
    std::memcpy(*h, text, std::strlen(text) + 1);
    return h;
}

TEST_F(HandlesTest, KeepsSizeAndBytes) {
    PF_Handle h = handleWith("colour");
    EXPECT_EQ(handles::size(h), 7u);
    const auto bytes = handles::bytes(h);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end() - 1), "colour");
    handles::dispose(h);
    EXPECT_FALSE(handles::isLive(h));
}

TEST_F(HandlesTest, UnlockedBytesMoveAndLockedBytesStay) {
    PF_Handle unlocked = handleWith("moves");
    PF_Handle locked = handleWith("stays");
    void* lockedAt = handles::lock(locked);
    void* before = *unlocked;

    handles::moveUnlocked();

    EXPECT_NE(*unlocked, before);
    EXPECT_STREQ(static_cast<const char*>(*unlocked), "moves");
    EXPECT_EQ(*locked, lockedAt);
    handles::unlock(locked);
    handles::moveUnlocked();
    EXPECT_NE(*locked, lockedAt);
    EXPECT_STREQ(static_cast<const char*>(*locked), "stays");
    handles::dispose(unlocked);
    handles::dispose(locked);
}

TEST_F(HandlesTest, LocksNestAndEveryUnlockCounts) {
    PF_Handle h = handleWith("x");
    handles::lock(h);
    handles::lock(h);
    EXPECT_EQ(handles::lockCount(h), 2);
    handles::unlock(h);
    void* at = *h;
    handles::moveUnlocked();
    EXPECT_EQ(*h, at) << "still locked once";
    handles::unlock(h);
    handles::unlock(h);  // one too many: stays at zero
    EXPECT_EQ(handles::lockCount(h), 0);
    handles::dispose(h);
}

TEST_F(HandlesTest, MovingCanBeTurnedOff) {
    PF_Handle h = handleWith("still");
    void* at = *h;
    handles::setMoving(false);
    handles::moveUnlocked();
    EXPECT_EQ(*h, at);
    handles::dispose(h);
}

TEST_F(HandlesTest, CallsWithUnknownHandlesAreCountedNotFollowed) {
    PF_Handle h = handleWith("gone");
    handles::dispose(h);
    EXPECT_EQ(handles::lock(h), nullptr);
    EXPECT_EQ(handles::size(h), 0u);
    handles::dispose(h);
    handles::unlock(nullptr);
    EXPECT_EQ(handles::badHandleCalls(), 4);
}

TEST_F(HandlesTest, ZeroSizedHandlesAndBytesRoundTrip) {
    PF_Handle empty = handles::create(0);
    EXPECT_EQ(handles::size(empty), 0u);
    EXPECT_TRUE(handles::bytes(empty).empty());
    const std::vector<unsigned char> content{1, 2, 3, 250};
    PF_Handle h = handles::fromBytes(content);
    EXPECT_EQ(handles::bytes(h), content);
    handles::dispose(empty);
    handles::dispose(h);
}

}  // namespace
