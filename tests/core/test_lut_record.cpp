#include "core/lut.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

std::shared_ptr<float[]> tableOf(int n)
{
    std::shared_ptr<float[]> table = Lut::allocateTable(n);
    for (int i = 0; i < 4 * n * n * n; ++i) table[i] = float(i);
    return table;
}

}  // namespace

TEST(LutRecord, EmptyRecord)
{
    const Lut lut;
    EXPECT_FALSE(lut.isLoaded());
    EXPECT_EQ(lut.getData(), nullptr);
    EXPECT_EQ(lut.getDimSize(), 0);
    EXPECT_EQ(lut.getInputRange0(), 0.0f);
    EXPECT_EQ(lut.getInputRange1(), 1.0f);
    EXPECT_EQ(lut.getName(), "");
}

TEST(LutRecord, LoadedExactlyWhenSizeIsPositive)
{
    const std::shared_ptr<float[]> table = tableOf(2);
    for (int size : {-3, -1, 0}) {
        const Lut lut(table, size, 0.0f, 1.0f);
        EXPECT_FALSE(lut.isLoaded()) << size;
        EXPECT_EQ(lut.getData(), table.get());
    }
    const Lut lut(table, 2, -0.5f, 1.5f, "/luts/a.cube");
    EXPECT_TRUE(lut.isLoaded());
    EXPECT_EQ(lut.getData(), table.get());
    EXPECT_EQ(lut.getDimSize(), 2);
    EXPECT_EQ(lut.getInputRange0(), -0.5f);
    EXPECT_EQ(lut.getInputRange1(), 1.5f);
    EXPECT_EQ(lut.getName(), "/luts/a.cube");
}

TEST(LutRecord, CopySharesTableAndDuplicatesName)
{
    std::weak_ptr<float[]> watch;
    {
        std::unique_ptr<Lut> original;
        {
            std::shared_ptr<float[]> table = tableOf(3);
            watch = table;
            original = std::make_unique<Lut>(table, 3, 0.0f, 1.0f, "film.cube");
        }
        const Lut copy(*original);
        EXPECT_TRUE(copy.isLoaded());
        EXPECT_EQ(copy.getData(), original->getData());
        EXPECT_EQ(copy.getName(), "film.cube");
        original.reset();  // destroying one record leaves the table to the other
        EXPECT_FALSE(watch.expired());
        EXPECT_EQ(copy.getData()[5], 5.0f);
    }
    EXPECT_TRUE(watch.expired());  // freed with the last record that refers to it
}

TEST(LutRecord, CopyAssignmentSharesTableAndDuplicatesName)
{
    const Lut source(tableOf(2), 2, 0.1f, 0.9f, "a.cube");
    Lut target(tableOf(3), 3, 0.0f, 1.0f, "b.cube");
    target = source;
    EXPECT_EQ(target.getData(), source.getData());
    EXPECT_EQ(target.getDimSize(), 2);
    EXPECT_EQ(target.getInputRange0(), 0.1f);
    EXPECT_EQ(target.getName(), "a.cube");
    EXPECT_EQ(source.getName(), "a.cube");
}

TEST(LutRecord, MoveTakesNameAndLeavesSourcePointingAtTheSameTable)
{
    Lut source(tableOf(2), 2, 0.25f, 0.75f, "moved.cube");
    const float* table = source.getData();
    const Lut target(std::move(source));
    EXPECT_EQ(target.getName(), "moved.cube");
    EXPECT_EQ(source.getName(), "");  // NOLINT(bugprone-use-after-move): the source's state is defined
    EXPECT_TRUE(source.isLoaded());
    EXPECT_EQ(source.getData(), table);
    EXPECT_EQ(source.getDimSize(), 2);
    EXPECT_EQ(source.getInputRange0(), 0.25f);
    EXPECT_EQ(source.getInputRange1(), 0.75f);
    EXPECT_EQ(target.getData(), table);
}

TEST(LutRecord, MoveAssigningANewLutLeavesTheOldTableAliveForOtherHolders)
{
    Lut instance(tableOf(2), 2, 0.0f, 1.0f, "old.cube");
    const Lut savedValue = instance;  // e.g. a SaveParam value the host keeps
    instance = Lut(tableOf(3), 3, 0.0f, 1.0f, "new.cube");
    EXPECT_EQ(instance.getDimSize(), 3);
    EXPECT_EQ(instance.getName(), "new.cube");
    EXPECT_EQ(savedValue.getData()[7], 7.0f);  // still allocated
}

TEST(LutRecord, SurvivesABytewiseMoveLikeAHostHandle)
{
    // A short name: a std::string member would keep it inside the record's own bytes, which the
    // host overwrites after moving the handle.
    alignas(Lut) unsigned char first[sizeof(Lut)];
    alignas(Lut) unsigned char second[sizeof(Lut)];
    new (first) Lut(tableOf(2), 2, 0.0f, 1.0f, "a.cube");
    std::memcpy(second, first, sizeof(Lut));  // the host moved the handle...
    std::memset(first, 0xDD, sizeof(Lut));     // ...and poisoned its old bytes
    Lut* moved = std::launder(reinterpret_cast<Lut*>(second));
    EXPECT_EQ(moved->getName(), "a.cube");
    EXPECT_EQ(moved->getData()[3], 3.0f);
    const Lut copy(*moved);
    EXPECT_EQ(copy.getName(), "a.cube");
    moved->~Lut();
}

TEST(LutTable, IsZeroFilledAndRefusesSizesOutsideTheLimit)
{
    const std::shared_ptr<float[]> table = Lut::allocateTable(5);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 4 * 125; ++i) ASSERT_EQ(table[i], 0.0f);
    EXPECT_EQ(Lut::allocateTable(0), nullptr);
    EXPECT_EQ(Lut::allocateTable(-2), nullptr);
    EXPECT_NE(Lut::allocateTable(Lut::kMaxDimSize), nullptr);  // zero pages, never touched here
    EXPECT_EQ(Lut::allocateTable(Lut::kMaxDimSize + 1), nullptr);
}

TEST(LutTable, ACallerMayAllowLargerSizesWithinWhatCanBeAddressed)
{
    // A saved project's record checks its size against the bytes it holds, then allows it.
    EXPECT_NE(Lut::allocateTable(Lut::kMaxDimSize + 1, Lut::kMaxDimSize + 1), nullptr);
    EXPECT_EQ(Lut::allocateTable(7, 6), nullptr);
    // 16 * N^3 wraps 64 bits from 2^20 on (to 0 at exactly 2^20): never a small table.
    for (int n : {1 << 20, (1 << 20) + 1, 1 << 30, INT_MAX}) EXPECT_EQ(Lut::allocateTable(n, INT_MAX), nullptr) << n;
}
