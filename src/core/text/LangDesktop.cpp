/*
 * Words the keep-awake reason; in both languages only a count of 1 takes the singular form.
 */
#include "text/LangDesktop.h"

namespace cw::txt {

std::string KeepAwakeReason(int files, Language lang) {
    const std::string n = std::to_string(files);
    if (lang == Language::Polish)
        return "Konwersja " + n + (files == 1 ? " pliku" : " plików");
    return "Converting " + n + (files == 1 ? " file" : " files");
}

} // namespace cw::txt
