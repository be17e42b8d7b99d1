// The portable profile store and Wine's private-profile functions read the
// same files and must give the same answers; each one's writes must read
// back the same through the other.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/e2e_context.h"
#include "host_adapters/wide_text.h"
#include "settings/portable_profile_store.h"

namespace qor::e2e {
namespace {

// One question put to both sides. The size is part of it, because a value too long for the buffer
// is cut.
struct Read {
    const char* section;
    const char* key;
    const char* defaultValue;
    std::size_t bufferSize;
};

// The contents are a bare pointer, so the text must outlive the case.
struct ProfileCase {
    const char* name;
    const char* contents;
    std::vector<Read> reads;
};

// Longer than the 254 characters of the usual read, so that the value has to be cut.
const std::string kLong(300, 'x');

std::vector<ProfileCase> Cases() {
    const std::string longFile = "[S]\r\nLong=" + kLong + "\r\n";
    // Static, because the case keeps only the pointer from c_str(); a local string would be gone
    // when the vector is returned.
    static const std::string longContents = longFile;
    return {
        {"names in another case", "[NewVatsNormal]\r\nvathigh=23\r\nVATLOW=13\r\n",
         {{"NEWVATSNORMAL", "VatHigh", "0", 254}, {"newvatsnormal", "VatLow", "0", 254}}},
        {"blanks around names and values", "[ Sec ]\r\n  Key  =   6,5   \r\nTab\t=\t7\t\r\n",
         {{"Sec", "Key", "0", 254}, {"Sec", "Tab", "0", 254}}},
        {"quotes", "[Q]\r\nA=\"quoted\"\r\nB='single'\r\nC=\"open\r\nD=\"x\" y\"\r\nE=\"\"\r\n",
         {{"Q", "A", "-", 254}, {"Q", "B", "-", 254}, {"Q", "C", "-", 254}, {"Q", "D", "-", 254},
          {"Q", "E", "-", 254}}},
        {"missing section, key and empty value", "[A]\r\nK=\r\nL=1\r\n",
         {{"A", "K", "dflt", 254}, {"A", "M", "dflt", 254}, {"B", "L", "dflt", 254}}},
        {"a long value cut at the buffer", longContents.c_str(), {{"S", "Long", "0", 254}, {"S", "Long", "0", 10}}},
        {"repeated sections and keys", "[R]\r\nK=first\r\n[R]\r\nK=second\r\nJ=j\r\n",
         {{"R", "K", "-", 254}, {"R", "J", "-", 254}}},
        {"comments, lines without '=' and Unix line ends", "; note\n[C]\nplain line\n;K=commented\nK=v\n",
         {{"C", "K", "-", 254}, {"C", ";K", "-", 254}, {"C", "plain line", "-", 254}}},
        {"an equals sign in the value", "[E]\r\nK=a=b\r\n", {{"E", "K", "-", 254}}},
    };
}

// Binary mode leaves line ends as the case gives them, which the case with Unix line ends needs.
void WriteFile(const std::wstring& path, const std::string& contents) {
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file << contents;
}

// The buffer has one character more than the function is told of, so a zero always follows the
// text. Returning c_str() ends the result at the first zero; the rest of the buffer would
// otherwise make equal answers differ.
std::string ReadA(const Read& r, const std::string& path) {
    std::string buffer(r.bufferSize + 1, '\0');
    GetPrivateProfileStringA(r.section, r.key, r.defaultValue, buffer.data(), static_cast<DWORD>(r.bufferSize),
                             path.c_str());
    return buffer.c_str();
}

// Shortens to 40 characters for the report only; the comparison uses the whole text.
std::string Shown(const std::string& text) { return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\""; }

}  // namespace

// Works in two parts: the same file read by both sides, then two files with equal contents, each
// written by one side and read by the other. No expected values are listed, as Wine's answer is
// the measure.
void RunProfileAgreement(Context& context) {
    auto& checks = context.checks;
    const std::wstring folder = context.dllFolder + L"\\profiles";
    CreateDirectoryW(folder.c_str(), nullptr);
    settings::PortableProfileStore portable(win32::WideToUtf8(context.dllFolder));
    int n = 0;
    for (const ProfileCase& c : Cases()) {
        // Each case has a file of its own, given by its full path, so neither side looks in a
        // default folder and no case sees the contents of another.
        const std::wstring wide = folder + L"\\case" + std::to_wstring(++n) + L".ini";
        const std::string path = win32::WideToUtf8(wide);
        WriteFile(wide, c.contents);
        for (const Read& r : c.reads) {
            const std::string wine = ReadA(r, path);
            const std::string mine = portable.GetString(r.section, r.key, r.defaultValue, r.bufferSize, path);
            // The size is in the name because one key may be read twice: the long value is asked
            // for with 254 and with 10.
            checks.expect(wine == mine,
                          std::string("profile store agrees with GetPrivateProfileStringA: ") + c.name + ", [" +
                              r.section + "] " + r.key + " in " + std::to_string(r.bufferSize),
                          "Wine " + Shown(wine) + ", portable " + Shown(mine));
        }
    }
    // Writes: each side writes into a file the other one then reads.
    const std::string start = "[OLDTAXCATEGS]\r\ncategnormal = 3\r\n[NEWVATSNORMAL]\r\nVatHigh=23\r\n";
    // Both files start alike. The key is stored as "categnormal = 3" while the write names
    // CategNormal, so the write must find it despite case and blanks.
    const std::wstring byWine = folder + L"\\written-by-wine.ini", byPortable = folder + L"\\written-by-portable.ini";
    WriteFile(byWine, start);
    WriteFile(byPortable, start);
    const std::string wineFile = win32::WideToUtf8(byWine), portableFile = win32::WideToUtf8(byPortable);
    // The three writes cover a key to be replaced, a new key in a section that exists, and a new
    // section.
    const char* writes[][3] = {{"OLDTAXCATEGS", "CategNormal", "-1"}, {"OLDTAXCATEGS", "CategReduced", "11"},
                               {"NEWSECTION", "Key", "value"}};
    for (const auto& w : writes) {
        WritePrivateProfileStringA(w[0], w[1], w[2], wineFile.c_str());
        portable.WriteString(w[0], w[1], w[2], portableFile);
    }
    // The last read asks for VatHigh, which nobody wrote, to see that the writes left it alone.
    for (const Read r : {Read{"OLDTAXCATEGS", "CategNormal", "-", 254}, Read{"OLDTAXCATEGS", "CategReduced", "-", 254},
                         Read{"NEWSECTION", "Key", "-", 254}, Read{"NEWVATSNORMAL", "VatHigh", "-", 254}}) {
        const std::string wineReadsPortable = ReadA(r, portableFile);
        const std::string portableReadsWine = portable.GetString(r.section, r.key, r.defaultValue, 254, wineFile);
        // Also compares with Wine reading its own file. Otherwise both crossed reads could agree
        // on the default "-" after writes that were lost on both sides.
        checks.expect(wineReadsPortable == portableReadsWine && wineReadsPortable == ReadA(r, wineFile),
                      std::string("profile store writes agree with WritePrivateProfileStringA: [") + r.section + "] " +
                          r.key,
                      "Wine reads the portable file as " + Shown(wineReadsPortable) + ", portable reads Wine's as " +
                          Shown(portableReadsWine));
    }
}

}  // namespace qor::e2e
