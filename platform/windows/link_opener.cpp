#include "platform/windows/link_opener.h"

#include "platform/windows/text_conversion.h"

void openLink(const std::string& address, ShellOpen open) {
    open(nullptr, L"open", utf8ToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
