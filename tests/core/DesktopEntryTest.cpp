// The installed desktop entry against the program: every file type the list
// admits is offered to file managers under the type the system's MIME
// database gives its extension, and every type named is one the database knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Version.h"
#include "media/FileList.h"
#include "support/TL_FileSystem.h"

namespace cw {
namespace {

const char* const kMimeDir = "/usr/share/mime";

std::string EntryValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

std::set<std::string> SplitList(const std::string& value) {
    std::set<std::string> items;
    std::istringstream in(value);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty())
            items.insert(item);
    return items;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

TEST(DesktopEntry, OffersEveryAdmittedTypeUnderItsSystemName) {
    if (!DirExists(kMimeDir))
        GTEST_SKIP() << "no shared MIME database (shared-mime-info)";
    const std::string entry =
        ReadWholeFile(std::string(CLIPWRIGHT_SOURCE_DIR) + "/dist/" + CLIPWRIGHT_APP_ID + ".desktop");
    const std::set<std::string> offered = SplitList(EntryValue(entry, "MimeType"));
    ASSERT_FALSE(offered.empty());

    // globs2 lines read "weight:type:*.ext".
    std::multimap<std::string, std::string> typesOfExt;
    std::ifstream globs(std::string(kMimeDir) + "/globs2");
    for (std::string line; std::getline(globs, line);) {
        const size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos || line.compare(b + 1, 2, "*.") != 0)
            continue;
        typesOfExt.emplace(Lower(line.substr(b + 3)), line.substr(a + 1, b - a - 1));
    }
    ASSERT_FALSE(typesOfExt.empty());
    int known = 0;
    for (const std::string& ext : SupportedExts()) {
        const auto [first, last] = typesOfExt.equal_range(Lower(ext));
        if (first == last)
            continue; // the database has no type for it (XVID, DAT): nothing to offer
        ++known;
        const bool any = std::any_of(first, last, [&](const auto& t) { return offered.count(t.second) > 0; });
        EXPECT_TRUE(any) << ext << " is admitted but its type " << first->second << " is not offered";
    }
    EXPECT_GT(known, 30);

    std::set<std::string> names;
    for (const char* file : {"/types", "/aliases"}) {
        std::ifstream in(std::string(kMimeDir) + file);
        for (std::string word; in >> word;)
            names.insert(word);
    }
    for (const std::string& type : offered)
        EXPECT_TRUE(names.count(type)) << type << " is no type or alias the MIME database knows";
}

} // namespace
} // namespace cw
