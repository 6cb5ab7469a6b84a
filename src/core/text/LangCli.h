// Texts of the command-line converter, English and Polish.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

// Holds the wording of the command-line converter as compile-time pairs, English first and Polish
// second. Many entries are only parts of a sentence: the code that prints them joins the part to
// an option, path or number, so a leading or trailing space inside the quotes is the separator and
// must survive any rewording, in both languages. The order of the joined parts is the same for
// either language, so a translation has to fit round a value in that place. The program name is a
// plain string because it is not translated, and the usage text at the end is one long pair.
inline constexpr const char* kCliProgramName = "clipwright-cli";

// Usage errors; each is followed by the option or value concerned.
inline constexpr LangText CliUnknownOption{"unknown option: ", "nieznana opcja: "};
// The option comes directly after the trailing space, as in "missing value after --fps"; the
// Polish ends in a preposition for the same reason.
inline constexpr LangText CliMissingValue{"missing value after ", "brak wartości po "};
inline constexpr LangText CliNoValueTaken{"this option takes no value: ",
                                          "ta opcja nie przyjmuje wartości: "};
// Followed by the option, " ", and the value in quotes.
inline constexpr LangText CliBadValue{"invalid value for ", "nieprawidłowa wartość opcji "};
// Complete in itself, unlike its neighbours: it has no colon or trailing space, so anything
// appended would run into the last word.
inline constexpr LangText CliNoFiles{"no file to convert", "brak plików do konwersji"};
// The path goes last, after the colon and space: "no such file: clip.avi".
inline constexpr LangText CliFileNotFound{"no such file: ", "nie ma takiego pliku: "};
// Preceded by the path.
inline constexpr LangText CliIsDirectory{" is a directory", " jest katalogiem"};
// Begins with a space because the path comes first, as with the directory text: "/dev/null is not
// a regular file".
inline constexpr LangText CliNotRegularFile{" is not a regular file", " nie jest zwykłym plikiem"};
// Here the path follows again, so the space is at the end; swapping this text with one of the two
// before it would also mean swapping the order of the joined parts.
inline constexpr LangText CliNotSupported{"not a supported file: ", "nieobsługiwany plik: "};
// The path follows without a colon, "cannot read the list file batch.lst", so the trailing space
// is all that keeps the two apart.
inline constexpr LangText CliListUnreadable{"cannot read the list file ", "nie można odczytać listy plików "};
// What follows may be a name or a path, since the usage text lets --profile take either; the
// wording has to suit both.
inline constexpr LangText CliProfileNotFound{"no such profile: ", "nie ma takiego profilu: "};
// The folder's path follows. The option stays in English inside the Polish text because it is what
// the user must type, so renaming the option means changing both strings here and the usage text.
inline constexpr LangText CliFolderNeedsRecursive{"a folder is taken with --recursive: ",
                                                  "folder jest przyjmowany z opcją --recursive: "};
// A full message for --resume with nothing left to finish; no value follows it.
inline constexpr LangText CliNothingToResume{"no interrupted conversion to resume",
                                             "brak przerwanej konwersji do wznowienia"};
// States the rule that a resumed run keeps its stored plan, so --resume cannot be combined with
// files or settings. The colon is inside the sentence and introduces advice, not a value: nothing
// is appended.
inline constexpr LangText CliResumeAlone{
    "--resume finishes the interrupted conversion as it was planned: give it no files or settings",
    "--resume kończy przerwaną konwersję tak, jak ją zaplanowano: nie podawaj plików ani ustawień"};
// Differs from having nothing to resume: here an interrupted run exists, but its settings cannot
// be restored. The window has its own longer text, ResumeUnreadable in LangLibrary.h, which speaks
// of the file list and the settings shown; neither exists on a command line, so the two are not
// interchangeable.
inline constexpr LangText CliResumeUnreadable{"the interrupted conversion's settings cannot be read back",
                                              "nie można odczytać ustawień przerwanej konwersji"};
// The program name is spelled out because adjacent literals can be joined at compile time but a
// pointer such as kCliProgramName cannot. If the name changes, this pair and the usage texts must
// change with it.
inline constexpr LangText CliTryHelp{"Try 'clipwright-cli --help'.", "Spróbuj 'clipwright-cli --help'."};
// A prefix whose trailing space separates it from the note itself.
inline constexpr LangText CliNote{"note: ", "uwaga: "};
// A bare word without spaces or punctuation, so whatever is printed round it has to bring its own
// separators.
inline constexpr LangText CliInterrupted{"interrupted", "przerwano"};
// The end line of a file the user stopped, after its name.
inline constexpr LangText CliStopped{"stopped", "zatrzymano"};
// Followed by the script's path.
inline constexpr LangText CliScriptWritten{"script written: ", "zapisano skrypt: "};

// The live line: "[2/7] clip.avi  45 %  120 fps  frame 300/600  0:12 elapsed  0:15 left".
inline constexpr LangText CliFrame{"frame ", "klatka "};
// Follows its number: "120" and " fps" give "120 fps". The single space belongs to the unit; the
// two spaces between the fields of the live line are not part of these texts and must come from
// the code that builds the line.
inline constexpr LangText CliFps{" fps", " kl./s"};
// Follows a time, "0:12" giving "0:12 elapsed".
inline constexpr LangText CliElapsed{" elapsed", " upłynęło"};
// Follows a time as well, "0:15" giving "0:15 left"; without the leading space the word would
// stick to the digits.
inline constexpr LangText CliLeft{" left", " pozostało"};

// Both raw strings list the same options in the same order, so a change to one belongs in the
// other too; words the user types, such as rename or never, stay untranslated. Limits and defaults
// are typed in by hand and do not follow the code. Text starts right after the opening parenthesis
// to avoid an empty first line, and a parenthesis followed by a double quote would end the string
// early. Align columns by characters, not bytes, since Polish letters take several in UTF-8.
// Example for --fps-up-to 30: a 120 fps source is halved to 60, then 30, and stays there.
inline constexpr LangText CliUsage{
    R"(Usage: clipwright-cli [OPTION]... FILE...
Converts every FILE (and the files of each --list) as the window's Convert
button does, with the same output names, existing-file policy and texts.

Settings (applied in this order: the defaults, --profile or --target, the
other options):
  --profile NAME|PATH      a profile saved by the window (its name or its file)
  --target NAME            a device target's settings (see --list-targets)
  --list-targets           list the device targets and what each serves
  --format F               0-10 or mp4, m4v, mp4-mpeg4, mov, mp3, aac, wav, aiff,
                           mp4-hevc, m4a, m4a-alac
  --video-bitrate KBITS    video bit rate in kbit/s
  --video-quality N        constant quality instead: 0 (best) to 51
  --max-video-bitrate KBITS  its highest bit rate (0: the level's)
  --fps RATE|auto          frame rate, or auto: the source's own
  --fps-up-to RATE         the source's rate, halved while above RATE
  --video-profile P        H.264 profile: auto, baseline, main or high
  --video-level L          highest level: auto or 1.0 ... 6.2
  --size WxH|auto|TEXT     picture size: W x H, auto, or a listed size
  --size-up-to WxH|TEXT    a box the picture fits into, never enlarged
  --crop T,B,L,R           pixels cut off the top, bottom, left and right
  --audio-bitrate KBITS    auto or one of 16 ... 320
  --sample-rate HZ         auto or one of 11025 ... 48000
  --volume PERCENT         0 to 300
  --no-audio               leave the sound out
  --surround               a second sound track, AC-3 5.1, from a surround source
  --no-surround            no second sound track
  --keep-sample-rate       a 44.1 or 48 kHz source keeps its rate
  --no-keep-sample-rate    the rate --sample-rate chooses, as before
  --start [[H:]M:]S        start offset
  --duration [[H:]M:]S     length to convert
  --size-limit N[KB|MB]    largest output file (MB when no unit is given)
  --extra "PARAMS"         additional encoder parameters
  --copy auto|never        keep streams that already play (no re-encoding)

Run:
  --list FILE.lst          convert the files of a list file too
  --output-dir DIR         write the outputs there (default: beside the inputs);
                           files of a folder go to its subfolders' places there
  --recursive              take every supported file below each FOLDER given
  --skip-done              leave out files this program already converted with
                           the same settings (and not changed since)
  --resume                 finish the conversion that was interrupted (killed,
                           Ctrl+C): exactly the files that had not ended
  --if-exists POLICY       rename (default), overwrite or skip
  --jobs N|auto            files converted at once: a number or auto
  --encoder PATH           the encoder to run
  --dialect D              auto, legacy or modern
  --lang en|pl             language of the messages (default: the locale's)
  --dry-run                print the encoder parameters as the window's
                           preview shows them and convert nothing
  --script FILE.sh|.bat    write the conversion as a script instead
  --watch DIR              convert each new or changed file in DIR until Ctrl+C
  --recursive              with --watch: the folders below DIR too
  --settle SECONDS         with --watch: how long a file must stay unchanged (3)
  --slurm                  run on a Slurm cluster, one array task per file
  --partition P            with --slurm: the cluster's partition
  --json                   one JSON object per line instead of text
  --quiet                  print nothing but errors
  --help                   show this text
  --version                show the version

Exit status: 0 every file converted or skipped by its policy, 1 a file failed,
2 bad usage or a refused setting, 129 hung up (SIGHUP or the terminal closed),
130 interrupted (Ctrl+C or SIGTERM).
)",
    R"(Użycie: clipwright-cli [OPCJA]... PLIK...
Konwertuje każdy PLIK (i pliki każdej listy --list) tak jak przycisk Konwertuj
okna programu: z tymi samymi nazwami plików wynikowych, zasadą dla istniejących
plików i komunikatami.

Ustawienia (stosowane w kolejności: domyślne, --profile lub --target,
pozostałe opcje):
  --profile NAZWA|ŚCIEŻKA  profil zapisany w oknie programu (nazwa lub plik)
  --target NAZWA           ustawienia celu urządzenia (zob. --list-targets)
  --list-targets           wypisz cele urządzeń i to, czemu służą
  --format F               0-10 lub mp4, m4v, mp4-mpeg4, mov, mp3, aac, wav, aiff,
                           mp4-hevc, m4a, m4a-alac
  --video-bitrate KBITY    przepływność obrazu w kbit/s
  --video-quality N        zamiast niej stała jakość: od 0 (najlepsza) do 51
  --max-video-bitrate KBITY  jej największa przepływność (0: poziomu)
  --fps LICZBA|auto        liczba klatek na sekundę lub auto: ta ze źródła
  --fps-up-to LICZBA       liczba klatek źródła, dzielona na pół, gdy większa
  --video-profile P        profil H.264: auto, baseline, main lub high
  --video-level L          najwyższy poziom: auto lub 1.0 ... 6.2
  --size SxW|auto|TEKST    rozmiar obrazu: S x W, auto lub rozmiar z listy
  --size-up-to SxW|TEKST   ramka, w której mieści się obraz, bez powiększania
  --crop G,D,L,P           piksele obcięte z góry, dołu, lewej i prawej
  --audio-bitrate KBITY    auto lub jedna z 16 ... 320
  --sample-rate HZ         auto lub jedna z 11025 ... 48000
  --volume PROCENT         od 0 do 300
  --no-audio               bez dźwięku
  --surround               druga ścieżka dźwięku, AC-3 5.1, ze źródła 5.1
  --no-surround            bez drugiej ścieżki dźwięku
  --keep-sample-rate       źródło 44,1 lub 48 kHz zachowuje częstotliwość
  --no-keep-sample-rate    częstotliwość według --sample-rate, jak dotąd
  --start [[G:]M:]S        początek konwersji
  --duration [[G:]M:]S     długość konwersji
  --size-limit N[KB|MB]    największy plik wynikowy (MB bez jednostki)
  --extra "PARAMETRY"      dodatkowe parametry kodera
  --copy auto|never        zachowaj strumienie, które już się odtwarzają

Uruchomienie:
  --list PLIK.lst          konwertuj także pliki z listy plików
  --output-dir KATALOG     zapisuj pliki wynikowe tam (domyślnie obok źródłowych);
                           pliki z folderu trafiają tam do miejsc jego podfolderów
  --recursive              weź każdy obsługiwany plik z każdego podanego FOLDERU
                           i jego podfolderów
  --skip-done              pomiń pliki, które program już przekonwertował z tymi
                           samymi ustawieniami (i które się od tego nie zmieniły)
  --resume                 dokończ przerwaną konwersję (zabitą, Ctrl+C): dokładnie
                           te pliki, które się nie zakończyły
  --if-exists ZASADA       rename (domyślnie), overwrite lub skip
  --jobs N|auto            plików konwertowanych naraz: liczba lub auto
  --encoder ŚCIEŻKA        koder do uruchomienia
  --dialect D              auto, legacy lub modern
  --lang en|pl             język komunikatów (domyślnie język systemu)
  --dry-run                wypisz parametry kodera tak, jak pokazuje je podgląd
                           okna programu, niczego nie konwertuj
  --script PLIK.sh|.bat    zapisz konwersję jako skrypt
  --watch KATALOG          konwertuj każdy nowy lub zmieniony plik aż do Ctrl+C
  --recursive              z --watch: także podkatalogi
  --settle SEKUNDY         z --watch: jak długo plik ma się nie zmieniać (3)
  --slurm                  uruchom w klastrze Slurm, jedno zadanie na plik
  --partition P            z --slurm: partycja klastra
  --json                   jeden obiekt JSON w wierszu zamiast tekstu
  --quiet                  wypisuj tylko błędy
  --help                   pokaż ten tekst
  --version                pokaż wersję

Kod wyjścia: 0 wszystkie pliki skonwertowane lub pominięte zgodnie z zasadą,
1 błąd pliku, 2 błędne użycie lub odrzucone ustawienie, 129 rozłączono
(SIGHUP lub zamknięty terminal), 130 przerwano (Ctrl+C lub SIGTERM).
)"};

} // namespace cw::txt
