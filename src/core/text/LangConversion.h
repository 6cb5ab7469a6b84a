// The texts of a conversion run, the progress window and the error log.
#pragma once

#include "text/Lang.h"
#include "text/LangSystem.h"

namespace cw::txt {

// Row and progress-window statuses.
inline constexpr LangText Converting{"Converting", "Konwertowanie"};
inline constexpr LangText PleaseWait{"Please wait...", "Proszę czekać..."};
inline constexpr LangText Done{"Done", "Zrobiono"};
inline constexpr LangText Renamed{"OK - Renamed", "OK - Zmieniono nazwę"};
inline constexpr LangText Overwritten{"OK - Overwritten", "OK - Nadpisano"};
inline constexpr LangText Skipped{"Skipped", "Pominięto"};
inline constexpr LangText SizeLimitReached{"OK - size limit reached", "OK - osiągnięto limit rozmiaru"};
inline constexpr LangText FailureWord{"Error", "Błąd"};
inline constexpr LangText AbortWord{"Aborted", "Przerwano"};
// A row of the run before its turn, and one an abort kept from its turn.
inline constexpr LangText RowWaiting{"Waiting", "Oczekuje"};
inline constexpr LangText RowNotStarted{"Not started", "Nie rozpoczęto"};
// Rows that failed before their encode; CannotWriteTo is followed by the directory.
inline constexpr LangText CannotWriteTo{"Error: cannot write to ", "Błąd: nie można zapisywać w "};
// Followed by the output directory and ")".
inline constexpr LangText DiskFull{"Error: the disk is full (", "Błąd: dysk jest pełny ("};
inline constexpr LangText NameTooLong{"Error: the output name is too long",
                                      "Błąd: nazwa pliku wynikowego jest za długa"};
inline constexpr LangText DirectoryInTheWay{"Error: a directory has the output's name",
                                            "Błąd: katalog nosi nazwę pliku wynikowego"};
// The error log's words for such a row.
inline constexpr LangText LogInputFile{"Input file: ", "Plik źródłowy: "};
inline constexpr LangText LogOutputFile{"Output file: ", "Plik docelowy: "};
inline constexpr LangText LogOutputDir{"Output directory: ", "Katalog docelowy: "};
inline constexpr LangText EncoderSilentLog{
    "The encoder did not answer when asked about the file (30 s); the file was not converted.",
    "Koder nie odpowiedział na pytanie o plik (30 s); pliku nie przekonwertowano."};

// A row under conversion: followed by its percentage and " %".
inline constexpr LangText ConvertingPercent{"Converting... ", "Konwertowanie... "};

// The run as a whole.
inline constexpr LangText Paused{"Paused", "Wstrzymano"};
inline constexpr LangText Pause{"Pause", "Wstrzymaj"};
inline constexpr LangText Resume{"Resume", "Wznów"};
inline constexpr LangText TimeLeft{"Time left: ", "Pozostało: "};
// The time left of the file under conversion, after the run's.
inline constexpr LangText ThisFile{"this file: ", "ten plik: "};

// Progress window.
inline constexpr LangText ProgressCaption{"Conversion", "Konwersja"};
inline constexpr LangText EncoderOutput{"Encoder output :", "Wyjście kodera :"};
inline constexpr LangText StatusDesc{"Status :", "Status :"};
inline constexpr LangText InputFileDesc{"Input file :", "Plik źródłowy :"};
inline constexpr LangText OutputFileDesc{"Output file :", "Plik docelowy :"};
inline constexpr LangText ProgressDesc{"Progress :", "Postęp :"};
inline constexpr LangText Abort{"Abort", "Przerwij"};
inline constexpr LangText Close{"Close", "Zamknij"};
// After a run: the folder of its last output, in the desktop's file manager.
inline constexpr LangText OpenOutputFolder{"Open output folder", "Otwórz katalog docelowy"};
// The list of the files converting at once.
inline constexpr LangText RunningFilesDesc{"Converting now :", "Konwertowane teraz :"};
inline constexpr LangText RunningFileColumn{"File", "Plik"};
inline constexpr LangText RunningProgressColumn{"Progress", "Postęp"};
inline constexpr LangText RunningLeftColumn{"Time left", "Pozostało"};

// Messages of the Convert action.
inline constexpr LangText SizeLimitNotNumber{"File size limit must be a number!",
                                             "Limit wielkości pliku wynikowego musi być liczbą!"};
inline constexpr LangText SizeLimitOutOfRange{
    "File size limit must be greater than 0 and at most 1000000000 MB!",
    "Limit wielkości pliku wynikowego musi być większy od 0 i nie większy niż 1000000000 MB!"};
// Followed by Q DIR Q " !".
inline constexpr LangText CannotCreateDir{"Couldn't create directory ", "Nie można utworzyć katalogu "};
inline constexpr LangText CloseApplication{"Close application?", "Czy chcesz zakończyć program?"};
// Closing the main window while a run converts.
inline constexpr LangText StopRunAndQuit{"A conversion is running. Stop it and quit?",
                                         "Trwa konwersja. Czy przerwać ją i zakończyć program?"};
// A path that a script cannot hold; followed by the path in quotes.
inline constexpr LangText ScriptPathLineBreak{
    "This file name contains a line break and cannot be written into a script: ",
    "Ta nazwa pliku zawiera znak nowego wiersza i nie może zostać zapisana w skrypcie: "};
inline constexpr LangText ScriptPathQuote{
    "This file name contains a double quote and cannot be written into a batch file: ",
    "Ta nazwa pliku zawiera cudzysłów i nie może zostać zapisana w pliku wsadowym: "};

// Added to the error log entry of a file converted with the user's own filter graph.
inline constexpr LangText OwnFilterGraphNote{
    "The additional parameters hold -filter_complex, so the program added none of its own filters "
    "(cropping, size, volume, tone mapping) nor its choice of streams.",
    "Parametry dodatkowe zawierają -filter_complex, więc program nie dodał własnych filtrów "
    "(kadrowanie, rozmiar, głośność, mapowanie tonów) ani własnego wyboru strumieni."};

// Error log window.
inline constexpr LangText ErrorsCaption{"Errors", "Błędy"};
inline constexpr LangText SaveLog{"Save log...", "Zapisz log..."};
inline constexpr LangText ClearLog{"Clear log", "Wyczyść log"};
inline constexpr LangText LogFilter{"Log file (*.LOG)|*.log", "Pliki LOG|*.log"};

// Script export.
inline constexpr LangText BatFilter{"Batch files (*.BAT)|*.bat", "Pliki wsadowe (*.BAT)|*.bat"};
inline constexpr LangText ShFilter{"Shell scripts (*.sh)|*.sh", "Skrypty powłoki (*.sh)|*.sh"};
inline constexpr SystemLangText SaveBAT{{"Save BAT file...", "Zapisz plik BAT..."},
                                        {"Save script file...", "Zapisz plik skryptu..."}};

// Command-line preview.
inline constexpr LangText CmdLineCaption{"FFmpeg command-line parameters",
                                         "Parametry, które zostaną przekazane do kodera FFmpeg"};

// The last minute before "Close Windows" asks the system to power off.
inline constexpr LangText PowerOffCaption{"Switching off", "Wyłączanie komputera"};
inline constexpr LangText PowerOffCountdown{"The computer will be switched off in %1 s",
                                            "Komputer zostanie wyłączony za %1 s"};
inline constexpr LangText Cancel{"Cancel", "Anuluj"};

} // namespace cw::txt
