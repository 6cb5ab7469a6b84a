#include <gtest/gtest.h>

#include "conversion/CmdLinePreview.h"

using namespace cw;

TEST(CmdLinePreview, GroupsJoinedAndRunsOfThreeBlanksShortened) {
    struct Case {
        ParamGroups groups;
        const char* expected;
    };
    const Case cases[] = {
        // The legacy defaults for format 0.
        {{"", "", " -f ipod -b 500k -r 30", "-acodec libfaac", " -ab 96k -ar 48000 -ac 2", "", ""},
         "-y -i <input_file>  -f ipod -b 500k -r 30 -acodec libfaac -ab 96k -ar 48000 -ac 2 <output_file>"},
        // Format 4: three empty groups in front of the audio parameters leave two blanks.
        {{"", "", "", "", " -ab 96k -ar 44100 -ac 2", "", ""},
         "-y -i <input_file>  -ab 96k -ar 44100 -ac 2 <output_file>"},
        // A first group followed by five empty ones: six blanks become two.
        {{"", "-an", "", "", "", "", ""}, "-y -i <input_file> -an  <output_file>"},
        // A refused group is left out, the others stay.
        {{"", "", "ERROR", "-acodec libfaac", " -ab 96k", "", "-vf \"scale=320:-2\""},
         "-y -i <input_file> -acodec libfaac -ab 96k  -vf \"scale=320:-2\" <output_file>"},
        // The modern seek stands before the input.
        {{" -ss 90", "-c:v mpeg4", "-b:v 500k", "-c:a aac", "-b:a 96k", "", ""},
         "-y -ss 90 -i <input_file> -c:v mpeg4 -b:v 500k -c:a aac -b:a 96k <output_file>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildCmdLinePreview(c.groups), c.expected);
}
