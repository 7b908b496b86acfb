// The "SaveParam" value through the host's arbitrary-parameter requests: sizes, flat bytes,
// compare, restore, and values the host keeps after the instance is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lut.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::appliedHost;
using plugintest::chooseLut;
using plugintest::int32At;
using plugintest::Rgb;
using standin::Host;

// Scales red and green down and maps blue into 0.5..1, so the result differs from the identity on
// every channel.
Rgb cool(int r, int g, int b, int n) {
    const Rgb c = plugintest::identity(r, g, b, n);
    return {c.r * 0.7f, c.g * 0.9f, c.b * 0.5f + 0.5f};
}

// Asks the flat size first, then flattens into a buffer of exactly that size prefilled with 0xEE,
// so any byte that is not written shows up.
std::vector<unsigned char> flatValue(Host& host, PF_ArbitraryH h) {
    A_u_long size = 0;
    EXPECT_EQ(host.arbFlatSize(9, h, &size), PF_Err_NONE);
    std::vector<unsigned char> flat(size, 0xEE);
    EXPECT_EQ(host.arbFlatten(9, h, &flat), PF_Err_NONE);
    return flat;
}

// The handle's master pointer is read as a Lut object.
const Lut& lutIn(PF_ArbitraryH h) { return *static_cast<const Lut*>(*h); }

TEST(SaveParam, DefaultValueIsTheEmptyRecordOfSixteenFlatBytes) {
    auto host = appliedHost();
    PF_ArbitraryH h = nullptr;
    ASSERT_EQ(host->arbNew(9, &h), PF_Err_NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(lutIn(h).isLoaded());
    EXPECT_EQ(lutIn(h).getInputRange1(), 1.0f);
    const std::vector<unsigned char> flat = flatValue(*host, h);
    // The empty record: first word 1 (a version; 2 is rejected as newer below), then 4, then the
    // tag 'FLAT' and a zero dimension.
    EXPECT_EQ(flat, (std::vector<unsigned char>{1, 0, 0, 0, 4, 0, 0, 0, 'F', 'L', 'A', 'T', 0, 0, 0, 0}));
    EXPECT_EQ(host->arbDispose(9, h), PF_Err_NONE);
}

TEST(SaveParam, ValueOfATwoSampleLutFlattensTo152BytesWithItsTable) {
    auto host = appliedHost();
    const std::string path = plugintest::writeCube("two.cube", 2, cool, "LUT_3D_INPUT_RANGE 0.1 0.9\n");
    ASSERT_EQ(chooseLut(*host, path), PF_Err_NONE);
    const std::vector<unsigned char> flat = flatValue(*host, host->arbitraryValue(9));
    // 152 is 16 header bytes, the 128-byte table for 2x2x2 = 8 samples and two 4-byte range
    // floats.
    ASSERT_EQ(flat.size(), 152u);
    // The dimension sits in the fourth word, at offset 12.
    EXPECT_EQ(int32At(flat, 12), 2);
    std::string blob;
    const Lut file = Lut::loadFromFile(path, blob, true, 0);
    EXPECT_EQ(std::memcmp(flat.data() + 16, file.getData(), 128), 0);
    EXPECT_EQ(plugintest::floatAt(flat, 144), 0.1f);
    EXPECT_EQ(plugintest::floatAt(flat, 148), 0.9f);
}

TEST(SaveParam, FlattenIntoABufferOfAnotherSizeWritesNothing) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("size.cube", 2, cool)), PF_Err_NONE);
    // One byte over, one under and the empty record's size are all refused silently: no error is
    // returned and the buffer is left unwritten.
    for (size_t size : {153u, 151u, 16u}) {
        std::vector<unsigned char> buffer(size, 0xEE);
        EXPECT_EQ(host->arbFlatten(9, host->arbitraryValue(9), &buffer), PF_Err_NONE);
        EXPECT_EQ(buffer, std::vector<unsigned char>(size, 0xEE)) << size;
    }
}

// The a17 and b17 LUTs have different contents but the same size of 17, and they compare equal.
TEST(SaveParam, CompareLooksAtTheDimensionOnly) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("a17.cube", 17, cool)), PF_Err_NONE);
    PF_ArbitraryH a17 = nullptr;
    ASSERT_EQ(host->arbCopy(9, host->arbitraryValue(9), &a17), PF_Err_NONE);
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("b17.cube", 17, plugintest::identity)), PF_Err_NONE);
    PF_ArbitraryH b17 = nullptr;
    ASSERT_EQ(host->arbCopy(9, host->arbitraryValue(9), &b17), PF_Err_NONE);
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("c33.cube", 33, cool)), PF_Err_NONE);
    PF_ArbitraryH c33 = host->arbitraryValue(9);

    PF_ArbCompareResult result = -1;
    EXPECT_EQ(host->arbCompare(9, a17, b17, &result), PF_Err_NONE);
    EXPECT_EQ(result, PF_ArbCompare_EQUAL);
    EXPECT_EQ(host->arbCompare(9, a17, c33, &result), PF_Err_NONE);
    EXPECT_EQ(result, PF_ArbCompare_NOT_EQUAL);
    result = -1;
    // A null second value returns no error and leaves the result at its sentinel -1.
    EXPECT_EQ(host->arbCompare(9, a17, nullptr, &result), PF_Err_NONE);
    EXPECT_EQ(result, -1) << "a missing value writes no result";
    host->arbDispose(9, a17);
    host->arbDispose(9, b17);
}

TEST(SaveParam, CopyHasTheSameTableRangeAndName) {
    auto host = appliedHost();
    const std::string path = plugintest::writeCube("copy.cube", 3, cool);
    ASSERT_EQ(chooseLut(*host, path), PF_Err_NONE);
    PF_ArbitraryH copy = nullptr;
    ASSERT_EQ(host->arbCopy(9, host->arbitraryValue(9), &copy), PF_Err_NONE);
    ASSERT_NE(copy, nullptr);
    // Equal table pointers mean the copy shares the original's table rather than duplicating it.
    EXPECT_EQ(lutIn(copy).getData(), lutIn(host->arbitraryValue(9)).getData());
    EXPECT_EQ(lutIn(copy).getName(), path);
    EXPECT_EQ(flatValue(*host, copy), flatValue(*host, host->arbitraryValue(9)));
    host->arbDispose(9, copy);
}

TEST(SaveParam, UnflattenGivesAnAllZeroRecordForAVersionOneRecord) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("flat.cube", 2, cool)), PF_Err_NONE);
    // Both the full 152-byte record and the bare 16-byte one come back as the same all-zero value.
    for (const auto& flat : {flatValue(*host, host->arbitraryValue(9)),
                             std::vector<unsigned char>{1, 0, 0, 0, 4, 0, 0, 0, 'F', 'L', 'A', 'T', 0, 0, 0, 0}}) {
        PF_ArbitraryH h = nullptr;
        ASSERT_EQ(host->arbUnflatten(9, flat, &h), PF_Err_NONE);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(lutIn(h).getDimSize(), 0);
        EXPECT_EQ(lutIn(h).getInputRange0(), 0.0f);
        EXPECT_EQ(lutIn(h).getInputRange1(), 0.0f) << "all zero, not the default record";
        EXPECT_EQ(lutIn(h).getData(), nullptr);
        // Flattening that value again gives only 16 bytes, since it holds no table.
        EXPECT_EQ(flatValue(*host, h).size(), 16u);
        host->arbDispose(9, h);
    }
}

TEST(SaveParam, UnflattenOfEmptyOtherAndNewerRecords) {
    auto host = appliedHost();
    PF_ArbitraryH h = nullptr;
    // An empty buffer is not an error and yields the default value, whose upper range is 1.0.
    ASSERT_EQ(host->arbUnflatten(9, {}, &h), PF_Err_NONE);
    ASSERT_NE(h, nullptr) << "an empty buffer gives the default value";
    EXPECT_EQ(lutIn(h).getInputRange1(), 1.0f);
    host->arbDispose(9, h);

    h = nullptr;
    // A different tag is ignored: there is no value and no message.
    ASSERT_EQ(host->arbUnflatten(9, {1, 0, 0, 0, 4, 0, 0, 0, 'L', 'U', 'T', 'S', 0, 0, 0, 0}, &h), PF_Err_NONE);
    EXPECT_EQ(h, nullptr);
    EXPECT_STREQ(host->lastOutData().return_msg, "");

    // Version 2 also gives no value, but it sets the return message asking for an update.
    ASSERT_EQ(host->arbUnflatten(9, {2, 0, 0, 0, 4, 0, 0, 0, 'F', 'L', 'A', 'T', 0, 0, 0, 0}, &h), PF_Err_NONE);
    EXPECT_EQ(h, nullptr);
    EXPECT_STREQ(host->lastOutData().return_msg,
                 "This preset was saved with a newer version of Kolvane plug-in. Please update it to load the "
                 "project correctly.");
}

TEST(SaveParam, TruncatedRecordFailsWithoutAValue) {
    auto host = appliedHost();
    // The first buffer is shorter than a header; the second raises the second word to 40 but holds
    // only 10 bytes.
    for (const std::vector<unsigned char>& flat :
         {std::vector<unsigned char>{1, 0, 0}, std::vector<unsigned char>{1, 0, 0, 0, 40, 0, 0, 0, 'F', 'L'}}) {
        PF_ArbitraryH h = nullptr;
        EXPECT_NE(host->arbUnflatten(9, flat, &h), PF_Err_NONE);
        EXPECT_EQ(h, nullptr);
    }
    // Both fail with no dialog shown.
    EXPECT_TRUE(host->dialogs().messageBoxes().empty());
}

TEST(SaveParam, OtherIdsAndUnsupportedFunctionsDoNothing) {
    auto host = appliedHost();
    // The handle starts as a non-null marker, so the test can see that id 1 leaves it alone.
    PF_ArbitraryH h = reinterpret_cast<PF_ArbitraryH>(0x1);
    EXPECT_EQ(host->arbNew(1, &h), PF_Err_NONE);
    EXPECT_EQ(h, reinterpret_cast<PF_ArbitraryH>(0x1));
    PF_ArbCompareResult result = -7;
    EXPECT_EQ(host->arbCompare(1, host->arbitraryValue(9), host->arbitraryValue(9), &result), PF_Err_NONE);
    EXPECT_EQ(result, -7);

    char text[64] = "untouched";
    const A_long unsupported[] = {PF_Arbitrary_INTERP_FUNC, PF_Arbitrary_PRINT_SIZE_FUNC, PF_Arbitrary_PRINT_FUNC,
                                  PF_Arbitrary_SCAN_FUNC, 11, 99};
    for (A_long function : unsupported) {
        PF_ArbParamsExtra extra{};
        extra.id = 9;
        extra.which_function = function;
        PF_ArbitraryH out = nullptr;
        // Each function is given valid pointers in its own union member, so that any write it made
        // would land in out or text and be caught.
        if (function == PF_Arbitrary_INTERP_FUNC) {
            extra.u.interp_func_params.left_arbH = host->arbitraryValue(9);
            extra.u.interp_func_params.right_arbH = host->arbitraryValue(9);
            extra.u.interp_func_params.tF = 0.5;
            extra.u.interp_func_params.interpPH = &out;
        } else if (function == PF_Arbitrary_PRINT_FUNC || function == PF_Arbitrary_PRINT_SIZE_FUNC) {
            extra.u.print_func_params.arbH = host->arbitraryValue(9);
            extra.u.print_func_params.print_sizeLu = sizeof text;
            extra.u.print_func_params.print_bufferPC = text;
        } else if (function == PF_Arbitrary_SCAN_FUNC) {
            // The scan case points the plugin at a one-character buffer and an output handle.
            extra.u.scan_func_params.bufPC = "1";
            extra.u.scan_func_params.bytes_to_scanLu = 1;
            extra.u.scan_func_params.arbPH = &out;
        }
        // The unknown numbers 11 and 99 are treated like the unsupported ones: no error and no
        // output.
        EXPECT_EQ(host->arbitrary(&extra), PF_Err_NONE) << function;
        EXPECT_EQ(out, nullptr) << function;
        EXPECT_STREQ(text, "untouched") << function;
    }
}

// Values the host keeps for undo share their LUT's table, so they stay whole after the instance
// let it go.
TEST(SaveParam, KeptValuesStayValidAfterSetdown) {
    auto host = appliedHost();
    const std::string first = plugintest::writeCube("undo1.cube", 4, cool);
    ASSERT_EQ(chooseLut(*host, first), PF_Err_NONE);
    const std::vector<unsigned char> firstFlat = flatValue(*host, host->arbitraryValue(9));
    // The second LUT has the same size of 4, so the host's compare reports it equal even though
    // the contents differ.
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("undo2.cube", 4, plugintest::identity)), PF_Err_NONE);
    EXPECT_EQ(host->lastCompareResult(), PF_ArbCompare_EQUAL);
    EXPECT_GE(host->keptArbitraryCopies(9), 1u);

    // After setdown the host still holds the first value for undo, and it must flatten to the
    // bytes it had before.
    ASSERT_EQ(host->sequenceSetdown(), PF_Err_NONE);
    ASSERT_TRUE(host->undoArbitrary(9));
    EXPECT_EQ(flatValue(*host, host->arbitraryValue(9)), firstFlat);
    PF_ArbitraryH copy = nullptr;
    // Copying the restored value also works, so its shared table outlived the instance.
    ASSERT_EQ(host->arbCopy(9, host->arbitraryValue(9), &copy), PF_Err_NONE);
    EXPECT_EQ(flatValue(*host, copy), firstFlat);
    host->arbDispose(9, copy);
}

TEST(SaveParam, ValuesSurviveTheHostMovingTheirHandles) {
    ASSERT_TRUE(standin::handles::moving());
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("moved.cube", 3, cool)), PF_Err_NONE);
    const std::vector<unsigned char> flat = flatValue(*host, host->arbitraryValue(9));
    // Five relocations of unlocked handles must leave the value reachable through its handle with
    // the same bytes.
    for (int i = 0; i < 5; ++i) standin::handles::moveUnlocked();
    EXPECT_EQ(flatValue(*host, host->arbitraryValue(9)), flat);
}

}  // namespace
