// List files: any content gives absolute paths no longer than a path can be,
// and a list saved from the rows they make loads back as the same rows.
#include "FuzzInput.h"
#include "media/ListFiles.h"

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FileList list;
    for (const std::string& path : ListFilePaths(text)) {
        fuzz::Check(!path.empty() && path.front() == '/');
        fuzz::Check(path.size() <= kMaxListLineLength + 1);
        fuzz::Check(path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
        list.AddToList(path, Language::English);
    }
    // The rows saved and loaded back are the same rows.
    FileList back;
    for (const std::string& path : ListFilePaths(BuildListFileText(list.Rows())))
        back.AddToList(path, Language::English);
    fuzz::Check(back.Count() == list.Count());
    for (int i = 0; i < back.Count(); ++i) {
        fuzz::Check(back.Row(i).Rec.VideoFile == list.Row(i).Rec.VideoFile);
        fuzz::Check(back.Row(i).Rec.Directory == list.Row(i).Rec.Directory);
    }
    return 0;
}
