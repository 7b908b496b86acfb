// A link tile's address goes to the shell's open call whole: no command interpreter, one argument.
#include <gtest/gtest.h>

#include "platform/windows/link_opener.h"
#include "platform/windows/text_conversion.h"

namespace {

struct ShellCall {
    std::wstring verb, file;
    bool hasParameters = true;
    int show = -1;
};
ShellCall lastCall;
int calls = 0;

HINSTANCE WINAPI recordOpen(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, INT show) {
    ++calls;
    lastCall = ShellCall{verb ? verb : L"", file ? file : L"", parameters != nullptr, show};
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

TEST(LinkOpener, AddressIsOpenedWholeThroughTheShell) {
    const std::string addresses[] = {
        "http://example.org/luts?id=4&name=a b",
        "http://example.org/x\" & calc.exe & \"",
        "http://example.org/caf\xC3\xA9",
    };
    for (const std::string& address : addresses) {
        calls = 0;
        openLink(address, recordOpen);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(lastCall.verb, L"open");
        EXPECT_EQ(lastCall.file, utf8ToWide(address)) << address;
        EXPECT_FALSE(lastCall.hasParameters);
        EXPECT_EQ(lastCall.show, SW_SHOWNORMAL);
    }
}

}  // namespace
