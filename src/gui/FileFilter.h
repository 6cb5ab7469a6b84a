// Dialog filters are written as the program has always written them,
// "Description|pattern"; Qt wants "Description (pattern)".
#pragma once

#include <QString>

namespace cw {

inline QString QtFileFilter(const char* filter) {
    const QString text = QString::fromUtf8(filter);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return text;
    QString description = text.left(bar).trimmed();
    // The old descriptions name the pattern in capitals already: "(*.LOG)".
    const qsizetype paren = description.indexOf(QLatin1String(" ("));
    if (paren >= 0)
        description.truncate(paren);
    return description + QStringLiteral(" (") + text.mid(bar + 1) + QLatin1Char(')');
}

} // namespace cw
