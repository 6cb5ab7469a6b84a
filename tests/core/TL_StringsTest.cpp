/*
 * Pins down the text, number and path helpers with tables of inputs and exact results, mostly at
 * the edges: the limits of 32 bits, foreign decimal separators, halves in rounding, cut characters
 * and the root folder. The number parsers report success separately from the value, so a value is
 * compared only when parsing succeeded. The cases share no state and need no files of their own;
 * the few disk checks use the root and a path that does not exist.
 */
#include <gtest/gtest.h>

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"

using namespace cw;

TEST(TL_Strings, IsIntegerTable) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Leading spaces pass, trailing ones do not. The prefixes $, x and 0x mean hexadecimal, which
    // may fill all 32 bits: $FFFFFFFF wraps to -1, while decimal 2147483648 is refused.
    const Case cases[] = {
        {"0", true, 0},
        {"  42", true, 42},
        {"42 ", false, 0},
        {"-17", true, -17},
        {"+5", true, 5},
        {"", false, 0},
        {" ", false, 0},
        {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0},
        {"-2147483648", true, INT32_MIN},
        {"-2147483649", false, 0},
        {"$1F", true, 31},
        {"x10", true, 16},
        {"0x10", true, 16},
        {"0X1f", true, 31},
        {"$FFFFFFFF", true, -1},
        {"$100000000", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(IsInteger(c.text), c.ok) << c.text;
    }
}

TEST(TL_Strings, IsFloatUsesTheGivenSeparatorOnly) {
    struct Case {
        const char* text;
        char sep;
        bool ok;
        double value;
    };
    // Unlike the integers, spaces on both sides pass here. A number too large for a double, such
    // as 1e999, is refused and not turned into infinity.
    const Case cases[] = {
        {"29.97", '.', true, 29.97}, {"29,97", ',', true, 29.97}, {"29,97", '.', false, 0},
        {"29.97", ',', false, 0},    {" 30 ", '.', true, 30},     {"-1.5e3", '.', true, -1500},
        {"1e", '.', false, 0},       {".5", '.', true, 0.5},      {"5.", '.', true, 5},
        {".", '.', false, 0},        {"", '.', false, 0},         {"29.97.1", '.', false, 0},
        {"1 000", '.', false, 0},    {"abc", '.', false, 0},      {"1e999", '.', false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(TryStrToFloat(c.text, c.sep, value), c.ok) << c.text << " sep " << c.sep;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(TL_Strings, RoundingIsHalfToEven) {
    // Halves go to the even neighbour: 82.5 down to 82 but 83.5 up to 84.
    EXPECT_EQ(RoundHalfEven(82.5), 82);
    EXPECT_EQ(RoundHalfEven(83.5), 84);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(2.4), 2);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
}

TEST(TL_Strings, LastCharPosAndLines) {
    // Positions count from 1, so that 0 can mean not found.
    EXPECT_EQ(LastCharPos("a,b,c", ','), 4);
    EXPECT_EQ(LastCharPos("abc", ','), 0);
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An empty line in the middle counts, but the final line break does not open another line.
    EXPECT_EQ(SplitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    // The limit is in bytes: z and a take two, the next letter needs two more and would end at 4,
    // so it is dropped whole.
    EXPECT_EQ(CutUtf8("zażółć", 3), "za");
}

TEST(TL_FileSystem, NormalizeDirAndSizes) {
    EXPECT_EQ(NormalizeDir("/video/"), "/video");
    EXPECT_EQ(NormalizeDir("/video/."), "/video");
    EXPECT_EQ(NormalizeDir("/video/./"), "/video");
    // The root becomes empty, so a slash and a name can be appended to every result alike.
    EXPECT_EQ(NormalizeDir("/"), "");
    EXPECT_EQ(NormalizeDir("/video"), "/video");
    EXPECT_EQ(GetFileSizeStr(5), " 5 bytes");
    EXPECT_EQ(GetFileSizeStr(1023), "1023 bytes");
    EXPECT_EQ(GetFileSizeStr(1536), "1.50 KB");
    // Units are powers of 1024: 5000000 / 1048576 = 4.768, shown as 4.77.
    EXPECT_EQ(GetFileSizeStr(5000000), "4.77 MB");
    EXPECT_EQ(GetFileSizeStr(1073741824), "1.00 GB");
    EXPECT_EQ(FileSizeByName("/nonexistent/file"), 0u);
    EXPECT_FALSE(DirExists("/nonexistent/dir"));
    EXPECT_TRUE(DirExists("/"));
#ifdef _WIN32
    EXPECT_EQ(ExpandFileName("C:\\a\\.\\b\\..\\c.avi"), "C:\\a\\c.avi");
#else
    EXPECT_EQ(ExpandFileName("/a/./b/../c.avi"), "/a/c.avi");
#endif
    EXPECT_EQ(ExtractFileDir("/clip.avi"), "");
    // A dot in a folder name does not start an extension.
    EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
    EXPECT_EQ(ChangeFileExt("/a/c.avi", ".mp4"), "/a/c.mp4");
}
