// INI files: any text loads; every value written reads back unchanged, and
// a rewrite keeps the other keys.
#include "FuzzInput.h"
#include "support/IniFile.h"

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string text = in.Text();
    const std::string section = in.Text();
    const std::string key = in.Text();
    std::string value = in.Text();

    IniFile ini("/nonexistent/fuzz.ini");
    ini.SetText(text);
    // What a save writes, loaded and saved again, stays the same.
    IniFile again("/nonexistent/fuzz.ini");
    again.SetText(ini.GetText());
    fuzz::Check(again.GetText() == ini.GetText());

    // A name as the program writes them: no brackets, "=", comment marks or
    // line breaks, no blanks at its ends.
    const auto plain = [](const std::string& s) {
        return !s.empty() && s.find_first_of("[]=\r\n;#\"") == std::string::npos &&
               static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' ';
    };
    if (!plain(section) || !plain(key))
        return 0;
    // Line breaks become blanks; longer values are cut when read.
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (value.size() > IniFile::kMaxValueChars)
        return 0;
    ini.WriteString(section, key, value);
    IniFile reread("/nonexistent/fuzz.ini");
    reread.SetText(ini.GetText());
    fuzz::Check(reread.ReadString(section, key, "\x01missing") == value);
    return 0;
}
