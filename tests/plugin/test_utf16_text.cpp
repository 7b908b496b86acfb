// UTF-8 to UTF-16 for the name control: cutting to the buffer and characters beyond the first plane.
#include <gtest/gtest.h>

#include <string>

#include "plugin/utf16_text.h"

namespace {

std::u16string convert(const std::string& text, size_t capacity) {
    std::u16string out(capacity, u'\xAAAA');
    const size_t n = utf8ToUtf16(text.c_str(), reinterpret_cast<uint16_t*>(&out[0]), capacity);
    EXPECT_EQ(out[n], 0) << "terminated after the text";
    return out.substr(0, n);
}

TEST(Utf8ToUtf16, ConvertsEachEncodingLength) {
    EXPECT_EQ(convert("/LUTs/film.cube", 256), u"/LUTs/film.cube");
    EXPECT_EQ(convert("Fr\xC3\xBChling", 256), u"Fr\u00FChling");
    EXPECT_EQ(convert("\xE6\x98\xA0\xE7\x94\xBB", 256), u"\u6620\u753B");
    EXPECT_EQ(convert("\xF0\x9F\x8E\xA8", 256), u"\U0001F3A8");
}

TEST(Utf8ToUtf16, CutsToTheBufferKeepingTheTerminator) {
    EXPECT_EQ(convert(std::string(300, 'a'), 256), std::u16string(255, u'a'));
    EXPECT_EQ(convert("abc", 1), u"");
}

TEST(Utf8ToUtf16, NeverCutsACharacterOfTwoUnitsInHalf) {
    // 254 letters leave room for one unit before the terminator: the pair does not fit.
    EXPECT_EQ(convert(std::string(254, 'a') + "\xF0\x9F\x8E\xA8", 256), std::u16string(254, u'a'));
    EXPECT_EQ(convert(std::string(253, 'a') + "\xF0\x9F\x8E\xA8", 256), std::u16string(253, u'a') + u"\U0001F3A8");
}

TEST(Utf8ToUtf16, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(convert("a\xFFz", 256), u"a\uFFFDz");
    EXPECT_EQ(convert("a\xC3", 256), u"a\uFFFD");          // cut short by the end of the text
    EXPECT_EQ(convert("\xC0\xAF", 256), u"\uFFFD\uFFFD");  // overlong form of '/'
    EXPECT_EQ(convert("\xED\xA0\x80", 256), u"\uFFFD");    // a lone surrogate
}

}  // namespace
