/*
 * Tests how LineAssembler turns raw process output into lines, however it is cut into chunks. LF
 * completes a line, while a lone CR leaves it open to be replaced by the next one, as on a
 * terminal. The LineList therefore ends up with the final look of the output, and the callback
 * also gets each line that was later replaced. Finish hands over what is left, even if it is
 * empty. The last test checks how LineList itself tracks changes.
 */
#include "process/LineAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cw {
namespace {

struct Outcome {
    std::vector<std::string> entries;
    std::vector<std::string> reported;
};

Outcome Assemble(const std::vector<std::string_view>& chunks) {
    Outcome out;
    // Declared before the assembler, which works on it through a pointer.
    LineList list;
    LineAssembler assembler(&list, [&](const std::string& line) { out.reported.push_back(line); });
    for (auto chunk : chunks)
        assembler.Feed(chunk);
    assembler.Finish();
    out.entries = list.Lines();
    return out;
}

// Split points worth trying: all of them for short input, the ones near the
// piece boundaries and the ends for long input.
std::vector<size_t> SplitPoints(size_t size) {
    std::vector<size_t> points;
    for (size_t i = 0; i <= size; ++i) {
        // Picks offsets within three bytes of a piece boundary: with pieces of 10240 these are
        // 10237 to 10243, and likewise around 20480.
        const bool nearPiece = i % LineAssembler::kMaxLine <= 3 || i % LineAssembler::kMaxLine >= 10237;
        if (size <= 300 || i < 40 || i + 40 > size || nearPiece)
            points.push_back(i);
    }
    return points;
}

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> entries;
    std::vector<std::string> reported;
};

std::vector<Case> Cases() {
    const std::string big(25000, 'x');
    const std::string piece(10240, 'x');
    // 25000 characters make two full pieces of 10240 and a rest of 4520.
    const std::string rest(25000 - 20480, 'x');
    using V = std::vector<std::string>;
    // Each case gives the input, the final list and the reported lines. In "10%\r20%\r30%\r\n" a
    // lone CR lets the next text replace the entry, so only "30%" stays in the list, though all
    // three are reported. In "a\r\nabc\r" the empty rest from Finish replaces "abc". The case with
    // a zero byte passes its length of 8, since the string would otherwise end at that byte.
    return {
        {"CrLfLines", "a\r\nb\r\n", V{"a", "b", ""}, V{"a", "b", ""}},
        {"ProgressRewrittenWithCr", "10%\r20%\r30%\r\ndone\r\n", V{"30%", "done", ""},
         V{"10%", "20%", "30%", "done", ""}},
        {"BareLfEndsALine", "a\nb\r\n", V{"a", "b", ""}, V{"a", "b", ""}},
        {"EndsWithBareCr", "a\r\nabc\r", V{"a", ""}, V{"a", "abc", ""}},
        {"NoOutput", "", V{""}, V{""}},
        {"NoLineEndAtAll", "tail", V{"tail"}, V{"tail"}},
        {"EmptyLinesBetweenLf", "a\n\nb\n", V{"a", "", "b", ""}, V{"a", "", "b", ""}},
        {"CrCrRewritesTwice", "a\r\rb\r\n", V{"b", ""}, V{"a", "", "b", ""}},
        {"ZeroByteEndsTheText", std::string("a\0b\r\nc\r\n", 8), V{"a", "c", ""}, V{"a", "c", ""}},
        // What ffmpeg writes on POSIX: banner lines with LF, progress with CR,
        // the last progress line with LF.
        {"EncoderStyle", "Press [q]\nf=1\rf=2\rf=3\nvideo:44kB\n", V{"Press [q]", "f=3", "video:44kB", ""},
         V{"Press [q]", "f=1", "f=2", "f=3", "video:44kB", ""}},
        // Pieces of 10240: the remainder replaces the last full piece.
        {"LongLineCutIntoPieces", big + "\r\n", V{piece, rest, ""}, V{piece, piece, rest, ""}},
        {"ExactPieceThenLf", piece + "\nz\n", V{piece, "z", ""}, V{piece, "z", ""}},
        {"ExactPieceThenCrLf", piece + "\r\n", V{"", ""}, V{piece, "", ""}},
    };
}

TEST(LineAssemblerTest, EveryCaseAtEveryChunkBoundary) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string_view in = c.input;
        // The hard split falls between CR and LF: the assembler cannot yet tell a line end from a
        // rewrite and has to wait for the next chunk. Splits at 0 and at the full size add an
        // empty chunk.
        for (size_t split : SplitPoints(in.size())) {
            const Outcome got = Assemble({in.substr(0, split), in.substr(split)});
            ASSERT_EQ(got.entries, c.entries) << "split at " << split;
            ASSERT_EQ(got.reported, c.reported) << "split at " << split;
        }
        // One byte per chunk puts a boundary at all places at once; the long inputs rely on the
        // chosen splits instead.
        if (in.size() <= 300) {
            std::vector<std::string_view> bytes;
            for (size_t i = 0; i < in.size(); ++i)
                bytes.push_back(in.substr(i, 1));
            const Outcome got = Assemble(bytes);
            EXPECT_EQ(got.entries, c.entries) << "byte by byte";
            EXPECT_EQ(got.reported, c.reported) << "byte by byte";
        }
    }
}

TEST(LineAssemblerTest, WorksOnTheListAsTheCallbackLeavesIt) {
    // The monitor deletes entries between lines; a replacement then finds the
    // list shorter (or empty) and must not touch a deleted entry.
    LineList list;
    std::vector<std::string> reported;
    LineAssembler assembler(&list, [&](const std::string& line) {
        reported.push_back(line);
        if (line == "warn")
            list.Delete(list.size() - 1);
    });
    // After "warn" is deleted only "keep" is left. "p1" is appended, then "p2" replaces it, and
    // "keep" must not be hit by that replacement.
    assembler.Feed("keep\nwarn\np1\rp2\n");
    assembler.Finish();
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"keep", "p2", ""}));
    EXPECT_EQ(reported, (std::vector<std::string>{"keep", "warn", "p1", "p2", ""}));
}

TEST(LineAssemblerTest, WithoutListOrCallback) {
    LineList list;
    // An empty callback is allowed, and so is a null list further down; the assembler then serves
    // only the other side.
    LineAssembler toList(&list, {});
    toList.Feed("a\r\nb");
    toList.Finish();
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a", "b"}));

    std::vector<std::string> reported;
    LineAssembler toCallback(nullptr, [&](const std::string& l) { reported.push_back(l); });
    toCallback.Feed("a\rb\n");
    toCallback.Finish();
    EXPECT_EQ(reported, (std::vector<std::string>{"a", "b", ""}));
}

TEST(LineListTest, TracksTheLowestChangedEntry) {
    LineList list;
    // A new list counts as changed even though it is empty.
    EXPECT_TRUE(list.IsDirty());
    list.Append("a");
    list.Append("b");
    list.Append("c");
    list.MarkClean();
    EXPECT_FALSE(list.IsDirty());
    // On a clean list this equals the number of entries, so a loop starting there has nothing to
    // do.
    EXPECT_EQ(list.DirtyFrom(), 3u);

    list.ReplaceLast("C");
    EXPECT_EQ(list.DirtyFrom(), 2u);
    list.Delete(0);
    // Deleting the first entry moves all the later ones, so the mark drops from 2 to 0.
    EXPECT_EQ(list.DirtyFrom(), 0u);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"b", "C"}));
    list.MarkClean();

    list.Delete(5); // past the end: nothing happens
    EXPECT_FALSE(list.IsDirty());
    list.Delete(1); // the last entry: dirty, though no entry is left to look at
    EXPECT_TRUE(list.IsDirty());
    // One entry is left and the mark is 1, which is also what a clean list of one entry gives.
    // Only IsDirty tells the two apart, so a reader must not rely on DirtyFrom alone.
    EXPECT_EQ(list.DirtyFrom(), 1u);

    const uint64_t rev = list.Revision();
    list.Clear();
    // Clearing counts as a change like the others: the revision goes up and the mark returns to
    // the start.
    EXPECT_GT(list.Revision(), rev);
    EXPECT_EQ(list.DirtyFrom(), 0u);
    list.ReplaceLast("x"); // on an empty list it appends
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"x"}));
}

} // namespace
} // namespace cw
