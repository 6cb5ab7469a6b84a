#include "conversion/ArgumentBuilder.h"

#include "support/TL_FileSystem.h"
#include "support/TL_Strings.h"
#include "text/LangSettings.h"

namespace cw {

namespace {

const EncoderSettings& Settings(const BuilderInput& in) {
    static const EncoderSettings defaults{};
    return in.Settings != nullptr ? *in.Settings : defaults;
}

std::string Refuse(const BuilderInput& in, const std::string& warning) {
    if (in.Sink != nullptr)
        in.Sink->ShowWarning(warning);
    return kErrorGroup;
}

bool IsAuto(const std::string& text) {
    return UpperCase(Trim(text)) == "AUTO";
}

// Blanks inside a number typed by the user ("1 000").
std::string RemoveBlanks(std::string_view text) {
    std::string result;
    for (char c : text)
        if (c != ' ' && c != '\t')
            result += c;
    return result;
}

bool IsArgBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool StartOffsetBeforeInput(const BuilderInput& in) {
    return TokensFor(in.Dialect).StartOffsetBeforeInput;
}

} // namespace

std::string GetInputParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (!StartOffsetBeforeInput(in) || !s.TimeLimitStart)
        return {};
    const int64_t start = GetTimeLimitS(s);
    return start > 0 ? " -ss " + std::to_string(start) : std::string();
}

std::string GetVideoCodecStr(const BuilderInput& in) {
    const DialectTokens& tokens = TokensFor(in.Dialect);
    const int format = Settings(in).OutputFormat;
    if (!IsVideoFormat(format))
        return tokens.VideoCodecAudioOnly;
    if (IsMpeg4Format(format))
        return tokens.VideoCodecMpeg4;
    return tokens.VideoCodecH264;
}

std::string GetVideoParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (!IsVideoFormat(s.OutputFormat))
        return {};
    std::string result;
    if (IsH264Format(s.OutputFormat))
        result += " -f ipod";

    const std::string bitrate = Trim(s.VideoBitrate);
    if (!IsInteger(UpperCase(bitrate)))
        return Refuse(in, VideoBitrateWarning(in.Lang, s.VideoBitrate));
    // Trimmed: a blank typed after the number would split it from its "k".
    result += TokensFor(in.Dialect).VideoBitrate + bitrate + "k";

    const std::string fps = Trim(s.VideoFPS);
    if (!IsFloat(ReplaceDecimalSeparators(UpperCase(fps), in.DecimalSep), in.DecimalSep))
        return Refuse(in, VideoFpsWarning(in.Lang, s.VideoFPS));
    // The encoder reads a full stop only, whatever the locale.
    result += " -r " + ReplaceAll(fps, ",", ".");

    return RemoveChar(result, '"');
}

std::string GetAudioCodecStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    // Only a video file can go without sound; a sound file without its
    // stream would be no file at all.
    if (s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat))
        return "-an";
    if (s.OutputFormat <= kFormatM4vH264)
        return TokensFor(in.Dialect).AudioCodecAac;
    return {};
}

std::string GetAudioParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    if (s.DoNotCopyAudio && IsVideoFormat(s.OutputFormat))
        return {};
    const DialectTokens& tokens = TokensFor(in.Dialect);
    std::string result;

    const std::string bitrate = ItemText(AudioBitrateItems(), s.AudioBitrate);
    if (IsAuto(bitrate)) {
        result += tokens.AudioBitrate + std::string("96k");
    } else {
        std::string number = UpperCase(Trim(bitrate));
        const std::string sep(1, in.DecimalSep);
        number = ReplaceFirst(ReplaceFirst(number, ".", sep), ",", sep);
        if (!IsFloat(number, in.DecimalSep))
            return Refuse(in, AudioBitrateWarning(in.Lang, bitrate));
        result += tokens.AudioBitrate + Trim(bitrate) + "k";
    }

    const std::string sampling = ItemText(AudioSamplingItems(), s.AudioSampling);
    if (IsAuto(sampling)) {
        result += s.OutputFormat <= kFormatMp4H264 ? " -ar 48000" : " -ar 44100";
    } else {
        if (!IsInteger(UpperCase(Trim(sampling))))
            return Refuse(in, AudioSamplingWarning(in.Lang, sampling));
        result += " -ar " + Trim(sampling);
    }

    result += " -ac 2";
    if (in.VolumeEnabled && s.Volume != 100)
        result += VolumeOption(in.Dialect, s.Volume);
    return RemoveChar(result, '"');
}

std::string GetAdvancedParamsStr(const BuilderInput& in) {
    const EncoderSettings& s = Settings(in);
    std::string result;

    if (s.SizeLimit) {
        const std::string text =
            ReplaceDecimalSeparators(RemoveBlanks(Trim(s.SizeLimitValue)), in.DecimalSep);
        double value = 0;
        if (TryStrToFloat(text, in.DecimalSep, value)) {
            const double bytes = s.SizeLimitUnit == 0 ? value * 1024.0 : value * 1024.0 * 1024.0;
            result += " -fs " + std::to_string(RoundHalfEven(bytes));
        }
    }

    if (s.TimeLimitDuration) {
        const int64_t duration = GetTimeLimitD(s);
        if (duration > 0)
            result += " -t " + std::to_string(duration);
    }

    if (s.TimeLimitStart && !StartOffsetBeforeInput(in)) {
        const int64_t start = GetTimeLimitS(s);
        if (start > 0)
            result += " -ss " + std::to_string(start);
    }

    if (s.Resolution == 1) {
        result += " -s " + std::to_string(s.ResWidth) + "x" + std::to_string(s.ResHeight);
    } else if (s.Resolution >= 2 && static_cast<size_t>(s.Resolution) < in.ResolutionItems.size()) {
        const auto [width, height] = ParseResolution(in.ResolutionItems[static_cast<size_t>(s.Resolution)]);
        result += " -s " + std::to_string(width) + "x" + std::to_string(height);
    }

    result += CropOptions(in.Dialect, s.CropTop, s.CropBottom, s.CropLeft, s.CropRight);
    return result;
}

std::string GetAdditionalParamsStr(const BuilderInput& in) {
    return JoinMemoLines(Settings(in).AdditionalParams);
}

std::string GetExt(int outputFormat, bool withDot) {
    static const char* const kExts[] = {"mp4", "m4v", "mp4", "mov", "mp3", "aac", "wav", "aiff"};
    const char* ext = outputFormat >= 0 && outputFormat <= kFormatAiff ? kExts[outputFormat] : "mp4";
    return withDot ? std::string(".") + ext : std::string(ext);
}

int64_t GetTimeLimitD(const EncoderSettings& s) {
    if (!s.TimeLimitDuration)
        return -1;
    return int64_t{s.TimeLimitDS} + int64_t{s.TimeLimitDM} * 60 + int64_t{s.TimeLimitDH} * 3600;
}

int64_t GetTimeLimitS(const EncoderSettings& s) {
    if (!s.TimeLimitStart)
        return -1;
    return int64_t{s.TimeLimitSS} + int64_t{s.TimeLimitSM} * 60 + int64_t{s.TimeLimitSH} * 3600;
}

std::pair<int32_t, int32_t> ParseResolution(std::string_view text) {
    std::string size = LowerCase(RemoveBlanks(text));
    if (const size_t dash = size.find('-'); dash != std::string::npos)
        size.resize(dash);
    int32_t width = 2;
    int32_t height = 2;
    if (const size_t x = size.find('x'); x != std::string::npos) {
        int32_t value = 0;
        if (TryStrToInt(std::string_view(size).substr(0, x), value))
            width = value;
        if (TryStrToInt(std::string_view(size).substr(x + 1), value))
            height = value;
    }
    return {width, height};
}

bool ParamGroups::HasError() const {
    for (const std::string* group :
         {&InputParams, &VCodec, &VParams, &ACodec, &AParams, &AdvParams, &AddParams})
        if (Trim(*group) == kErrorGroup)
            return true;
    return false;
}

ParamGroups BuildParamGroups(const BuilderInput& in) {
    ParamGroups g;
    g.InputParams = GetInputParamsStr(in);
    g.VCodec = GetVideoCodecStr(in);
    g.VParams = GetVideoParamsStr(in);
    g.ACodec = GetAudioCodecStr(in);
    g.AParams = GetAudioParamsStr(in);
    g.AdvParams = GetAdvancedParamsStr(in);
    g.AddParams = GetAdditionalParamsStr(in);
    return g;
}

std::vector<std::string> SplitParams(std::string_view group) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (char c : group) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true; // "" stands for an empty argument
        } else if (!quoted && IsArgBlank(c)) {
            if (inArg)
                args.push_back(std::move(current));
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

std::vector<std::string> BuildConversionArgs(const ParamGroups& groups, const std::string& inputPath,
                                             const std::string& outputPath) {
    std::vector<std::string> args{"-y"};
    const auto append = [&args](const std::string& group) {
        for (std::string& arg : SplitParams(group))
            args.push_back(std::move(arg));
    };
    append(groups.InputParams);
    args.push_back("-i");
    args.push_back(EncoderPathArg(inputPath));
    for (const std::string* group : {&groups.VCodec, &groups.VParams, &groups.ACodec, &groups.AParams,
                                     &groups.AdvParams, &groups.AddParams})
        append(*group);
    args.push_back(EncoderPathArg(outputPath));
    return args;
}

std::string BuildConversionText(const ParamGroups& groups, const std::string& inputPath,
                                const std::string& outputPath) {
    std::string text = "-y";
    if (const std::string input = Trim(groups.InputParams); !input.empty())
        text += " " + input;
    text += " -i \"" + inputPath + "\" ";
    for (const std::string* group : {&groups.VCodec, &groups.VParams, &groups.ACodec, &groups.AParams,
                                     &groups.AdvParams, &groups.AddParams})
        text += Trim(*group) + " ";
    text += "\"" + outputPath + "\"";
    return text;
}

} // namespace cw
