/*
 * Checks the text of error log entries: ErrorLogExitCodeText puts the exit code line before the
 * encoder's output, and ErrorLogEntryLines splits such text at its line breaks and adds number,
 * date and closing rule.
 */
#include <gtest/gtest.h>

#include "text/ErrorLog.h"

using namespace cw;

TEST(ErrorLog, DriverEntryHasHeaderOutputAndAnEmptyLineBeforeTheRule) {
    const std::string text = ErrorLogExitCodeText(1, "Input #0\r\nbroken.avi: Invalid data\r\n");
    const std::vector<std::string> expected = {
        "Error # 3",
        "----------",
        "Date & Time: 2026-12-20 / 04:05:06",
        "ExitCode: 1",
        "Input #0",
        "broken.avi: Invalid data",
        "",
        std::string(69, '-'),
    };
    EXPECT_EQ(ErrorLogEntryLines(text, 3, "2026-12-20", "04:05:06"), expected);
}

TEST(ErrorLog, NumberZeroOrLessOmitsTheHeaderAndTextWithoutBreakEndsAtTheRule) {
    for (int number : {0, -4}) {
        const std::vector<std::string> expected = {"Date & Time: d / t", "one", "two", std::string(69, '-')};
        EXPECT_EQ(ErrorLogEntryLines("one\r\ntwo", number, "d", "t"), expected) << number;
    }
}

TEST(ErrorLog, ExitCodeIsUnsignedDecimal) {
    // The largest 32-bit value would print as -1 if it were treated as signed.
    EXPECT_EQ(ErrorLogExitCodeText(4294967295u, ""), "ExitCode: 4294967295\r\n");
}
