// The registry form of the preferences: the same operations as the preferences file of the other
// build, on the values of HKEY_CURRENT_USER\Software\Kolvane.
#include "platform/windows/registry.h"

#include <windows.h>

#include <vector>

#include "bridge/preferences.h"
#include "platform/windows/text_conversion.h"

namespace {

constexpr DWORD kValueBytes = 1024;

// Texts come back from the wide call as UTF-16; everything else as the bytes stored.
std::string valueText(DWORD type, const std::vector<BYTE>& bytes, DWORD size) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data()), size / sizeof(wchar_t));
        const size_t end = wide.find(L'\0');
        return wideToUtf8(end == std::wstring::npos ? wide : wide.substr(0, end));
    }
    std::string raw(reinterpret_cast<const char*>(bytes.data()), size - 1);
    return raw.substr(0, raw.find('\0'));
}

}  // namespace

std::string getRegistryValue(const std::string& subKey, const std::string& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, utf8ToWide(subKey).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "";
    // Room for 1024 bytes of the 8-bit form, which the wide call gives as up to 2048 bytes.
    DWORD type = 0;
    DWORD size = 2 * kValueBytes;
    std::vector<BYTE> bytes(2 * kValueBytes + sizeof(wchar_t), 0);
    const LSTATUS status =
        RegQueryValueExW(key, utf8ToWide(valueName).c_str(), nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size == 0) return "";
    const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
    std::string value = valueText(type, bytes, size);
    // The limit counts the 8-bit form with its NUL, whatever the wide call measured.
    if ((text ? value.size() + 1 : size) > kValueBytes) return "";
    return value;
}

bool setValueInReg(const std::string& subKey, const std::string& valueName, const std::string& value) {
    const std::wstring wideKey = utf8ToWide(subKey);
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, wideKey.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_FILE_NOT_FOUND) {
        status = RegCreateKeyExW(HKEY_CURRENT_USER, wideKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
    }
    if (status != ERROR_SUCCESS || key == nullptr) return false;
    const std::wstring wide = utf8ToWide(value);
    RegSetValueExW(key, utf8ToWide(valueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The preferences as the shared code asks for them

std::string getValueFromReg(const std::string& key, bool /*addIfMissing: the registry has no template*/) {
    return getRegistryValue(kApplicationKey, key);
}

std::vector<std::string> getLoginPassword() {
    return {getRegistryValue(kApplicationKey, "email"), getRegistryValue(kApplicationKey, "PersonalAccountPassword")};
}

void saveLoginPassword(const std::string& email, const std::string& password) {
    setValueInReg(kApplicationKey, "email", email);
    setValueInReg(kApplicationKey, "PersonalAccountPassword", password);
}

std::string getMarkerFolder() {
    // The application stores the folder with every backslash doubled.
    std::string folder = getRegistryValue(kApplicationKey, "FavoriteLUTFolder");
    for (size_t at = folder.find("\\\\"); at != std::string::npos; at = folder.find("\\\\", at + 1))
        folder.erase(at, 1);
    return folder;
}

void setMarkerFolder(const std::string& folder) {
    setValueInReg(kApplicationKey, "FavoriteLUTFolder", folder);
}

std::string getPresetsPath() {
    const std::string program = getRegistryValue(kApplicationKey, "ProgramPath");
    const size_t last = program.find_last_of(program.find('/') != std::string::npos ? "/" : "\\");
    return last == std::string::npos ? "" : program.substr(0, last + 1) + "Presets";
}
