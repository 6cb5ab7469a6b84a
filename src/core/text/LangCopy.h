// Texts of stream copying: why a stream is encoded instead of copied (the
// file info window), and the words a row's status gets when a stream was
// copied.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

// After a successful row's status ("Done (copied)", "OK - Renamed (copied)"):
// everything copied, the picture copied and the sound encoded, the sound
// copied and the picture encoded.
inline constexpr LangText CopiedSuffix{" (copied)", " (skopiowano)"};
// Both mixed suffixes name the sound: "Done (sound converted)" means the picture was the part
// copied, while "(sound copied)" means the picture was encoded.
inline constexpr LangText SoundConvertedSuffix{" (sound converted)", " (dźwięk przekonwertowany)"};
inline constexpr LangText SoundCopiedSuffix{" (sound copied)", " (dźwięk skopiowany)"};

// The settings panel's box.
inline constexpr LangText CopyStreamsBox{
    "Keep streams that already play (no re-encoding)",
    "Zachowaj strumienie, które już się odtwarzają (bez ponownego kodowania)"};

// The file info window's line: its caption, then what would happen.
inline constexpr LangText CopyCaption{"With these settings:", "Przy tych ustawieniach:"};
// Needs no reason, so it ends without the colon and space that the other three outcomes carry.
inline constexpr LangText CopyAll{"copied as it is (no re-encoding)",
                                  "skopiowany bez zmian (bez ponownego kodowania)"};
// The reason that follows concerns the sound, the stream that could not be copied.
inline constexpr LangText CopyVideoOnly{"picture copied, sound encoded: ",
                                        "obraz skopiowany, dźwięk kodowany: "};
// The mirror case: the reason that follows concerns the picture.
inline constexpr LangText CopyAudioOnly{"sound copied, picture encoded: ",
                                        "dźwięk skopiowany, obraz kodowany: "};
inline constexpr LangText CopyNone{"encoded: ", "kodowany: "};

// The reasons, each the first a stream failed; a value follows some of them.
inline constexpr LangText WhyCopyOff{"keeping streams is off", "zachowywanie strumieni wyłączone"};
inline constexpr LangText WhyLegacy{"the encoder's old options cannot copy",
                                    "stare opcje kodera nie pozwalają kopiować"};
inline constexpr LangText WhyNoProbe{"the file is not known yet", "plik nie jest jeszcze znany"};
// FFmpeg filters work on decoded frames, so a stream that passes through a filter graph cannot be
// copied.
inline constexpr LangText WhyOwnGraph{"the additional parameters build their own filters",
                                      "dodatkowe parametry budują własne filtry"};
inline constexpr LangText WhyMemoCodec{"the additional parameters choose a codec",
                                       "dodatkowe parametry wybierają kodek"};
// The codec's name stands between this and the next text: "codec mpeg4 is not the format's".
inline constexpr LangText WhyCodec{"codec ", "kodek "};
inline constexpr LangText WhyCodecEnd{" is not the format's", " nie jest kodekiem formatu"};
inline constexpr LangText WhyPixels{"pixel format ", "format pikseli "};
inline constexpr LangText WhyPixelsEnd{" (the target takes 8-bit 4:2:0)", " (cel przyjmuje 8 bitów 4:2:0)"};
// The alternative ending for a target that also takes 10-bit pictures; it closes the same "pixel
// format yuv444p" beginning.
inline constexpr LangText WhyPixelsEnd10{" (the target takes 8- or 10-bit 4:2:0)",
                                         " (cel przyjmuje 8 lub 10 bitów 4:2:0)"};
inline constexpr LangText WhyProfile{"profile ", "profil "};
// Stands between two values, the stream's and the target's: "profile High above the target's
// Main". It names no property, so it reads equally well after a level.
inline constexpr LangText WhyAboveTarget{" above the target's ", " powyżej celu: "};
// A level that is not known cannot be compared with the target's, which is reason enough to
// encode.
inline constexpr LangText WhyLevelUnknown{"level not known", "poziom nieznany"};
inline constexpr LangText WhyLevel{"level ", "poziom "};
// Tone mapping changes the pixels, so it needs a decoded picture; the same holds for cropping and
// resizing below.
inline constexpr LangText WhyHdr{"HDR would be tone-mapped", "HDR byłby mapowany do SDR"};
inline constexpr LangText WhyInterlaced{"interlaced", "z przeplotem"};
inline constexpr LangText WhyCrop{"cropping", "przycinanie"};
inline constexpr LangText WhySize{"size ", "rozmiar "};
// The new size follows, whereas "size " is followed by a size alone.
inline constexpr LangText WhySizeChange{"the picture would be resized to ",
                                        "obraz zostałby przeskalowany do "};
inline constexpr LangText WhyFps{"frame rate ", "liczba klatek "};
inline constexpr LangText WhyFixedFps{"a fixed frame rate of ", "stała liczba klatek "};
inline constexpr LangText WhyFpsUnknown{"frame rate not known", "liczba klatek nieznana"};
inline constexpr LangText WhyVideoFilters{"video filters in the additional parameters",
                                          "filtry obrazu w dodatkowych parametrach"};
// Frames between key frames depend on others, so a copy starting there could not be decoded
// properly; an exact start needs encoding.
inline constexpr LangText WhyStart{
    "a start offset (a copy could begin only at a key frame)",
    "przesunięcie początku (kopia mogłaby zacząć się tylko od klatki kluczowej)"};
// A copy keeps the stream's bit rate, so only cutting it short would save space.
inline constexpr LangText WhySizeLimit{"the size limit (a copy cannot be made smaller)",
                                       "limit rozmiaru (kopii nie da się zmniejszyć)"};
inline constexpr LangText WhyBitrate{"bit rate ", "przepływność "};
// Reports a missing stream, not one that failed a check.
inline constexpr LangText WhyNoStream{"nothing of this kind to copy",
                                      "brak takiego strumienia do skopiowania"};
// Changing the volume alters the samples themselves, which a copy leaves untouched.
inline constexpr LangText WhyVolume{"volume ", "głośność "};
inline constexpr LangText WhyAudioFilters{"sound filters in the additional parameters",
                                          "filtry dźwięku w dodatkowych parametrach"};
// The count comes first: "6 channels (the target takes stereo)".
inline constexpr LangText WhyChannels{" channels (the target takes stereo)",
                                      " kanałów (cel przyjmuje stereo)"};
inline constexpr LangText WhyRate{"sampling rate ", "częstotliwość "};
// Already contains the unit, so the number before it is in plain hertz: "sampling rate 22050 Hz is
// not the target's".
inline constexpr LangText WhyRateEnd{" Hz is not the target's", " Hz nie jest częstotliwością celu"};

} // namespace cw::txt
