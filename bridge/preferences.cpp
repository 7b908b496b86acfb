#include "bridge/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/owned_file.h"
#include "core/path_utils.h"

namespace {

std::string preferencesFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return "";
    return std::string(home) + "/.config/KolvaneMac/";
}

std::string rewriteBufferPath() {
    std::string folder = preferencesFolder();
    return folder.empty() ? "" : folder + "reg_buf.xml";
}

std::string openingText(const std::string& key) {
    return "<Value Name=\"" + key + "\" Type=\"2\">";
}

// The desktop application reads the file as XML: a value that holds "&", "<", ">" or a double
// quote is written with their escapes (it would otherwise end early or break the line's markup);
// every other byte, an apostrophe too, stands as it is.
std::string escaped(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The five XML entities read back, in one pass ("&amp;lt;" is "&lt;"); any other "&" stays.
std::string unescaped(const std::string& value) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size();) {
        bool replaced = false;
        if (value[i] == '&') {
            for (const auto& e : kEntities) {
                const size_t n = std::char_traits<char>::length(e.entity);
                if (value.compare(i, n, e.entity) == 0) {
                    out += e.c;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += value[i++];
    }
    return out;
}

std::string valueLine(const std::string& key, const std::string& value) {
    return openingText(key) + escaped(value) + "</Value>";
}

bool namesKey(const std::string& line, const std::string& key) {
    return line.find("\"" + key + "\"") != std::string::npos;
}

bool isApplicationKeyLine(const std::string& line) {
    return line.find("<Key Name=\"Kolvane\">") != std::string::npos;
}

// Only these three values get an empty line of their own when they are missing.
bool hasInsertionLine(const std::string& key) {
    return key == "FavoriteLUTFolder" || key == "email" || key == "PersonalAccountPassword";
}

const char* const kTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<XMLReg>\n"
    "  <Key Name=\"HKEY_CURRENT_USER\">\n"
    "    <Key Name=\"Software\">\n"
    "      <Key Name=\"Kolvane\">\n"
    "      </Key>\n"
    "    </Key>\n"
    "  </Key>\n"
    "</XMLReg>\n"
    "\n";

// The lines of a text; a last line without a line feed counts.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Every line of the file. Only a regular file is read (a FIFO planted at the name would block the
// host), and never past the size it had when opened. False when the file cannot be opened or
// reading breaks off before its end: a rewrite then never replaces the file.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    UniqueFd file = openRegularFile(path);
    std::string text;
    if (!file.valid() || !readToOpenedSize(file.get(), text)) return false;
    lines = linesOf(text);
    return true;
}

// The text a read of key finds, still escaped: after the first '>' of the first line naming the
// key up to the next '<' or '>'. A line whose value is empty because '>' follows '>' is passed
// over; a line without a value ends the search with "". Nothing when no line names the key.
std::optional<std::string> findValue(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines) {
        if (!namesKey(line, key)) continue;
        std::vector<std::string> pieces = split(line, '>');
        if (pieces.size() < 2) return "";  // a damaged line ends the search
        const std::string& value = pieces[1];
        if (value.empty()) continue;
        return value.substr(0, value.find('<'));
    }
    return std::nullopt;
}

// The saved password stands in the file: then only its owner may read it.
bool holdsPassword(const std::string& text) {
    return !findValue(linesOf(text), "PersonalAccountPassword").value_or("").empty();
}

// Nothing at all stands at the name (a broken link or an unreadable file is something).
bool isMissing(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// The file a rewrite replaces: the preferences file, or the file it links to, so that the link
// stays. Its rewrite buffer stands beside it (a rename cannot cross file systems).
struct RewriteTarget {
    std::string file;
    std::string buffer;
};

RewriteTarget rewriteTarget(const std::string& preferences) {
    struct stat info {};
    if (::lstat(preferences.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(preferences.c_str(), nullptr), &std::free);
        if (resolved) {
            std::string file = resolved.get();
            return {file, file.substr(0, file.rfind('/') + 1) + "reg_buf.xml"};
        }
    }
    return {preferences, rewriteBufferPath()};
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes text completely into the rewrite buffer and renames it over the preferences file, so the
// file is never missing and never an incomplete copy. The file keeps its permissions, except that
// one holding a password is readable by its owner alone; a new one is private to the user. When
// the rename fails the buffer keeps the new text and the preferences file the old one.
void replacePreferences(const std::string& preferences, const std::string& text) {
    const RewriteTarget target = rewriteTarget(preferences);
    struct stat info {};
    mode_t mode = ::stat(target.file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0600;
    if (holdsPassword(text)) mode &= 0600;
    UniqueFd out(::open(target.buffer.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!out.valid()) return;
    ::fchmod(out.get(), mode);
    bool written = writeAll(out.get(), text) && ::fsync(out.get()) == 0;
    if (::close(out.release()) != 0 || !written) return;
    std::rename(target.buffer.c_str(), target.file.c_str());
}

// Copies the file line by line through edit, which appends what stands in the new file for one
// line. Every written line ends with one line feed.
void rewritePreferences(const std::function<void(const std::string&, std::string&)>& edit) {
    std::string preferences = preferencesFilePath();
    if (preferences.empty()) return;
    std::vector<std::string> lines;
    if (!readLines(preferences, lines)) return;
    std::string text;
    for (const std::string& line : lines) edit(line, text);
    replacePreferences(preferences, text);
}

void insertionRewrite(const std::string& key) {
    bool insert = hasInsertionLine(key);
    rewritePreferences([&](const std::string& line, std::string& text) {
        text += line + "\n";
        if (insert && isApplicationKeyLine(line)) text += valueLine(key, "") + "\n";
    });
}

void writeTemplate(const std::string& preferences) {
    replacePreferences(preferences, kTemplate);
}

}  // namespace

std::string preferencesFilePath() {
    std::string folder = preferencesFolder();
    return folder.empty() ? "" : folder + "reg.xml";
}

std::string getValueFromReg(const std::string& key, bool addIfMissing) {
    std::string preferences = preferencesFilePath();
    if (preferences.empty()) return "";
    std::vector<std::string> lines;
    const bool opened = readLines(preferences, lines);
    if (const std::optional<std::string> value = findValue(lines, key)) return unescaped(*value);
    // Only a file that does not exist is made from the template: one that cannot be read (another
    // owner, no permission) still holds the application's settings.
    if (!opened && addIfMissing && isMissing(preferences)) writeTemplate(preferences);
    insertionRewrite(key);
    return "";
}

std::vector<std::string> getLoginPassword() {
    std::string email = getValueFromReg("email", true);
    std::string password = getValueFromReg("PersonalAccountPassword", true);
    return {email, password};
}

void saveLoginPassword(const std::string& email, const std::string& password) {
    getValueFromReg("email", true);
    getValueFromReg("PersonalAccountPassword", true);
    rewritePreferences([&](const std::string& line, std::string& text) {
        if (namesKey(line, "email")) {
            text += valueLine("email", email) + "\n";
        } else if (namesKey(line, "PersonalAccountPassword")) {
            text += valueLine("PersonalAccountPassword", password) + "\n";
        } else {
            text += line + "\n";
        }
    });
}

std::string getMarkerFolder() {
    return getValueFromReg("FavoriteLUTFolder", true);
}

void setMarkerFolder(const std::string& folder) {
    getValueFromReg("FavoriteLUTFolder", true);
    rewritePreferences([&](const std::string& line, std::string& text) {
        text += namesKey(line, "FavoriteLUTFolder") ? valueLine("FavoriteLUTFolder", folder) : line;
        text += "\n";
    });
}

std::string getPresetsPath() {
    std::string program = getValueFromReg("ProgramPath", false);
    if (program.empty()) return "";
    char separator = program.find('/') != std::string::npos ? '/' : '\\';
    size_t last = program.rfind(separator);
    if (last == std::string::npos) return "";
    return program.substr(0, last + 1) + "Presets";
}
