/*
 * Pins down the byte format and the failure behaviour of simple::mem_ostream and
 * simple::mem_istream. Integers and floats are written as their raw bytes, and the expected bytes
 * assume a little-endian machine. Strings are written as a 4-byte length followed by their bytes
 * with no terminator, and raw writes add no length. Reading past the end throws std::runtime_error
 * with a fixed message, a failed fixed-size read leaves its target and the position unchanged, and
 * a string read empties its target first.
 */
#include "core/mem_stream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::vector<unsigned char> bytesOf(simple::mem_ostream& os)
{
    const std::vector<char>& v = os.get_internal_vec();
    return std::vector<unsigned char>(v.begin(), v.end());
}

simple::mem_istream streamOf(const std::vector<unsigned char>& bytes)
{
    // The bytes are reinterpreted as char so tests can list values such as 0xFF in braces without
    // narrowing.
    return simple::mem_istream(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void expectPrematureEnd(const std::function<void()>& read)
{
    // Passes only when the read throws std::runtime_error with this exact message; a normal return
    // is a failure, and any other exception type escapes the test.
    try {
        read();
        ADD_FAILURE() << "read past the end did not fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Premature end of array!");
    }
}

}  // namespace

TEST(MemOStream, WritesIntegerAndTextInMachineOrder)
{
    simple::mem_ostream os;
    os << 1 << "FLAT";
    // The integer 1 comes out as four bytes with the low byte first, and the text as a length of 4
    // followed by its four bytes without a terminator.
    EXPECT_EQ(bytesOf(os), (std::vector<unsigned char>{1, 0, 0, 0, 4, 0, 0, 0, 0x46, 0x4C, 0x41, 0x54}));
}

TEST(MemOStream, EmptyTextsAreJustAZeroLength)
{
    simple::mem_ostream os;
    // An empty std::string and an empty C string each write only a zero length of 4 bytes, 8 bytes
    // in all.
    os << std::string() << "";
    EXPECT_EQ(bytesOf(os), (std::vector<unsigned char>(8, 0)));
}

TEST(MemOStream, FloatIsItsBitPatternAndRawBytesHaveNoLength)
{
    simple::mem_ostream os;
    os << 1.0f;
    os.write("\x01\x02", 2);
    os.write(std::vector<char>{'x'});
    // The float is 1.0f's IEEE bits with the low byte first; the two raw writes follow with no
    // length before them.
    EXPECT_EQ(bytesOf(os), (std::vector<unsigned char>{0x00, 0x00, 0x80, 0x3F, 1, 2, 'x'}));
}

TEST(MemStreams, RoundTripEveryKindOfValue)
{
    simple::mem_ostream os;
    // The embedded NUL shows that strings carry their length and are not read up to a terminator.
    const std::string withNul("a\0b", 3);
    os << -7 << 0.5f << withNul << std::string("name") << "";
    const std::vector<char>& v = os.get_internal_vec();
    simple::mem_istream is(v.data(), v.size());
    int i = 0;
    float f = 0;
    // s3 starts non-empty to show that reading a stored empty string replaces what the target
    // held.
    std::string s1, s2, s3 = "stale";
    is >> i >> f >> s1 >> s2 >> s3;
    EXPECT_EQ(i, -7);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(s1, withNul);
    EXPECT_EQ(s2, "name");
    EXPECT_EQ(s3, "");
    EXPECT_TRUE(is.eof());
}

TEST(MemIStream, ZeroOrNegativeStoredLengthGivesEmptyStringAndConsumesOnlyTheLength)
{
    // A low byte of 0x00 with zero fill stores 0, and 0xFF throughout stores -1 as a signed 32-bit
    // length; both read as an empty string, and only the 4 length bytes are consumed, which leaves
    // the stream at its end.
    for (unsigned char lowByte : {0x00, 0xFF}) {  // 0 and -1
        const unsigned char fill = lowByte;
        simple::mem_istream is = streamOf({lowByte, fill, fill, fill});
        std::string s = "old";
        is >> s;
        EXPECT_EQ(s, "");
        EXPECT_TRUE(is.eof());
    }
}

TEST(MemIStream, IntegerWithThreeBytesLeftFailsAndChangesNothing)
{
    simple::mem_istream is = streamOf({9, 0, 0, 0, 1, 2, 3});
    int value = 0;
    is >> value;
    EXPECT_EQ(value, 9);
    int untouched = 42;
    // Three bytes remain, fewer than an int needs.
    expectPrematureEnd([&] { is >> untouched; });
    EXPECT_EQ(untouched, 42);
    char three[3];
    is.read(three, 3);  // the failed read did not move the position
    EXPECT_EQ(three[2], 3);
}

TEST(MemIStream, ZeroByteReadFailsOnlyAtTheEnd)
{
    simple::mem_istream is = streamOf({1, 2});
    char byte = 0;
    is.read(&byte, 1);
    is.read(&byte, 0);  // one byte before the end: succeeds, does not move
    is.read(&byte, 1);
    EXPECT_EQ(byte, 2);
    // At the end even a read of zero bytes throws.
    expectPrematureEnd([&] { is.read(&byte, 0); });
}

TEST(MemIStream, StreamOnNoBytesIsAtItsEndAndEveryReadFails)
{
    simple::mem_istream is(nullptr, 0);
    EXPECT_TRUE(is.eof());
    int i;
    float f;
    std::string s = "kept?";
    char c;
    expectPrematureEnd([&] { is >> i; });
    expectPrematureEnd([&] { is >> f; });
    expectPrematureEnd([&] { is >> s; });
    EXPECT_EQ(s, "");  // emptied before the failing length read
    expectPrematureEnd([&] { is.read(&c, 0); });
}

TEST(MemIStream, StringShorterThanItsLengthFailsAfterTheLength)
{
    // The stored length is 5, but only 2 bytes follow; the length is consumed and those 2 bytes
    // stay readable.
    simple::mem_istream is = streamOf({5, 0, 0, 0, 'a', 'b'});
    std::string s = "old";
    expectPrematureEnd([&] { is >> s; });
    EXPECT_EQ(s, "");
    std::string rest;
    is.read(rest, 2);
    EXPECT_EQ(rest, "ab");
}

TEST(MemIStream, KeepsItsOwnCopyOfTheData)
{
    std::vector<char> data = {7, 0, 0, 0};
    simple::mem_istream is(data.data(), data.size());
    // Overwriting the caller's buffer after construction does not change what is read.
    data.assign(4, 0);
    int value = 0;
    is >> value;
    EXPECT_EQ(value, 7);
}

TEST(MemIStream, OpenStartsOverOnNewData)
{
    simple::mem_istream is = streamOf({1, 0, 0, 0});
    int value = 0;
    is >> value;
    const char more[] = {2, 0, 0, 0};
    // open resets the position, so the stream is no longer at its end.
    is.open(more, sizeof more);
    EXPECT_FALSE(is.eof());
    is >> value;
    EXPECT_EQ(value, 2);
}
