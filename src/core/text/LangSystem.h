// Texts that name a thing of the operating system, in the words of each:
// "Close Windows" is "Shut down the computer" on a Linux desktop.
#pragma once

#include "support/TL_System.h"
#include "text/Lang.h"

namespace cw {

struct SystemLangText {
    LangText Windows;
    LangText Linux;
    const char* operator()(Language lang, SystemWords words = kSystemWords) const {
        return words == SystemWords::Windows ? Windows(lang) : Linux(lang);
    }
};

} // namespace cw
