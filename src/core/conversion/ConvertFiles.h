// Converting a given list of files with given settings, as clipwright-cli
// does: the rows as the file list admits them, the program's request, the
// batch driver without the window's pauses between files, and the record of
// the run. A front end that is no window (the terminal, a watched folder, a
// cluster task) converts through here.
#pragma once

#include <string>
#include <vector>

#include "conversion/BatchConverter.h"
#include "conversion/RunRequest.h"
#include "media/FolderScan.h"

namespace cw {

// The rows of `files`, ticked, each with its place in its folder's tree;
// the paths the list does not admit go to `refused`.
std::vector<FileRow> RowsOfFiles(const std::vector<FolderFile>& files, Language lang,
                                 std::vector<std::string>* refused = nullptr);

// One run of the request with its own conversion record and error count.
// Errors from the operating system propagate as std::system_error.
RunResult ConvertRequest(const RunRequest& request, RunListener& listener, MessageSink& sink,
                         RunControl& control);

// The files with the choices (their Rows replaced by the files' rows) and the
// program's settings in `params`.
RunResult ConvertFiles(const std::vector<FolderFile>& files, RunChoices choices, const TAppParams& params,
                       RunListener& listener, MessageSink& sink, RunControl& control);

} // namespace cw
