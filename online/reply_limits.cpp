#include "online/reply_limits.h"

ListingScan scanListing(const std::string& text, int maxDepth) {
    ListingScan scan;
    int depth = 0;
    bool inString = false;
    bool topIsArray = false;
    bool elementDue = false;  // inside the top-level array, after its "[" or a ","
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        if (elementDue && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ',' && c != ']') {
            ++scan.entries;
            elementDue = false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (depth == 0) elementDue = topIsArray = c == '[';
            if (++depth > maxDepth) {
                scan.nestingWithin = false;
                return scan;
            }
        } else if (c == ']' || c == '}') {
            if (--depth < 0) {  // not JSON: a close without its open
                scan.nestingWithin = false;
                return scan;
            }
        } else if (c == ',' && depth == 1 && topIsArray) {
            elementDue = true;
        }
    }
    return scan;
}
