#include "core/base64.h"

#include <gtest/gtest.h>

using Bytes = std::vector<unsigned char>;

TEST(Base64Table, MapsBothAlphabetsAndNothingElse)
{
    for (int c = 0; c < 128; ++c) {
        int expected = 255;
        if (c >= 'A' && c <= 'Z') expected = c - 'A';
        else if (c >= 'a' && c <= 'z') expected = 26 + c - 'a';
        else if (c >= '0' && c <= '9') expected = 52 + c - '0';
        else if (c == '+' || c == '-') expected = 62;
        else if (c == '/' || c == '_') expected = 63;
        EXPECT_EQ(from_base64[c], expected) << "code " << c;
    }
}

TEST(Base64Decode, DecodesGroupsOfFourIntoThreeBytes)
{
    const struct {
        std::string text;
        Bytes expected;
    } cases[] = {
        {"", {}},
        {"TWFu", {'M', 'a', 'n'}},
        {"AAAABBBB", {0x00, 0x00, 0x00, 0x04, 0x10, 0x41}},
        {"+/-_", {0xFB, 0xFF, 0xBF}},  // '+' and '-' are 62, '/' and '_' are 63
        {"TWE=", {'M', 'a', 0x3F}},    // no padding rule: '=' enters with its low six bits
        {"TQ==", {'M', 0x0F, 0xFF}},   // a text ending in "==" still gives three bytes
        // Short last group: the missing characters count as 0.
        {"TWFuTQ", {'M', 'a', 'n', 'M', 0x00, 0x00}},
        {"TWFuTWE", {'M', 'a', 'n', 'M', 'a', 0x00}},
        {"T", {0x4C, 0x00, 0x00}},
    };
    for (const auto& c : cases) EXPECT_EQ(base64_decodeu(c.text), c.expected) << c.text;
}

TEST(Base64Decode, CodesOutsideTheTableDecodeLikeOtherNonAlphabetCharacters)
{
    // 0xC3 0xA9 is an 'é' in UTF-8; both bytes, like '*', count as 255.
    EXPECT_EQ(base64_decodeu("\xC3\xA9**"), base64_decodeu("****"));
    EXPECT_EQ(base64_decodeu("****"), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(base64_decodeu("A\x80\xFF"), base64_decodeu("A**"));
}

TEST(Base64Decode, EightAlphabetCharactersGiveSixBytes)
{
    EXPECT_EQ(base64_decodeu("S29sdmFu").size(), 6u);
    EXPECT_EQ(base64_decodeu("S29sdmFu"), (Bytes{'K', 'o', 'l', 'v', 'a', 'n'}));
}
