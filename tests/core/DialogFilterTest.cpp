#include <gtest/gtest.h>

#include "text/LangMain.h"

using cw::lang_main::ToDialogFilter;

TEST(DialogFilter, PatternsAppearOnceAndTheDialogCanReadThem) {
    struct Case {
        const char* bar;
        const char* dialog;
    };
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
