#include "online/lut_title.h"

#include "core/path_utils.h"

bool isPlainLutTitle(const std::string& title) {
    if (title.empty() || title == "." || title == "..") return false;
    if (title.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    return !ends_with(title, ".cube") && !ends_with(title, ".3dl");
}
