// Texts of the watched folder and of a run on a cluster, English and Polish.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

// The command line's watch.
inline constexpr LangText WatchWatching{"watching ", "obserwowanie folderu "};
// The leading space is needed because the folder's name goes between WatchWatching and this text,
// as in "watching clips for new files (Ctrl+C stops)".
inline constexpr LangText WatchStopsHow{" for new files (Ctrl+C stops)",
                                        " w oczekiwaniu na nowe pliki (Ctrl+C kończy)"};
inline constexpr LangText WatchNotAFolder{"not a folder: ", "to nie jest folder: "};
inline constexpr LangText WatchCannot{"cannot watch ", "nie można obserwować "};
// A whole message, unlike its two neighbours above, which end in a space so that a name can
// follow.
inline constexpr LangText WatchUnsupported{"folders cannot be watched on this system",
                                           "w tym systemie nie można obserwować folderów"};
inline constexpr LangText WatchFinishing{
    "stopping: the file under way is finished first (Ctrl+C again gives it up)",
    "zatrzymywanie: najpierw zostanie dokończony bieżący plik (ponowne Ctrl+C "
    "go porzuci)"};
// The option's name is typed by the user, so it stays the same in both languages.
inline constexpr LangText WatchNeedsFolder{"--watch takes a folder and no files",
                                           "--watch przyjmuje folder i żadnych plików"};

// The window's watch.
inline constexpr LangText WatchMenu{"&Watch folder...", "&Obserwuj folder..."};
// The Alt key is W in English and O in Polish, the same letters as in WatchMenu, so the two
// captions would compete for one key if a menu showed both at once.
inline constexpr LangText WatchStopMenu{"Stop &watching", "Zakończ &obserwowanie"};
inline constexpr LangText WatchChooseCaption{"Folder to watch", "Folder do obserwowania"};
inline constexpr LangText WatchSubfolders{"Watch the folders inside it too?",
                                          "Obserwować także foldery wewnątrz niego?"};
// The counterpart of WatchCannot for the window: a full sentence with a capital, and a colon
// before the folder.
inline constexpr LangText WatchCannotFolder{"This folder cannot be watched: ",
                                            "Nie można obserwować tego folderu: "};
inline constexpr LangText WatchTaking{"Converting: ", "Konwertowanie: "};
inline constexpr LangText WatchStopped{"Watching ended: ", "Zakończono obserwowanie: "};
inline constexpr LangText WatchStatus{"Watching: ", "Obserwowany folder: "};
// Both languages hold %s before %d. Keep that order and those types in a translation, because
// printf-style formatting matches arguments by position. With "clips" and 3 the texts read
// "Watching clips: 3 converted" and "Obserwowanie clips: skonwertowano 3".
inline constexpr LangText WatchTrayWaiting{"Watching %s: %d converted", "Obserwowanie %s: skonwertowano %d"};
inline constexpr LangText WatchTrayConverted{"Converted: ", "Skonwertowano: "};
inline constexpr LangText WatchTrayFailed{"Failed: ", "Błąd: "};

// A run on a cluster.
inline constexpr LangText SlurmNoProgram{"the cluster's program is not installed: ",
                                         "nie zainstalowano programu klastra: "};
inline constexpr LangText SlurmSubmitFailed{"the cluster refused the job: ", "klaster odrzucił zadanie: "};
// Ends in a space without a colon, since the job's number completes the sentence.
inline constexpr LangText SlurmSubmitted{"submitted to the cluster as job ",
                                         "wysłano do klastra jako zadanie "};
inline constexpr LangText SlurmRetried{"retried after its task was lost: ", "ponowiono po utracie zadania: "};
// The count is part of the wording: a first loss is reported by SlurmRetried, a second by this
// text. Another number of attempts needs new words in both languages.
inline constexpr LangText SlurmLost{"the cluster lost this file's task twice",
                                    "klaster dwukrotnie utracił zadanie tego pliku"};
inline constexpr LangText SlurmCannotPrepare{"cannot prepare the job in ",
                                             "nie można przygotować zadania w "};
// One text covers both refused combinations, so it does not tell which of them was asked for.
inline constexpr LangText SlurmNoScript{"--slurm cannot write a script or watch a folder",
                                        "--slurm nie może zapisać skryptu ani obserwować folderu"};
inline constexpr LangText SlurmTaskBroken{"the task's record is missing or damaged: ",
                                          "brak zapisu zadania lub jest uszkodzony: "};

} // namespace cw::txt
