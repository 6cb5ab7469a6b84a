/*
 * Builds FFmpeg filter strings and colour options as plain text, and takes apart the parameters a
 * user typed to find the filters in them. ExtractMemoFilters runs the text through an argument
 * splitter that remembers positions, collects the filter values, and cuts the same positions out
 * of the original text. The builder functions each return one filter, or a comma-joined run of
 * them, and several return an empty string when there is nothing to do. JoinFilters skips such
 * empty parts and FilterOption turns an empty chain into no option, so results can be passed along
 * unchecked. The functions share no mutable state.
 */
#include "conversion/FilterChain.h"

#include <cmath>
#include <set>
#include <utility>

namespace cw {

namespace {

// One argument of a group as SplitParams reads it, with where it stands.
struct RawArg {
    size_t Begin = 0;
    size_t End = 0; // one past its last character
    std::string Value;
};

// Splits at blanks outside double quotes and drops the quotes from Value, while Begin and End
// still cover them. A quote may open in mid-word: a"b c"d is one argument with the value ab cd.
// There is no escape character, and "" gives an argument with an empty value.
std::vector<RawArg> RawArgs(std::string_view text) {
    std::vector<RawArg> args;
    RawArg current;
    bool inArg = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Without the cast, bytes of UTF-8 text above 127 would be negative where char is signed
        // and would count as blanks.
        const bool blank = static_cast<unsigned char>(c) <= ' ';
        if (!quoted && blank) {
            if (inArg) {
                current.End = i;
                args.push_back(std::move(current));
            }
            // The moved-from argument must be reset, or the next one could start with leftover
            // text in Value.
            current = RawArg{};
            inArg = false;
            continue;
        }
        // Set before the quote is looked at, so that an opening quote belongs to the range and is
        // cut out with it.
        if (!inArg)
            current.Begin = i;
        inArg = true;
        if (c == '"')
            quoted = !quoted;
        else
            current.Value += c;
    }
    // The last argument has no blank after it to end it; one whose quote was never closed also
    // ends here.
    if (inArg) {
        current.End = text.size();
        args.push_back(std::move(current));
    }
    return args;
}

enum class FilterKind { None, Video, Audio };

// Compares whole names, so a form with a stream number such as -filter:v:0 is None and stays in
// the text.
FilterKind KindOf(const std::string& option) {
    if (option == "-vf" || option == "-filter:v")
        return FilterKind::Video;
    if (option == "-af" || option == "-filter:a")
        return FilterKind::Audio;
    return FilterKind::None;
}

// `text` without the ranges, each taken together with one blank before it.
std::string Without(std::string_view text, const std::vector<std::pair<size_t, size_t>>& ranges) {
    std::string result;
    size_t from = 0;
    // The ranges must be ascending and must not overlap. With " -a 1 -vf x -b 2" and the range 6
    // to 11, begin steps back to 5 and the result is " -a 1 -b 2". The test against from keeps
    // that step out of the range cut just before.
    for (auto [begin, end] : ranges) {
        if (begin > from && static_cast<unsigned char>(text[begin - 1]) <= ' ')
            --begin;
        result.append(text.substr(from, begin - from));
        from = end;
    }
    result.append(text.substr(from));
    return result;
}

} // namespace

MemoFilters ExtractMemoFilters(std::string_view params) {
    MemoFilters result;
    const std::vector<RawArg> args = RawArgs(params);
    std::vector<std::pair<size_t, size_t>> video;
    std::vector<std::pair<size_t, size_t>> audio;
    std::vector<std::pair<size_t, size_t>> both;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i].Value;
        // Only noted, not cut: the graph option and its value stay in all three Without texts.
        if (option == "-filter_complex" || option == "-lavfi" || option == "-filter_complex_script")
            result.Complex = true;
        const FilterKind kind = KindOf(option);
        // An option without its value is left for the encoder to refuse.
        if (kind == FilterKind::None || i + 1 >= args.size())
            continue;
        // Runs from the start of the option to the end of its value, so the blanks between them
        // and any quotes go too.
        const std::pair<size_t, size_t> range{args[i].Begin, args[i + 1].End};
        (kind == FilterKind::Video ? result.Video : result.Audio).push_back(args[i + 1].Value);
        (kind == FilterKind::Video ? video : audio).push_back(range);
        // The arguments are walked from left to right, which gives each list the ascending order
        // Without relies on.
        both.push_back(range);
        // Steps over the value, so that one spelled like an option is not read as an option.
        ++i;
    }
    result.WithoutVideo = Without(params, video);
    result.WithoutAudio = Without(params, audio);
    result.WithoutBoth = Without(params, both);
    return result;
}

std::string JoinFilters(const std::vector<std::string>& filters) {
    std::string chain;
    for (const std::string& filter : filters) {
        if (filter.empty())
            continue;
        // Asks whether the chain has text yet, not whether this is the first part, so empty parts
        // at the front leave no leading comma.
        if (!chain.empty())
            chain += ',';
        chain += filter;
    }
    return chain;
}

std::string FilterOption(const char* option, const std::string& chain) {
    if (chain.empty())
        return {};
    // Also around cmd's operators (a downmix holds "|" and "<"), so that a
    // batch script's line passes them on as text.
    const bool blank = chain.find_first_of(" \t|<>&^") != std::string::npos;
    // Values from ExtractMemoFilters have lost their typed quotes, so whether quotes are needed is
    // decided afresh from the joined chain. The leading blank lets the result be appended to other
    // options.
    return std::string(" ") + option + " " + (blank ? "\"" + chain + "\"" : chain);
}

std::string CropFilter(int top, int bottom, int left, int right) {
    if (top == 0 && bottom == 0 && left == 0 && right == 0)
        return {};
    // The filter takes width, height, x, y, unlike the parameters here. Top 10, bottom 20, left 4,
    // right 6 gives crop=iw-4-6:ih-10-20:4:10.
    const auto n = [](int v) { return std::to_string(v); };
    return "crop=iw-" + n(left) + "-" + n(right) + ":ih-" + n(top) + "-" + n(bottom) + ":" + n(left) + ":" +
           n(top);
}

std::string SizeFilters(int boxWidth, int boxHeight, bool evenSides, bool tagSquare, bool upTo) {
    // The scaler's "dar" is the display shape (pixel shape included), so a
    // picture with non-square pixels keeps the shape it is shown with.
    std::string width;
    std::string height;
    // One side of zero or less is enough to drop the box. 720x576 with a pixel shape of 16:15 then
    // becomes 768x576.
    if (boxWidth <= 0 || boxHeight <= 0) {
        width = "round(iw*sar)";
        height = "ih";
    } else if (upTo) {
        // One scale for both sides, at most 1: the shape kept, nothing enlarged.
        const std::string scale =
            "min(1,min(" + std::to_string(boxWidth) + "/(iw*sar)," + std::to_string(boxHeight) + "/ih))";
        width = "round(iw*sar*" + scale + ")";
        height = "round(ih*" + scale + ")";
    } else {
        const std::string w = std::to_string(boxWidth);
        const std::string h = std::to_string(boxHeight);
        // Each side is limited by its own box side and by what the other allows. A 1920x800
        // picture with square pixels (dar 2.4) in a 1280x720 box gets min(1280, 1728) = 1280 by
        // min(720, 533.3), rounded to 533.
        width = "round(min(" + w + "," + h + "*dar))";
        height = "round(min(" + h + "," + w + "/dar))";
    }
    if (evenSides) {
        // Applied to the rounded side, in all three cases: 533 becomes 266*2 = 532.
        width = "trunc(" + width + "/2)*2";
        height = "trunc(" + height + "/2)*2";
    }
    // Quoted: the commas inside the expressions would otherwise end the filter.
    return "scale=w='" + width + "':h='" + height + "'" + (tagSquare ? ",setsar=1" : "");
}

std::string DeinterlaceFilter(FieldOrder order, Deinterlacer filter) {
    if (!IsInterlaced(order))
        return {};
    const char* parity = order == FieldOrder::TopFirst      ? "tff"
                         : order == FieldOrder::BottomFirst ? "bff"
                                                            : "auto";
    // deint=all: the header said interlaced; some files leave the frames' own flag off.
    return std::string(filter == Deinterlacer::Bwdif ? "bwdif" : "yadif") +
           "=mode=send_frame:parity=" + parity + ":deint=all";
}

std::string MatrixFilter(const std::string& from, const std::string& to) {
    return "scale=in_color_matrix=" + from + ":out_color_matrix=" + to;
}

std::string DownmixFilter(const std::string& layout) {
    // The channels each layout holds besides FL, FR and the LFE, by name.
    struct Layout {
        const char* Name;
        bool Centre;
        const char* Left;  // the surrounds of the left side, "+"-joined
        const char* Right; // and of the right
        bool BackCentre;
    };
    static const Layout kLayouts[] = {
        {"5.0", true, "BL", "BR", false},
        {"5.0(side)", true, "SL", "SR", false},
        {"5.1", true, "BL", "BR", false},
        {"5.1(side)", true, "SL", "SR", false},
        {"6.0", true, "SL", "SR", true},
        {"6.1", true, "SL", "SR", true},
        {"6.1(back)", true, "BL", "BR", true},
        {"7.0", true, "SL+BL", "SR+BR", false},
        {"7.1", true, "SL+BL", "SR+BR", false},
        {"7.1(wide)", true, "BL+FLC", "BR+FRC", false},
        {"7.1(wide-side)", true, "SL+FLC", "SR+FRC", false},
    };
    for (const Layout& l : kLayouts) {
        if (layout != l.Name)
            continue;
        // "<" makes pan scale each output's weights to a sum of 1.
        const auto side = [&l](const char* front, const std::string& surrounds) {
            std::string mix = std::string(front) + "<" + front;
            if (l.Centre)
                mix += "+0.707*FC";
            size_t from = 0;
            while (from < surrounds.size()) {
                const size_t plus = surrounds.find('+', from);
                const size_t end = plus == std::string::npos ? surrounds.size() : plus;
                mix += "+0.707*" + surrounds.substr(from, end - from);
                // Without a further "+" this lands past the end of the text and ends the loop;
                // "SL+BL" gives two terms.
                from = end + 1;
            }
            if (l.BackCentre)
                mix += "+0.5*BC";
            return mix;
        };
        return "pan=stereo|" + side("FL", l.Left) + "|" + side("FR", l.Right);
    }
    return {};
}

ColourTags DefaultColourTags(int height, double fps) {
    if (height >= 720)
        return {"bt709", "bt709", "bt709"};
    const double fields = fps / 25.0;
    // Accepts rates within 0.25 of 25 or 50. 23.976 / 25 is 0.959, too far from 1, and 75 gives 3,
    // over the limit. An unknown rate of 0 falls to the 525-line tags.
    const bool pal = fps > 0 && std::fabs(fields - std::round(fields)) < 0.01 && std::round(fields) <= 2;
    // The order is Space, Primaries, Transfer; the 625-line variant differs from the other in the
    // first two.
    if (pal)
        return {"bt470bg", "bt470bg", "smpte170m"};
    return {"smpte170m", "smpte170m", "smpte170m"};
}

ColourTags KeptColourTags(const ColourTags& source, const ColourTags& fallback) {
    // Names every encoder from 4.1 on takes for these options.
    static const std::set<std::string> kSpaces{"bt709",     "bt470bg", "smpte170m",
                                               "smpte240m", "fcc",     "bt2020nc"};
    static const std::set<std::string> kPrimaries{"bt709",     "bt470m", "bt470bg", "smpte170m",
                                                  "smpte240m", "film",   "bt2020"};
    static const std::set<std::string> kTransfers{"bt709",     "gamma22",      "gamma28",  "smpte170m",
                                                  "smpte240m", "iec61966-2-1", "bt2020-10"};
    // Each tag is judged by itself, so the result can mix source and fallback. An empty tag is in
    // no set and is replaced; the fallback is passed on unchecked.
    const auto pick = [](const std::set<std::string>& known, const std::string& tag,
                         const std::string& other) { return known.count(tag) != 0 ? tag : other; };
    return {pick(kSpaces, source.Space, fallback.Space),
            pick(kPrimaries, source.Primaries, fallback.Primaries),
            pick(kTransfers, source.Transfer, fallback.Transfer)};
}

std::string ColourTagOptions(const ColourTags& tags) {
    std::string options;
    if (!tags.Primaries.empty())
        options += " -color_primaries " + tags.Primaries;
    if (!tags.Transfer.empty())
        options += " -color_trc " + tags.Transfer;
    if (!tags.Space.empty())
        options += " -colorspace " + tags.Space;
    return options;
}

std::string ScalerMatrix(const std::string& colorspace) {
    if (colorspace == "bt709" || colorspace == "smpte170m" || colorspace == "fcc" ||
        colorspace == "smpte240m")
        return colorspace;
    if (colorspace == "bt470bg")
        return "bt470";
    if (colorspace == "bt2020nc")
        return "bt2020";
    return {};
}

std::string ToneMapFilters() {
    // The order matters: the tonemap filter works on linear light in floating point, so the curve
    // is applied between the two transfer conversions. The change to 8 bits comes last.
    // DecidePictureFilters asks for these filters by name, so a filter added here must be added
    // there.
    return "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
           "zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
}

} // namespace cw
