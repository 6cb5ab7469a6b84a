/*
 * Files become rows, the rows replace those in the caller's choices, and the request built from
 * them runs on a BatchConverter that lives for that one call.
 */
#include "conversion/ConvertFiles.h"

#include <utility>

namespace cw {

std::vector<FileRow> RowsOfFiles(const std::vector<FolderFile>& files, Language lang,
                                 std::vector<std::string>* refused) {
    FileList list;
    // The add comes first in the condition, so it runs for every file even when `refused` is null.
    for (const FolderFile& file : files)
        if (!list.AddTreeFile(file.Path, file.TreeDir, lang) && refused)
            refused->push_back(file.Path);
    return list.Rows();
}

RunResult ConvertRequest(const RunRequest& rq, RunListener& listener, MessageSink& sink,
                         RunControl& control) {
    // The driver keeps references to both locals, so they are declared before it and outlive it.
    TConversionState state;
    int errorCount = 0;
    BatchConverter driver(state, errorCount, listener, sink, control);
    // The window's pauses let it repaint between files; nothing else needs them.
    driver.SetPauseMs(0);
    return driver.Run(rq);
}

RunResult ConvertFiles(const std::vector<FolderFile>& files, RunChoices choices, const TAppParams& params,
                       RunListener& listener, MessageSink& sink, RunControl& control) {
    // No refused list is passed, so a path not admitted is dropped without notice.
    choices.Rows = RowsOfFiles(files, choices.Lang);
    choices.FixedNames.clear();
    return ConvertRequest(BuildRunRequest(std::move(choices), params), listener, sink, control);
}

} // namespace cw
