#include "core/text_file.h"

std::FILE* openTextFile(const std::string& path) {
    return std::fopen(path.c_str(), "r");
}
