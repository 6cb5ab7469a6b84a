// What the program's own files must hold, for the tests that read them back
// from disk: the keys of a section in file order, and the keys each file has.
#pragma once

#include <QString>
#include <QStringList>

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
            "FilesAtOnce"};
}

} // namespace cw::test
