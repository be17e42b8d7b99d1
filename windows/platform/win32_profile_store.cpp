#include "platform/win32_profile_store.h"

#include <stdexcept>

#include "host_adapters/wide_text.h"
#include "platform/module_path.h"

namespace qor::win32 {
namespace {

// UTF-8 -> UTF-16 -> the system's ANSI code page; throws when a character has no ANSI form.
std::string Ansi(const std::string& utf8) { return WideToCodePage(Utf8ToWide(utf8), CP_ACP); }

std::string FromAnsi(std::string_view ansi) { return WideToUtf8(CodePageToWide(ansi, CP_ACP)); }

}  // namespace

std::string Win32ProfileStore::GetString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue, std::size_t bufferSize,
                                         const std::string& filePath) {
    if (bufferSize == 0) throw std::invalid_argument("a profile read needs a buffer");
    // One character more than the size given, as a blank-filled buffer has.
    std::string buffer(bufferSize + 1, ' ');
    GetPrivateProfileStringA(Ansi(section).c_str(), Ansi(key).c_str(), Ansi(defaultValue).c_str(), buffer.data(),
                             static_cast<DWORD>(bufferSize), Ansi(filePath).c_str());
    return FromAnsi(std::string_view(buffer.c_str()));
}

bool Win32ProfileStore::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                    const std::string& filePath) {
    try {
        return WritePrivateProfileStringA(Ansi(section).c_str(), Ansi(key).c_str(), Ansi(value).c_str(),
                                          Ansi(filePath).c_str()) != 0;
    } catch (const std::runtime_error&) {
        return false;  // a text without an ANSI form cannot be written
    }
}

std::string Win32ProfileStore::ComponentFolder() { return WideToUtf8(ModuleFolder(component_)); }

}  // namespace qor::win32
