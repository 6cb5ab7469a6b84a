// What the program's own files must hold, for the tests that read them back
// from disk: the keys of a section in file order, and the keys each file has.
#pragma once

#include <QString>
#include <QStringList>

#include "support/IniFile.h"

namespace cw::test {

// The keys of one section of an INI text, in file order.
inline QStringList KeysOf(const QString& text, const QString& section) {
    QStringList keys;
    bool inside = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inside = line.trimmed() == QLatin1Char('[') + section + QLatin1Char(']');
        else if (inside && line.contains(QLatin1Char('=')))
            keys.append(line.section(QLatin1Char('='), 0, 0));
    }
    return keys;
}

// The settings file's MAIN section, in the order it is written.
inline QStringList SettingsFileMainKeys() {
    return {"Language",
            "ffmpeg",
            "Maximized",
            "Left",
            "Top",
            "Width",
            "Height",
            "OutputFormat",
            "BottomPanelVisible",
            "cbOutputExists",
            "cbAfterConversion",
            "OutIn",
            "OutDir",
            "lvColumn1",
            "lvColumn2",
            "lvColumn3",
            "lvColumn4",
            "lvColumn5",
            "GridLines",
            "LastDir",
            "EncoderDialect",
            "FilesAtOnce",
            "KeepFolderStructure",
            "SkipConverted"};
}

// The window's record in the settings file's MAIN section in one line, read
// as the program reads it: language, output format, the "If output file
// exists" choice, place, size and state.
inline QString WindowRecordOf(const cw::IniFile& ini) {
    return QStringLiteral("%1 format %2 exists %3 at %4,%5 %6x%7 %8")
        .arg(QString::fromStdString(ini.ReadString("MAIN", "Language", "")))
        .arg(ini.ReadInteger("MAIN", "OutputFormat", -1))
        .arg(ini.ReadInteger("MAIN", "cbOutputExists", -1))
        .arg(ini.ReadInteger("MAIN", "Left", -1))
        .arg(ini.ReadInteger("MAIN", "Top", -1))
        .arg(ini.ReadInteger("MAIN", "Width", -1))
        .arg(ini.ReadInteger("MAIN", "Height", -1))
        .arg(ini.ReadBool("MAIN", "Maximized", true) ? QStringLiteral("maximized")
                                                     : QStringLiteral("normal"));
}

} // namespace cw::test
