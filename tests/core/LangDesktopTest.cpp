/*
 * Checks the text for one and for several files: English changes "file" to "files" after 1, and
 * Polish has "pliku" for 1 but "plików" for both 2 and 22.
 */
#include <gtest/gtest.h>

#include "text/LangDesktop.h"

using cw::Language;

TEST(KeepAwakeReason, CountsFilesInBothLanguages) {
    struct Case {
        int files;
        Language lang;
        const char* text;
    };
    const Case cases[] = {
        {1, Language::English, "Converting 1 file"},    {2, Language::English, "Converting 2 files"},
        {20, Language::English, "Converting 20 files"}, {1, Language::Polish, "Konwersja 1 pliku"},
        {2, Language::Polish, "Konwersja 2 plików"},    {22, Language::Polish, "Konwersja 22 plików"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cw::txt::KeepAwakeReason(c.files, c.lang), c.text) << c.files;
}
