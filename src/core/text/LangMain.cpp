/*
 * Builds the main window's composed texts: file dialog filters and the note on refused files.
 * Filters are first written as one bar-separated string of descriptions and patterns, the form the
 * constants of the header also use, and ToDialogFilter then converts that string to the dialog's
 * own syntax. The functions keep no state between calls, so they can be called in any order.
 */
#include "text/LangMain.h"

#include <algorithm>

namespace cw::lang_main {

std::string VideoOpenFilter(Language lang) {
    struct Entry {
        LangText description;
        const char* patterns;
    };
    // An extension of a video kind stands in up to three places: the combined entry, its kind's
    // patterns and the parentheses of both descriptions. ToDialogFilter drops those parentheses
    // only when they name the same patterns in the same order; otherwise the dialog text shows
    // both lists.
    static constexpr Entry entries[] = {
        // Every extension the list admits, sound files included.
        {{"All supported files", "Wszystkie obsługiwane pliki"},
         "*.avi;*.divx;*.xvid;*.mpg;*.mpeg;*.mpe;*.wmv;*.asf;*.mp4;*.m4v;*.mov;*.qt;*.3gp;*.3gpp;*.3g2;"
         "*.3gp2;*.mkv;*.flv;*.swf;*.vob;*.dat;*.rm;*.rmvb;*.wav;*.mp3;*.ac3;*.aac;*.mpc;*.mpa;*.mp2;*.wma;"
         "*.flac;*.shn;*.ape;*.ogg;*.mts;*.m2ts;*.ts;*.webm;*.m4a;*.opus"},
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
        {{"Camcorder and web video (*.mts, *.m2ts, *.ts, *.webm)",
          "Filmy z kamer i z sieci (*.mts, *.m2ts, *.ts, *.webm)"},
         "*.mts;*.m2ts;*.ts;*.webm"},
        {{"Sound files", "Pliki dźwiękowe"},
         "*.wav;*.mp3;*.ac3;*.aac;*.m4a;*.mpc;*.mpa;*.mp2;*.wma;*.flac;*.shn;*.ape;*.ogg;*.opus"},
    };
    std::string filter;
    for (const Entry& e : entries) {
        // The same bar separates entries and the two halves of an entry, so readers pair the parts
        // by position and no description may contain a bar.
        if (!filter.empty())
            filter += '|';
        filter += e.description(lang);
        filter += '|';
        filter += e.patterns;
    }
    return filter;
}

// For "/a/x.TXT", "/a/y.txt" and "/a/README" the English result is "3 files were not added: not a
// supported file type (.txt, no extension)". No names give an empty text.
std::string SkippedFilesText(const std::vector<std::string>& names, Language lang) {
    if (names.empty())
        return {};
    // The kinds refused, each once, at most a few.
    std::vector<std::string> exts;
    for (const std::string& name : names) {
        // The directory goes first, or the dot in "/a.b/README" would yield the extension
        // ".b/README".
        const size_t slash = name.find_last_of('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        // The last dot counts: "a.tar.gz" gives ".gz", and a name without a dot gives an empty
        // string, which is worded further down.
        const size_t dot = base.find_last_of('.');
        std::string ext = dot == std::string::npos ? std::string() : base.substr(dot);
        // Only A to Z are changed, which leaves the bytes of UTF-8 letters intact and does not
        // depend on the locale.
        for (char& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (std::find(exts.begin(), exts.end(), ext) == exts.end())
            exts.push_back(ext);
    }
    std::string kinds;
    for (size_t i = 0; i < exts.size() && i < 5; ++i) {
        if (!kinds.empty())
            kinds += ", ";
        kinds += exts[i].empty() ? (lang == Language::Polish ? "bez rozszerzenia" : "no extension") : exts[i];
    }
    // Seven kinds are shown as five followed by ", ...".
    if (exts.size() > 5)
        kinds += ", ...";
    // Counts the files, not the kinds, so repeated extensions still add up.
    const std::string n = std::to_string(names.size());
    if (lang == Language::Polish)
        return "Pominięto plików: " + n + " - nieobsługiwany typ pliku (" + kinds + ")";
    return (names.size() == 1 ? "1 file was" : n + " files were") +
           std::string(" not added: not a supported file type (") + kinds + ")";
}

namespace {

// "*.avi, *.divx" and "*.avi;*.divx" name the same patterns.
std::string NormalizedPatterns(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ';' || c == ',')
            c = ' ';
        // Drops leading and repeated spaces: in "*.AVI, *.divx" the comma becomes a space and the
        // one after it is skipped, giving "*.avi *.divx".
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

// The text must alternate descriptions and patterns; an unpaired last part is dropped, so a text
// without a bar gives an empty result.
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
        // In "File list (*.LST)" the opening is at 9 and the size is 17, so 5 characters from 11
        // on, "*.LST", are compared. Parentheses that say something else stay in the description.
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
