// Every text of the main window in both languages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/Lang.h"
#include "text/LangSystem.h"

namespace cw::lang_main {

// Tool-bar buttons: their own short texts, not their actions' captions.
inline constexpr LangText btnAdd{"Add files", "Dodaj pliki"};
// Shorter than actRemoveChecked, which also names the checked files and the list.
inline constexpr LangText btnRemove{"Remove", "Usuń"};
// The Polish caption has a space on each side as part of the text, so a comparison with it has to
// include them.
inline constexpr LangText btnConvert{"CONVERT", " KONWERTUJ "};
inline constexpr LangText btnOptions{"Options", "Opcje"};
inline constexpr LangText btnHomePage{"Home page", "WWW"};
// The Polish caption is only "O..."; the full "O programie..." is in actAbout.
inline constexpr LangText btnAbout{"About", "O..."};

// What screen readers call the tool bar, its buttons whose texts are short
// or padded, the file list, and the two "Bitrate :" labels.
inline constexpr LangText tbMainName{"Tool bar", "Pasek narzędzi"};
// The tool bar's own check button that shows the buttons a narrow window hides.
inline constexpr LangText tbMainMoreName{"More buttons", "Więcej przycisków"};
inline constexpr LangText btnConvertName{"Convert", "Konwertuj"};
inline constexpr LangText btnHomePageName{"Home page", "Strona programu"};
inline constexpr LangText btnAboutName{"About", "O programie"};
inline constexpr LangText lvName{"File list", "Lista plików"};
inline constexpr LangText lblVideoBitrateName{"Bitrate (video)", "Bitrate (wideo)"};
inline constexpr LangText lblAudioBitrateName{"Bitrate (audio)", "Bitrate (audio)"};

// The file list while it holds no file.
inline constexpr LangText lblEmptyList{"Drop video files here, or use Add files...",
                                       "Upuść tutaj pliki wideo albo użyj przycisku Dodaj pliki..."};

// Menu headings.
inline constexpr LangText mnuFile{"File", "Plik"};
// These headings hold plain words without an Alt mark. Each has a twin ending in Title with the
// same words and an ampersand, so a changed heading has to be changed in both.
inline constexpr LangText mnuView{"View", "Widok"};
inline constexpr LangText mnuFileList{"File list", "Lista plików"};
inline constexpr LangText mnuEncoder{"Encoder", "Koder"};
inline constexpr LangText mnuSpec{"Specifications", "Specyfikacje"};
inline constexpr LangText mnuHelp{"Help", "Pomoc"};
// The menu bar's titles with their Alt keys, distinct in each language (no
// shortcut of the program uses Alt).
inline constexpr LangText mnuFileTitle{"&File", "&Plik"};
// A single ampersand marks the letter after it as the Alt key. English uses F, V, L, E, S and H,
// Polish P, W, L, K, S and C; a new title needs a letter still free in its language.
inline constexpr LangText mnuViewTitle{"&View", "&Widok"};
// English marks the second word because F already belongs to mnuFileTitle.
inline constexpr LangText mnuFileListTitle{"File &list", "&Lista plików"};
inline constexpr LangText mnuEncoderTitle{"&Encoder", "&Koder"};
inline constexpr LangText mnuSpecTitle{"&Specifications", "&Specyfikacje"};
// Polish marks the last letter because P already belongs to "&Plik".
inline constexpr LangText mnuHelpTitle{"&Help", "Pomo&c"};

// A row "Save file list..." leaves out, followed by its path in quotes.
inline constexpr LangText msgListCannotHoldRow{
    "This file is not saved in the list: its name holds a line break. ",
    "Tego pliku nie zapisano na liście: jego nazwa zawiera znak końca wiersza. "};

// Action captions (and hints). "&&" is one ampersand on screen.
inline constexpr LangText actConvert{"Convert checked files", "Konwertuj zaznaczone pliki"};
inline constexpr LangText actMinimizeToTray{"Minimize to system tray", "Minimalizuj do zasobnika"};
inline constexpr LangText actExit{"Exit", "Zamknij"};
inline constexpr LangText actLoadProfile{"Load encoder settings...", "Wczytaj ustawienia kodera..."};
inline constexpr LangText actSaveProfile{"Save encoder settings...", "Zapisz ustawienia kodera..."};
inline constexpr LangText actAddFiles{"Add files to list...", "Dodaj pliki do listy..."};
inline constexpr LangText actAddFolder{"Add folder...", "Dodaj folder..."};
inline constexpr LangText actRemoveChecked{"Remove checked files from list", "Usuń z listy zaznaczone pliki"};
inline constexpr LangText actLoadFileList{"Load file list...", "Wczytaj listę plików..."};
inline constexpr LangText actSaveFileList{"Save file list...", "Zapisz listę plików..."};
inline constexpr LangText actCheckAll{"Check all", "Zaznacz wszystko"};
inline constexpr LangText actInvertSelection{"Invert selection", "Odwróć zaznaczenie"};
inline constexpr LangText actGoToHomePage{"Home page", "Strona programu"};
inline constexpr LangText actAbout{"About...", "O programie..."};
inline constexpr LangText actShowOptions{"Options...", "Opcje..."};
inline constexpr LangText actBrowseOutDir{"Browse...", "Przeglądaj..."};
inline constexpr LangText actExploreOutDir{"Explore...", "Eksploruj..."};
inline constexpr SystemLangText actSaveBAT{{"Save BAT file...", "Zapisz plik BAT..."},
                                           {"Save script file...", "Zapisz plik skryptu..."}};
inline constexpr LangText actSetDefault{"Default encoder settings", "Domyślne ustawienia kodera"};
// One caption covers both directions, so it needs no update when the window opens or closes; the
// other "Show / hide" texts work the same way.
inline constexpr LangText actShowHideFormErrors{"Show / hide error log", "Pokaż / ukryj komunikaty błędów"};
inline constexpr LangText actShowHideFileInfo{"Show / hide video file properties",
                                              "Pokaż / ukryj właściwości pliku video"};
// Only the Polish text names the panel's contents, and so only it needs the doubled ampersand:
// "audio && video" appears as "audio & video".
inline constexpr LangText actShowHideBottomPanel{"Show / hide bottom panel",
                                                 "Pokaż / ukryj panel z ustawieniami audio && video"};
inline constexpr LangText actShowProgressWindow{"Show progress window", "Pokaż okno konwersji"};
// Ends in an ellipsis, while CmdLineCaption in LangConversion.h has the same English words without
// one.
inline constexpr LangText actShowCmdLine{"FFmpeg command-line parameters...",
                                         "Parametry przekazywane do kodera FFmpeg..."};
inline constexpr LangText actLoadSelectedProfile{"<- Load", "<- Wczytaj"};

// State-dependent captions, set by the enabling rules.
inline constexpr LangText actExploreDirectoryPrefix{"Open directory ", "Otwórz katalog "};
// This and trayShow are alternatives for opposite states of the main window: one offers to hide
// it, the other to bring it back.
inline constexpr LangText trayMinimize{"Minimize to tray", "Minimalizuj do zasobnika"};
inline constexpr LangText trayShow{"Show main window", "Pokaż okno główne"};

// The nine device pages: the same captions in both languages.
inline constexpr const char* actSpec_Classic = "iPod Classic";
// Plain strings rather than LangText, so they are used without picking a language.
inline constexpr const char* actSpec_Touch = "iPod Touch";
inline constexpr const char* actSpec_Nano_3 = "iPod Nano (3-rd generation)";
inline constexpr const char* actSpec_Nano_2 = "iPod Nano (2-nd generation)";
// The first generation carries no number in its caption; the second and third do. The first
// Shuffle follows the same pattern.
inline constexpr const char* actSpec_Nano_1 = "iPod Nano";
inline constexpr const char* actSpec_Shuffle_2 = "iPod Shuffle (2-nd generation)";
inline constexpr const char* actSpec_Shuffle_1 = "iPod Shuffle";
inline constexpr const char* actSpec_iPhone = "iPhone";
inline constexpr const char* actSpec_AppleTV = "Apple TV";

// File list column headings, columns 0 to 4.
inline constexpr LangText lvColumns[5] = {{"No", "Nr"},
                                          {"Video File", "Plik Video"},
                                          {"Directory", "Katalog"},
                                          {"Size", "Rozmiar"},
                                          {"Status", "Status"}};

// Middle strip (the items of its two lists are with the settings' own texts).
inline constexpr LangText lblIfOutputExists{"If output file exists :", "Jeśli plik już istnieje :"};
inline constexpr LangText lblAfterConversion{"After conversion :", "Po konwersji :"};
inline constexpr LangText gbOutputDir{"Output directory", "Katalog docelowy"};
// States the whole rule, as the choice makes the output directory follow the input file's
// directory.
inline constexpr LangText rbOutDirIsInDir{"Output directory = Input directory",
                                          "Katalog docelowy = katalog źródłowy"};
inline constexpr LangText lblProfile{"Profile :", "Profil :"};
// The position is the meaning: 0 stands for the last session's settings and 1 for the encoder
// defaults. Reordering the rows would swap the two choices for code that goes by index.
inline constexpr LangText cbProfile[2] = {
    {"The last session settings", "Ustawienia z ostatniej sesji programu"},
    {"Encoder default settings", "Domyślne ustawienia kodera"}};

// Settings panel.
inline constexpr LangText lblOutputFormat{"Output file format / Video settings",
                                          "Format wyjściowy / Ustawienia video"};
inline constexpr LangText gbOutputFormat{"Output format", "Format wyjściowy"};
inline constexpr LangText gbAviVideoOptions{"Video options", "Ustawienia video"};
inline constexpr LangText lblAudioSettings{"Audio settings", "Ustawienia audio"};
inline constexpr LangText gbAudioOptions{"Audio settings", "Ustawienia audio"};
inline constexpr LangText lblAudioSampling{"Sampling freq. :", "Częst. próbk. :"};
inline constexpr LangText lblAudioVolumeInfo{"Volume :", "Głośność :"};
inline constexpr LangText chAudioDontCopy{"Do not copy audio stream", "Nie kopiuj strumienia audio"};
inline constexpr LangText lblAdvancedSettings{"Advanced settings", "Ustawienia zaawansowane"};
inline constexpr LangText gbResolution{"Resolution", "Rozdzielczość"};
inline constexpr LangText edResWidth{"Width :", "Szerokość :"};
inline constexpr LangText edResHeight{"Height :", "Wysokość :"};
inline constexpr LangText gbCropping{"Cropping", "Obcinanie obrazu"};
inline constexpr LangText edCropTop{"Top :", "Od góry :"};
inline constexpr LangText edCropBottom{"Bottom :", "Od dołu :"};
inline constexpr LangText edCropLeft{"Left :", "Z lewej :"};
inline constexpr LangText edCropRight{"Right :", "Z prawej :"};
inline constexpr LangText chSizeLimit{"Output file size limit :", "Limit wielkości pliku :"};
inline constexpr LangText gbTimeLimits{"Time limits", "Limity czasowe"};
inline constexpr LangText chTimeLimitDuration{"Duration :", "Czas trwania :"};
inline constexpr LangText chTimeLimitStart{"Start time offset :", "Pozycja startowa :"};
inline constexpr LangText edTimeLimitH{"Hours :", "Godziny :"};
inline constexpr LangText edTimeLimitM{"Min. :", "Min. :"};
inline constexpr LangText edTimeLimitS{"Sec. :", "Sek. :"};
inline constexpr LangText gbParams{"Additional FFmpeg command-line parameters :",
                                   "Dodatkowe parametry wiersza poleceń FFmpeg :"};

// Texts that are the same in both languages.
inline constexpr const char* lblBitrate = "Bitrate :";
// Units are separate from the numbers they follow and carry no space of their own.
inline constexpr const char* lblKbits = "kbit/s";
inline constexpr const char* lblFps = "FPS :";
inline constexpr const char* lblHz = "Hz";
inline constexpr const char* lblResX = "X";
inline constexpr const char* btnInfo = "INFO";

// File dialog filters: description, a bar, the patterns (entries joined by bars).
inline constexpr LangText dlgProfileFilter{"Ini files (*.INI)|*.ini", "Pliki ini (*.INI)|*.ini"};
// ToDialogFilter turns the English text into "File list (*.lst)": the parentheses name the same
// pattern apart from case, so they are replaced instead of shown twice.
inline constexpr LangText dlgFileListFilter{"File list (*.LST)|*.lst", "Lista plików (*.LST)|*.lst"};
// BatFilter in LangConversion.h holds the same pair of texts, so the two need changing together.
inline constexpr LangText dlgSaveBATFilter{"Batch files (*.BAT)|*.bat", "Pliki wsadowe (*.BAT)|*.bat"};
// The video open dialog's entries: every admitted extension first, then by kind.
std::string VideoOpenFilter(Language lang);

// The status bar's note on files the list refused: how many and of which kinds.
std::string SkippedFilesText(const std::vector<std::string>& names, Language lang);

// "desc|patterns|desc|patterns" as a file dialog takes it: "desc (p1 p2);;desc (p3)".
std::string ToDialogFilter(std::string_view barFilter);

} // namespace cw::lang_main
