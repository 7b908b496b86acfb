#include "core/path_utils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

std::vector<std::string> split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos) break;
        pieces.emplace_back(text, start, end - start);
        start = end + 1;
    }
    if (start < text.size()) pieces.emplace_back(text, start);
    return pieces;
}

bool ends_with(std::string text, std::string suffix)
{
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::transform(text.begin(), text.end(), text.begin(), lower);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), lower);
    if (suffix.size() > text.size()) return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void removeCharsFromString(std::string& text, const char* characters)
{
    for (const char* c = characters; *c != '\0'; ++c) text.erase(std::remove(text.begin(), text.end(), *c), text.end());
}

std::vector<std::string> getCurrentFolderAndFilePaths(std::string path, bool isFolder)
{
    const char separator = path.find('/') != std::string::npos ? '/' : '\\';
    const std::string separatorText(1, separator);
    const std::size_t last = path.rfind(separator);
    if (last == std::string::npos) return {"", path, "/"};
    if (isFolder) {
        std::string folder = ends_with(path, separatorText) ? path.substr(0, path.size() - 1) : path;
        return {folder, "", separatorText};
    }
    return {path.substr(0, last), path.substr(last + 1), separatorText};
}
