/*
 * Builds the choice lists behind the encoder settings and turns a selected index back into its
 * text. The fixed lists are function-local statics, built on the first call and handed out by
 * reference; the language-dependent ones are built anew and returned by value. Settings hold
 * positions in several of these lists, so moving or inserting an item changes what an already
 * stored index means. The resolution list can also come from a file, with the built-in sizes as
 * its fallback.
 */
#include "settings/EncoderSettings.h"

#include <system_error>

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/LangSettings.h"

namespace cw {

void SetDefaultParams(EncoderSettings& s) {
    // The record's own initialisers are the defaults.
    s = EncoderSettings{};
}

// The lines "-a" and "b" give " -a b"; a caller that wants no leading blank trims the result, as
// JoinAdditionalParams does.
std::string JoinMemoLines(const std::vector<std::string>& lines) {
    std::string result;
    for (const std::string& line : lines)
        result += " " + line;
    return result;
}

const std::vector<std::string>& OutputFormatItems() {
    // The order must match OutputFormatIndex, which is why H.265 stands at 8, behind the first
    // sound formats.
    static const std::vector<std::string> items{
        "MP4 (H.264 / AAC)", "M4V (H.264 / AAC)", "MP4 (MPEG-4 / AAC)",  "MOV (MPEG-4 / AAC)",
        "MP3 - audio",       "AAC - audio",       "WAV - audio",         "AIFF - audio",
        "MP4 (H.265 / AAC)", "M4A (AAC)",         "M4A (Apple Lossless)"};
    return items;
}

const std::vector<std::string>& VideoBitrateItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> list;
        // Steps of 50: i = 0 gives "50", i = 9 gives "500" (kDefaultVideoBitrateItem) and i = 29
        // gives "1500".
        for (int i = 0; i < 30; ++i)
            list.push_back(std::to_string(50 * (i + 1)));
        return list;
    }();
    return items;
}

const std::vector<std::string>& VideoFpsItems() {
    // "30" has to stay at place 6, where kDefaultVideoFpsItem points.
    static const std::vector<std::string> items{"12.5", "14.985", "24", "23.976", "25", "29.97", "30"};
    return items;
}

const std::vector<std::string>& AudioBitrateItems() {
    static const std::vector<std::string> items{"Auto", "16",  "24",  "32",  "40",  "48",  "56",  "64", "80",
                                                "96",   "112", "128", "160", "192", "224", "256", "320"};
    return items;
}

const std::vector<std::string>& AudioSamplingItems() {
    static const std::vector<std::string> items{"Auto",  "11025", "16000", "22050",
                                                "24000", "32000", "44100", "48000"};
    return items;
}

const std::vector<std::string>& SizeLimitUnitItems() {
    static const std::vector<std::string> items{"KB", "MB"};
    return items;
}

std::vector<std::string> OutputExistsItems(Language lang) {
    return {texts::OutputExistsRename(lang), texts::OutputExistsOverwrite(lang),
            texts::OutputExistsSkip(lang)};
}

std::vector<std::string> AfterConversionItems(Language lang, SystemWords words) {
    return {texts::AfterConversionNothing(lang), texts::AfterConversionClose(lang),
            texts::AfterConversionShutdown(lang, words)};
}

const std::vector<std::string>& BuiltInResolutionSizes() {
    // In the full list these follow "Auto" and "Custom", so place 1 here, "640 x 480 - VGA", is
    // resolution index 3.
    static const std::vector<std::string> items{
        "320 x 240 - QVGA",  "640 x 480 - VGA",    "128 x 96 - SQCIF",    "176 x 144 - QCIF",
        "352 x 288 - CIF",   "704 x 576 - 4CIF",   "160 x 120 - QQVGA",   "800 x 600 - SVGA",
        "1024 x 768 - XGA",  "1600 x 1200 - UXGA", "320 x 200 - CGA",     "640 x 350 - EGA",
        "852 x 480 - HD480", "1280 x 720 - HD720", "1920 x 1080 - HD1080"};
    return items;
}

std::vector<std::string> LoadResolutionItems(const std::string& resolutionsFile) {
    std::vector<std::string> items{"Auto", texts::ResolutionCustom(Language::English)};
    std::string content;
    bool fromFile = false;
    if (FileExists(resolutionsFile)) {
        try {
            content = ReadWholeFile(resolutionsFile);
            // Set only after the read succeeded, so a read that throws leads to the built-in
            // sizes.
            fromFile = true;
        } catch (const std::system_error&) {
            // An unreadable list is treated like a missing one.
        }
    }
    // A file that was read but holds no usable line does not count as missing: the list is then
    // just "Auto" and "Custom".
    if (!fromFile) {
        const auto& sizes = BuiltInResolutionSizes();
        items.insert(items.end(), sizes.begin(), sizes.end());
        return items;
    }
    // A file saved by an editor that writes a byte order mark.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0)
        content.erase(0, 3);
    for (const std::string& line : SplitLines(content)) {
        // Trimmed before the tests, so an indented "//" line and a line of blanks are skipped too.
        std::string item = Trim(line);
        if (item.empty() || item.rfind("//", 0) == 0)
            continue;
        items.push_back(std::move(item));
    }
    return items;
}

std::string ResolutionCustomText(Language lang) {
    return texts::ResolutionCustom(lang);
}

std::string ItemText(const std::vector<std::string>& items, int index) {
    // Covers -1, the stored form of no selection, and an index past the end of a list that is now
    // shorter.
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return {};
    return items[static_cast<size_t>(index)];
}

} // namespace cw
