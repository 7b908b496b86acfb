// The folder picker through the wide shell calls: the result is UTF-8 like every path the
// listings read, whatever the system's ANSI code page.
#include "platform/windows/folder_picker.h"

#include <shlobj.h>

#include <cstdio>

#include "platform/windows/text_conversion.h"

int CALLBACK browseFolderCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message != BFFM_INITIALIZED) return 0;
    const auto* start = reinterpret_cast<const wchar_t*>(data);
    std::printf("path: %s\n", wideToUtf8(start ? start : L"").c_str());
    std::fflush(stdout);
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

std::string browseForFolder(HWND owner, std::string start) {
    const std::wstring wideStart = utf8ToWide(start);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = L"Browse for folder...";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = browseFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(wideStart.c_str());
    LPITEMIDLIST item = SHBrowseForFolderW(&info);
    if (item == nullptr) return "";
    wchar_t path[MAX_PATH] = {};
    const BOOL hasPath = SHGetPathFromIDListW(item, path);
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
        allocator->Free(item);
        allocator->Release();
    }
    return hasPath ? wideToUtf8(path) : "";
}
