/*
 * Checks three texts around choosing files: filters in the bar form turned into the form the
 * dialog reads, the pattern list of the video filter in each language, and the notice about files
 * that were skipped. Whole strings are compared, so wording, spacing and order all count.
 */
#include <gtest/gtest.h>

#include "media/FileList.h"
#include "text/LangMain.h"

using cw::lang_main::ToDialogFilter;

TEST(DialogFilter, PatternsAppearOnceAndTheDialogCanReadThem) {
    struct Case {
        const char* bar;
        const char* dialog;
    };
    // In the bar form, descriptions and patterns alternate between '|' signs, with ';' between
    // patterns. The dialog form sets the patterns in parentheses with spaces between them and
    // joins entries with ";;".
    const Case cases[] = {
        // The description already names its patterns: shown once, in the dialog's form.
        {"File list (*.LST)|*.lst", "File list (*.lst)"},
        {"AVI, DivX, XviD files (*.avi, *.divx, *.xvid)|*.avi;*.divx;*.xvid",
         "AVI, DivX, XviD files (*.avi *.divx *.xvid)"},
        // A description without patterns, or with other ones, keeps its text.
        {"All supported|*.avi;*.mkv", "All supported (*.avi *.mkv)"},
        {"Pliki LOG|*.log", "Pliki LOG (*.log)"},
        {"Old logs (*.TXT)|*.log", "Old logs (*.TXT) (*.log)"},
        {"Batch files (*.BAT)|*.bat|Shell scripts (*.sh)|*.sh", "Batch files (*.bat);;Shell scripts (*.sh)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToDialogFilter(c.bar), c.dialog) << c.bar;
}

// The dialog's first entry offers exactly what the list admits.
TEST(DialogFilter, AllSupportedFilesAreTheAdmittedOnes) {
    for (cw::Language lang : {cw::Language::English, cw::Language::Polish}) {
        const std::string filter = cw::lang_main::VideoOpenFilter(lang);
        const size_t first = filter.find('|');
        // The patterns lie between the first two bars: in "A|*.x|B" these are at 1 and 5, so 5 - 1
        // - 1 = 3 characters, "*.x", are taken.
        const std::string patterns = filter.substr(first + 1, filter.find('|', first + 1) - first - 1);
        std::string expected;
        for (const std::string& ext : cw::SupportedExts()) {
            std::string lower;
            for (char c : ext)
                lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            expected += (expected.empty() ? "*." : ";*.") + lower;
        }
        EXPECT_EQ(patterns, expected);
    }
}

TEST(DialogFilter, SkippedFilesSayHowManyAndWhy) {
    using cw::Language;
    using cw::lang_main::SkippedFilesText;
    EXPECT_EQ(SkippedFilesText({}, Language::English), "");
    EXPECT_EQ(SkippedFilesText({"/v/a.mp4v"}, Language::English),
              "1 file was not added: not a supported file type (.mp4v)");
    // Extensions are compared without case, so .TXT and .txt are named once. The dot in "/v.d/e"
    // belongs to the directory, so that file counts as having no extension, like "/v/c".
    EXPECT_EQ(SkippedFilesText({"/v/a.TXT", "/v/b.txt", "/v/c", "/v.d/e"}, Language::English),
              "4 files were not added: not a supported file type (.txt, no extension)");
    EXPECT_EQ(SkippedFilesText({"/v/a.txt", "/v/b.doc"}, Language::Polish),
              "Pominięto plików: 2 - nieobsługiwany typ pliku (.txt, .doc)");
    // Five different extensions are listed at most; the sixth becomes "...", while the count still
    // says 6.
    EXPECT_EQ(SkippedFilesText({"a.1", "a.2", "a.3", "a.4", "a.5", "a.6"}, Language::English),
              "6 files were not added: not a supported file type (.1, .2, .3, .4, .5, ...)");
}
