// Texts of the command-line converter, English and Polish.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

inline constexpr const char* kCliProgramName = "clipwright-cli";

// Usage errors; each is followed by the option or value concerned.
inline constexpr LangText CliUnknownOption{"unknown option: ", "nieznana opcja: "};
inline constexpr LangText CliMissingValue{"missing value after ", "brak wartości po "};
inline constexpr LangText CliNoValueTaken{"this option takes no value: ",
                                          "ta opcja nie przyjmuje wartości: "};
// Followed by the option, " ", and the value in quotes.
inline constexpr LangText CliBadValue{"invalid value for ", "nieprawidłowa wartość opcji "};
inline constexpr LangText CliNoFiles{"no file to convert", "brak plików do konwersji"};
inline constexpr LangText CliFileNotFound{"no such file: ", "nie ma takiego pliku: "};
inline constexpr LangText CliNotSupported{"not a supported file: ", "nieobsługiwany plik: "};
inline constexpr LangText CliListUnreadable{"cannot read the list file ", "nie można odczytać listy plików "};
inline constexpr LangText CliProfileNotFound{"no such profile: ", "nie ma takiego profilu: "};
inline constexpr LangText CliTryHelp{"Try 'clipwright-cli --help'.", "Spróbuj 'clipwright-cli --help'."};
inline constexpr LangText CliNote{"note: ", "uwaga: "};
inline constexpr LangText CliInterrupted{"interrupted", "przerwano"};
// Followed by the script's path.
inline constexpr LangText CliScriptWritten{"script written: ", "zapisano skrypt: "};

// The live line: "[2/7] clip.avi  45 %  120 fps  frame 300/600  0:12 elapsed  0:15 left".
inline constexpr LangText CliFrame{"frame ", "klatka "};
inline constexpr LangText CliFps{" fps", " kl./s"};
inline constexpr LangText CliElapsed{" elapsed", " upłynęło"};
inline constexpr LangText CliLeft{" left", " pozostało"};

inline constexpr LangText CliUsage{
    R"(Usage: clipwright-cli [OPTION]... FILE...
Converts every FILE (and the files of each --list) as the window's Convert
button does, with the same output names, existing-file policy and texts.

Settings (applied in this order: the defaults, --profile, the other options):
  --profile NAME|PATH      a profile saved by the window (its name or its file)
  --format F               0-7 or mp4, m4v, mp4-mpeg4, mov, mp3, aac, wav, aiff
  --video-bitrate KBITS    video bit rate in kbit/s
  --fps RATE               frame rate
  --size WxH|auto|TEXT     picture size: W x H, auto, or a listed size
  --crop T,B,L,R           pixels cut off the top, bottom, left and right
  --audio-bitrate KBITS    auto or one of 16 ... 320
  --sample-rate HZ         auto or one of 11025 ... 48000
  --volume PERCENT         0 to 300
  --no-audio               leave the sound out
  --start [[H:]M:]S        start offset
  --duration [[H:]M:]S     length to convert
  --size-limit N[KB|MB]    largest output file (MB when no unit is given)
  --extra "PARAMS"         additional encoder parameters
  --copy auto|never        keep streams that already play (no re-encoding)

Run:
  --list FILE.lst          convert the files of a list file too
  --output-dir DIR         write the outputs there (default: beside the inputs)
  --if-exists POLICY       rename (default), overwrite or skip
  --jobs N|auto            files converted at once: a number or auto
  --encoder PATH           the encoder to run
  --dialect D              auto, legacy or modern
  --lang en|pl             language of the messages (default: the locale's)
  --dry-run                print the encoder parameters as the window's
                           preview shows them and convert nothing
  --script FILE.sh|.bat    write the conversion as a script instead
  --json                   one JSON object per line instead of text
  --quiet                  print nothing but errors
  --help                   show this text
  --version                show the version

Exit status: 0 every file converted or skipped by its policy, 1 a file failed,
2 bad usage or a refused setting, 130 interrupted (Ctrl+C or SIGTERM).
)",
    R"(Użycie: clipwright-cli [OPCJA]... PLIK...
Konwertuje każdy PLIK (i pliki każdej listy --list) tak jak przycisk Konwertuj
okna programu: z tymi samymi nazwami plików wynikowych, zasadą dla istniejących
plików i komunikatami.

Ustawienia (stosowane w kolejności: domyślne, --profile, pozostałe opcje):
  --profile NAZWA|ŚCIEŻKA  profil zapisany w oknie programu (nazwa lub plik)
  --format F               0-7 lub mp4, m4v, mp4-mpeg4, mov, mp3, aac, wav, aiff
  --video-bitrate KBITY    przepływność obrazu w kbit/s
  --fps LICZBA             liczba klatek na sekundę
  --size SxW|auto|TEKST    rozmiar obrazu: S x W, auto lub rozmiar z listy
  --crop G,D,L,P           piksele obcięte z góry, dołu, lewej i prawej
  --audio-bitrate KBITY    auto lub jedna z 16 ... 320
  --sample-rate HZ         auto lub jedna z 11025 ... 48000
  --volume PROCENT         od 0 do 300
  --no-audio               bez dźwięku
  --start [[G:]M:]S        początek konwersji
  --duration [[G:]M:]S     długość konwersji
  --size-limit N[KB|MB]    największy plik wynikowy (MB bez jednostki)
  --extra "PARAMETRY"      dodatkowe parametry kodera
  --copy auto|never        zachowaj strumienie, które już się odtwarzają

Uruchomienie:
  --list PLIK.lst          konwertuj także pliki z listy plików
  --output-dir KATALOG     zapisuj pliki wynikowe tam (domyślnie obok źródłowych)
  --if-exists ZASADA       rename (domyślnie), overwrite lub skip
  --jobs N|auto            plików konwertowanych naraz: liczba lub auto
  --encoder ŚCIEŻKA        koder do uruchomienia
  --dialect D              auto, legacy lub modern
  --lang en|pl             język komunikatów (domyślnie język systemu)
  --dry-run                wypisz parametry kodera tak, jak pokazuje je podgląd
                           okna programu, niczego nie konwertuj
  --script PLIK.sh|.bat    zapisz konwersję jako skrypt
  --json                   jeden obiekt JSON w wierszu zamiast tekstu
  --quiet                  wypisuj tylko błędy
  --help                   pokaż ten tekst
  --version                pokaż wersję

Kod wyjścia: 0 wszystkie pliki skonwertowane lub pominięte zgodnie z zasadą,
1 błąd pliku, 2 błędne użycie lub odrzucone ustawienie, 130 przerwano
(Ctrl+C lub SIGTERM).
)"};

} // namespace cw::txt
