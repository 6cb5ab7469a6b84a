// Texts and addresses of the About window in both languages (the home page is
// HomePageUrl of LangSettings), and the two encoder lines it shows.
#pragma once

#include <string>
#include <vector>

#include "text/Lang.h"

namespace cw::lang_about {

inline constexpr LangText caption{"About", "O programie"};
inline constexpr const char* lblProductName = "Tolvane Clipwright";
inline constexpr LangText lblVersion{"Version " CLIPWRIGHT_VERSION, "Wersja " CLIPWRIGHT_VERSION};
inline constexpr LangText lblDate{"September 15, 2008", "15 wrzesień 2008"};
inline constexpr const char* lblMaker = "Tolvane";
inline constexpr LangText lblFreeDesc{"", ""};
inline constexpr LangText lblDonation{"DONATION", "WSPARCIE"};
inline constexpr LangText wwwDonation{"https://clipwright.example.org/donate/",
                                      "https://clipwright.example.org/pl/wsparcie/"};
inline constexpr const char* wwwFFmpeg = "https://ffmpeg.org/";

// The credit line: the toolkit the program is built with, its name a link.
inline constexpr LangText lblDevToolDesc{"Built with", "Zbudowano przy użyciu"};
inline constexpr const char* lblDevTool = "Qt";
inline constexpr LangText wwwDevTool{"https://www.qt.io/", "https://www.qt.io/"};

// Shown when no encoder is found.
inline constexpr const char* encoderBuildDefault = "FFmpeg SVN-r14768";
inline constexpr const char* encoderDetailsDefault = "built on Sep 12, 2008 (msys/mingw/gcc 4.2.1-sjlj)";

struct EncoderVersionLines {
    std::string Build;   // "FFmpeg 5.1.6-0+deb12u1"
    std::string Details; // "built with gcc 12 (Debian 12.2.0-14)"
    bool operator==(const EncoderVersionLines&) const = default;
};

// The two encoder lines from the first lines of `<encoder> -version`: the
// version word of the first line, and the first "built ..." line after it.
// An encoder that printed nothing recognisable gives its first line (cut) and
// no details; `found` false gives the built-in lines.
EncoderVersionLines EncoderLines(bool found, const std::vector<std::string>& versionOutput);

} // namespace cw::lang_about
