#include "text/LangMain.h"

namespace cw::lang_main {

std::string VideoOpenFilter(Language lang) {
    struct Entry {
        LangText description;
        const char* patterns;
    };
    static constexpr Entry entries[] = {
        {{"All supported video files", "Wszystkie obsługiwane formaty video"},
         "*.avi;*.divx;*.xvid;*.mpg;*.mpeg;*.mpe;*.wmv;*.asf;*.mp4;*.m4v;*.mp4v;*.mov;*.qt;*.3gp;*.3gpp;*."
         "3g2;"
         "*.3gp2;*.mkv;*.flv;*.swf;*.vob;*.wmv;*.asf;*.dat"},
        {{"AVI, DivX, XviD files (*.avi, *.divx, *.xvid)", "AVI, DivX, XviD files (*.avi, *.divx, *.xvid)"},
         "*.avi;*.divx;*.xvid"},
        {{"MPEG video (*.mpg, *.mpeg, *.mpe)", "MPEG video (*.mpg, *.mpeg, *.mpe)"}, "*.mpg;*.mpeg;*.mpe"},
        {{"Windows Media Video (*.wmv, *.asf)", "Windows Media Video (*.wmv, *.asf)"}, "*.wmv;*.asf"},
        {{"iPod/iPhone/PSP video (*.mp4, *.m4v, *.mp4v)", "iPod/iPhone/PSP video (*.mp4, *.m4v, *.mp4v)"},
         "*.mp4;*.m4v;*.mp4v"},
        {{"QuickTime video (*.mov, *.qt)", "QuickTime video (*.mov, *.qt)"}, "*.mov;*.qt"},
        {{"Mobile phone video (*.3gp, *.3gpp, *.3g2, *.3gp2)",
          "Filmy z telefonów kom. (*.3gp, *.3gpp, *.3g2, *.3gp2)"},
         "*.3gp;*.3gpp;*.3g2;*.3gp2"},
        {{"Matroska (*.mkv)", "Matroska (*.mkv)"}, "*.mkv"},
        {{"Flash video (*.flv, *.swf)", "Flash video (*.flv, *.swf)"}, "*.flv;*.swf"},
        {{"DVD video (*.vob)", "DVD video (*.vob)"}, "*.vob"},
        {{"VCD DAT video (*.dat)", "VCD DAT video (*.dat)"}, "*.dat"},
    };
    std::string filter;
    for (const Entry& e : entries) {
        if (!filter.empty())
            filter += '|';
        filter += e.description(lang);
        filter += '|';
        filter += e.patterns;
    }
    return filter;
}

namespace {

// "*.avi, *.divx" and "*.avi;*.divx" name the same patterns.
std::string NormalizedPatterns(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ';' || c == ',')
            c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

std::string ToDialogFilter(std::string_view barFilter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = barFilter.find('|', start);
        parts.emplace_back(
            barFilter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = parts[i];
        const std::string patterns = NormalizedPatterns(parts[i + 1]);
        // A description that already names its patterns ("File list (*.LST)") would show
        // them twice: the dialog reads the patterns from the last parentheses of an entry.
        const size_t open = description.rfind(" (");
        if (open != std::string::npos && description.back() == ')' &&
            NormalizedPatterns(
                std::string_view(description).substr(open + 2, description.size() - open - 3)) == patterns)
            description.resize(open);
        if (!out.empty())
            out += ";;";
        out += description + " (" + patterns + ")";
    }
    return out;
}

} // namespace cw::lang_main
