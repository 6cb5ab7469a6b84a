// Conversions at the boundary between the core's UTF-8 std::string and Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "text/LangMain.h"

namespace cw {

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
inline QString Q(const char* s) {
    return QString::fromUtf8(s);
}
inline std::string S(const QString& s) {
    return s.toStdString();
}

// A "Description|pattern;pattern|..." filter as the file dialogs take it.
inline QString DialogFilter(std::string_view barFilter) {
    return Q(lang_main::ToDialogFilter(barFilter));
}

} // namespace cw
