// Texts of the settings device targets brought: the settings panel's new
// controls, their lists, and the command line's list of targets.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

inline constexpr LangText ChoiceAuto{"Auto", "Auto"};

// The video group.
inline constexpr LangText lblVideoRateMode{"Quality :", "Jakość :"};
inline constexpr LangText RateModeBitrate{"Bit rate", "Przepływność"};
inline constexpr LangText RateModeQuality{"Constant quality", "Stała jakość"};
inline constexpr LangText lblVideoQuality{"Value :", "Wartość :"};
inline constexpr LangText lblVideoMaxBitrate{"Max. :", "Maks. :"};
inline constexpr LangText hintVideoMaxBitrate{
    "The highest video bit rate in constant quality, kbit/s; 0: the level's",
    "Największa przepływność obrazu przy stałej jakości, kbit/s; 0: poziomu"};
inline constexpr LangText hintVideoQuality{"0 to 51: lower is better and larger; 18 to 24 is usual",
                                           "Od 0 do 51: mniej to lepiej i większy plik; zwykle od 18 do 24"};
inline constexpr LangText lblFpsMode{"FPS mode :", "Tryb FPS :"};
inline constexpr LangText FpsModeFixed{"Fixed", "Stała"};
inline constexpr LangText FpsModeSource{"Auto (source)", "Auto (źródła)"};
inline constexpr LangText FpsModeUpTo{"Up to", "Najwyżej"};
inline constexpr LangText lblVideoProfile{"H.264 profile :", "Profil H.264 :"};
inline constexpr LangText lblVideoLevel{"Level up to :", "Poziom do :"};

// The audio group.
inline constexpr LangText chSurroundTrack{"Surround track (AC-3 5.1)", "Ścieżka 5.1 (AC-3)"};
inline constexpr LangText chKeepSourceRate{"Keep the source's 44.1/48 kHz", "Zachowaj 44,1/48 kHz źródła"};

// The resolution group.
inline constexpr LangText chSizeUpTo{"Up to this size", "Nie większy"};
inline constexpr LangText hintSizeUpTo{"The picture fits into the size and is never enlarged",
                                       "Obraz mieści się w rozmiarze i nigdy nie jest powiększany"};

// The command line: before the list that follows an unknown name, and the
// refusal of a target and a profile together (each stands for every setting).
inline constexpr LangText CliKnownTargets{"Known targets:", "Znane cele:"};
inline constexpr LangText CliTargetAndProfile{"--target and --profile cannot be used together",
                                              "nie można użyć razem --target i --profile"};

} // namespace cw::txt
