// The media probe: runs the encoder with nothing but the input file and reads
// the playing time, frame rate, an estimated frame count and the stream lines
// from the description it prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

inline constexpr size_t kMediaPathMax = 511;
inline constexpr size_t kDurationTextMax = 20;
inline constexpr size_t kStreamTextMax = 200;
inline constexpr size_t kStreamSlots = 20;
// A frame rate above this is a time base, not a rate, and counts as unknown.
inline constexpr double kMaxPlausibleFps = 240.0;

struct MediaStream {
    bool Present = false;
    std::string Text;
};

// One stream of the input as the probe lists it, for the choices a
// conversion makes per file (which streams to keep, tone mapping).
enum class StreamKind { Video, Audio, Subtitle, Other };
// The field order the stream line names ("top first", "bottom coded first",
// "progressive"); Unknown when it says nothing.
enum class FieldOrder { Unknown, Progressive, TopFirst, BottomFirst, TopCodedFirst, BottomCodedFirst };
bool IsInterlaced(FieldOrder order);
// "top field first", "bottom field first (coded top first)", ...; empty when not interlaced.
const char* FieldOrderWords(FieldOrder order);
struct SourceStream {
    int Index = 0; // the number after "#0:" (or "#0.")
    StreamKind Kind = StreamKind::Other;
    std::string Codec;    // "h264", "subrip", "mjpeg", ...
    std::string Language; // "eng", empty when the line names none
    bool Default = false;
    bool AttachedPic = false; // cover art: a single picture, no video
    bool HdrTransfer = false; // PQ (smpte2084) or HLG (arib-std-b67)
    FieldOrder Fields = FieldOrder::Unknown;
    // Sound: the channel layout as the line names it ("stereo", "5.1(side)",
    // "7.1"; empty when it names none) and the channels it holds (0 unknown).
    std::string ChannelLayout{};
    int Channels = 0;
    // Picture: the colour tags the line shows ("bt709", "bt470bg", ...);
    // empty where the file leaves one unspecified. Width and height in pixels,
    // the pixel shape as num:den (1:1 when the line gives none); 0 unknown.
    std::string ColorSpace{}, ColorPrimaries{}, ColorTransfer{};
    int Width = 0, Height = 0;
    int SarNum = 1, SarDen = 1;
    // What a device decides by: the profile ("High", "Main 10", "LC"), the
    // container's codec tag ("avc1", "hvc1"), the pixel format
    // ("yuv420p10le"), the stream's own frame rate and the sound's rate in Hz;
    // empty or 0 where the line names none.
    std::string Profile{}, CodecTag{}, PixelFormat{};
    double Fps = 0;
    int SampleRate = 0;
    // The level in the picture's first sequence header as the encoders write
    // it (H.264 4.0 is 40, HEVC 5.1 is 153); 0 until LookAtVideoLevel has
    // read it. The stream line never names it.
    int Level = 0;
};

struct TMediaInfo {
    std::string FilePath;
    uint64_t FileSize = 0;
    int32_t DurationSec = 0;
    std::string DurationText;
    double FPS = 0;
    int32_t FrameCount = 0;
    std::array<MediaStream, kStreamSlots> Streams;
    std::vector<SourceStream> Layout; // every stream of the first input, in order
    // The encoder said it guessed the playing time from the bit rate (raw AAC).
    bool DurationEstimated = false;
    // The playing time as DurationSec before rounding; 0 while unknown.
    double DurationSeconds = 0;
    // The encoder said it cannot read the file ("Invalid data found when
    // processing input": a damaged or incomplete file, or one of a kind it
    // has no reader for).
    bool Unreadable = false;
};

// How a probe ended: the encoder answered (whatever it said), the caller
// stopped it, or it said nothing to the end within the time limit.
enum class ProbeEnd { Answered, Stopped, TimedOut };
inline constexpr int kProbeTimeLimitMs = 30000;
// Called at least every 50 ms while the probe's encoder runs; false stops it.
using ProbeKeepGoing = std::function<bool()>;

// Clears info, sets FilePath and FileSize, and when both files exist runs
// `encoderPath -i fileName` and parses what it prints (the exit code does not
// matter). An encoder still running after timeLimitMs, or when keepGoing says
// no, is ended with its group; what it printed is parsed all the same.
// Errors of the runner (std::system_error) pass through.
ProbeEnd GetMediaInfo(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info,
                      char decimalSep, const ProbeKeepGoing& keepGoing = {},
                      int timeLimitMs = kProbeTimeLimitMs);

// The probe of several files by one run of the encoder (`-i a -i b ...`): its
// start-up, which costs as much as describing a small file, is paid once.
// Each file gets what GetMediaInfo would give it. A file the encoder could not
// describe (it stops at the first) is probed on its own and the files after it
// by a further run; a file name with a line break is always probed on its own.
// The time limit is each file's; keepGoing stops them all. onReady, when
// given, is called once per file, as soon as its info is final (mostly while
// the encoder goes on describing the files after it), with the file's index.
using ProbeReady = std::function<void(size_t index, const TMediaInfo& info, ProbeEnd end)>;
std::vector<ProbeEnd> GetMediaInfoOfMany(const std::vector<std::string>& fileNames,
                                         const std::string& encoderPath, std::vector<TMediaInfo>& infos,
                                         char decimalSep, const ProbeKeepGoing& keepGoing = {},
                                         int timeLimitMs = kProbeTimeLimitMs, const ProbeReady& onReady = {});

// Sorts the lines of one encoder run over several inputs into the lines of
// each input, numbered as if it had been the only one ("Input #0", "Stream
// #0:1"). What the encoder says while it opens an input comes before that
// input's description and counts as the input's.
class ProbeOutputSplitter {
public:
    explicit ProbeOutputSplitter(size_t inputs)
        : blocks_(inputs), described_(inputs, false), ended_(inputs, false) {}
    void Add(const std::string& line);
    const std::vector<std::string>& Lines(size_t input) const { return blocks_[input]; }
    // The encoder printed the input's description.
    bool Described(size_t input) const { return described_[input]; }
    // The input's description is complete: other lines have followed it.
    bool Ended(size_t input) const { return ended_[input]; }
    // The inputs the encoder has begun to describe.
    size_t DescriptionsBegun() const { return begun_; }

private:
    // The longest list kept per input; its head, where the description is.
    static constexpr size_t kMaxLines = 5000;
    std::vector<std::vector<std::string>> blocks_;
    std::vector<bool> described_;
    std::vector<bool> ended_;
    size_t current_ = 0;
    size_t begun_ = 0;
    bool inDescription_ = false;
};

// The picture whose field order a short look at its frames should settle:
// MPEG-2 or H.264 at 480, 576 or 1080 lines (the sizes broadcast and
// camcorders interlace) whose header names no order; null when there is none.
const SourceStream* PictureOfUnknownFieldOrder(const TMediaInfo& info);

// The field order the encoder's `idet` filter finds in the first seconds of
// the picture ("Multi frame detection: TFF: n BFF: n Progressive: n ..."):
// interlaced when most frames are, progressive when most are, Unknown
// otherwise (or when the encoder has no idet).
FieldOrder FieldOrderFromIdet(std::string_view encoderOutput);
// Runs that look (about 3 s of the picture, at most a few seconds of time)
// and sets the picture's Fields from it.
void LookAtFieldOrder(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info);

// The level a bit-stream trace of the first sequence header prints
// ("level_idc ... = 40", HEVC's "general_level_idc ... = 153"), the highest
// where several headers are traced; 0 when the output names none.
int LevelFromTrace(std::string_view encoderOutput);
// Reads the level of the first H.264 or HEVC picture by copying its first
// frame through the encoder's header trace (a fraction of a second, at most
// a few); leaves Level at 0 when it cannot be read.
void LookAtVideoLevel(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info);

// When the probe gave only an estimate of a sound file's playing time,
// decodes the sound with the encoder and takes the time it reached instead.
// Gives up after a few seconds and keeps the estimate.
void MeasureEstimatedDuration(const std::string& fileName, const std::string& encoderPath, TMediaInfo& info,
                              char decimalSep);

// Fills Duration*, FPS, FrameCount and Streams of info from captured lines;
// FilePath and FileSize are left as they are.
void ParseMediaInfo(const std::vector<std::string>& lines, TMediaInfo& info, char decimalSep);

// Seconds in "hours:minutes:seconds[.fraction]"; 0 without a colon, and the
// minutes are read only when a second colon follows them.
double TimeStrToSeconds(std::string_view text, char decimalSep);

// A "Stream #0:1(eng): Audio: ..." line read into its parts; false for a
// line that is not a stream of the first input.
bool ParseStreamLine(std::string_view line, SourceStream& stream);

// The channels of a layout name ("5.1(side)" 6, "3 channels" 3); 0 unknown.
int ChannelsOfLayout(std::string_view layout);

// The frame rate on a "Video:" stream line, or 0 when it cannot be read.
double ReadStreamFps(std::string_view streamLine, char decimalSep);

} // namespace cw
