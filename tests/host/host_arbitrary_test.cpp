// The arbitrary-value lifecycle as a host that keeps values for undo runs it, and projects.
#include <cstdio>
#include <fstream>

#include "tests/host/host_fixture.h"

namespace {

using namespace standin;

int calls(const DummyStats* s, A_long which) { return s->arbCalls[which]; }

std::string tempPath(const char* name) {
    return std::string(::testing::TempDir()) + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           name;
}

TEST_F(DummyHostTest, ParamsSetupMakesEachValueWithNew) {
    auto host = appliedHost();
    EXPECT_EQ(calls(stats, PF_Arbitrary_NEW_FUNC), 1);
    EXPECT_EQ(stats->lastArbId, dummy::kValue);
    ASSERT_NE(host->arbitraryValue(dummy::kValue), nullptr);
    EXPECT_EQ(valueNumber(host->arbitraryValue(dummy::kValue)), 0);
}

TEST_F(DummyHostTest, AChangeWorksOnACopyAndKeepsTheOldValueForUndo) {
    auto host = appliedHost();
    PF_ArbitraryH original = host->arbitraryValue(dummy::kValue);
    ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
    EXPECT_EQ(calls(stats, PF_Arbitrary_COPY_FUNC), 1);
    EXPECT_EQ(calls(stats, PF_Arbitrary_COMPARE_FUNC), 1);
    EXPECT_EQ(host->lastCompareResult(), PF_ArbCompare_LESS);
    PF_ArbitraryH changed = host->arbitraryValue(dummy::kValue);
    EXPECT_NE(changed, original);
    EXPECT_EQ(valueNumber(changed), 1);
    EXPECT_EQ(valueNumber(original), 0) << "the kept copy is untouched";
    EXPECT_EQ(host->keptArbitraryCopies(dummy::kValue), 1u);

    ASSERT_EQ(host->pressButton("Silent"), PF_Err_NONE);
    EXPECT_EQ(host->arbitraryValue(dummy::kValue), changed) << "no change flag: the copy is dropped";
    EXPECT_EQ(calls(stats, PF_Arbitrary_DISPOSE_FUNC), 1);
    EXPECT_EQ(stats->liveValues, 2);

    ASSERT_TRUE(host->undoArbitrary(dummy::kValue));
    EXPECT_EQ(host->arbitraryValue(dummy::kValue), original);
    EXPECT_FALSE(host->undoArbitrary(dummy::kValue));
    EXPECT_EQ(stats->liveValues, 1);
}

TEST_F(DummyHostTest, TearingTheHostDownDisposesEveryValue) {
    {
        auto host = appliedHost();
        for (int i = 0; i < 3; ++i) ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
        EXPECT_EQ(stats->liveValues, 4);
    }
    EXPECT_EQ(stats->liveValues, 0);
    EXPECT_EQ(handles::badHandleCalls(), 0);
}

TEST_F(DummyHostTest, FlattenOfAValueAsksForTheSizeFirst) {
    auto host = appliedHost();
    ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
    std::vector<unsigned char> flat;
    ASSERT_EQ(host->flattenValue(dummy::kValue, &flat), PF_Err_NONE);
    EXPECT_EQ(calls(stats, PF_Arbitrary_FLAT_SIZE_FUNC), 1);
    EXPECT_EQ(calls(stats, PF_Arbitrary_FLATTEN_FUNC), 1);
    ASSERT_EQ(flat.size(), sizeof(int32_t));
    EXPECT_EQ(flat[0], 1);

    PF_ArbitraryH restored = nullptr;
    ASSERT_EQ(host->arbUnflatten(dummy::kValue, flat, &restored), PF_Err_NONE);
    EXPECT_EQ(valueNumber(restored), 1);
    PF_ArbCompareResult result = PF_ArbCompare_NOT_EQUAL;
    ASSERT_EQ(host->arbCompare(dummy::kValue, restored, host->arbitraryValue(dummy::kValue), &result), PF_Err_NONE);
    EXPECT_EQ(result, PF_ArbCompare_EQUAL);
    ASSERT_EQ(host->arbDispose(dummy::kValue, restored), PF_Err_NONE);
}

TEST_F(DummyHostTest, AProjectReopensWithItsValuesAndSequence) {
    const std::string path = tempPath("dummy.kvproj");
    {
        auto host = appliedHost();
        ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
        ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
        host->setValue(dummy::kMode, dummy::kInvert);
        ASSERT_EQ(host->saveProject(path), PF_Err_NONE);
    }
    *stats = DummyStats{};
    auto reopened = makeHost();
    ASSERT_EQ(reopened->openProject(path), PF_Err_NONE);
    EXPECT_EQ(calls(stats, PF_Arbitrary_UNFLATTEN_FUNC), 1);
    EXPECT_EQ(calls(stats, PF_Arbitrary_NEW_FUNC), 0);
    EXPECT_EQ(valueNumber(reopened->arbitraryValue(dummy::kValue)), 2);
    EXPECT_EQ(reopened->value(dummy::kAmount), 198);
    EXPECT_EQ(reopened->value(dummy::kMode), dummy::kInvert);
    EXPECT_EQ(sequenceOf(*reopened).counter, 2);
    EXPECT_EQ(std::string(sequenceOf(*reopened).marker, 4), "LIVE");
    std::remove(path.c_str());
}

TEST_F(DummyHostTest, MalformedProjectFilesAreRefusedBeforeTheEffectRuns) {
    const std::string good = tempPath("good.kvproj");
    {
        auto host = appliedHost();
        ASSERT_EQ(host->saveProject(good), PF_Err_NONE);
    }
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cases[] = {
        "",                                    // empty
        "not a project at all",                // wrong magic
        bytes.substr(0, bytes.size() - 1),     // truncated
        bytes + "x",                           // trailing bytes
        bytes.substr(0, 8) + "\xff\xff\xff\x7f",  // a count far beyond the file
    };
    for (const std::string& content : cases) {
        const std::string path = tempPath("bad.kvproj");
        std::ofstream(path, std::ios::binary) << content;
        *stats = DummyStats{};
        auto host = makeHost();
        EXPECT_THROW(host->openProject(path), std::runtime_error);
        EXPECT_EQ(host->lastCommand(), -1) << "no command was sent";
        std::remove(path.c_str());
    }
    auto host = makeHost();
    EXPECT_THROW(host->openProject(tempPath("missing.kvproj")), std::runtime_error);
    std::remove(good.c_str());
}

}  // namespace
