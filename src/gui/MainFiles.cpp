// The list-file, dropped-file, file-info, About and options handlers of the main window.
#include "Main.h"

namespace cw {

// List files, drops, file info, About and options: filled by their owner.
void TFormMain::actLoadFileListExecute() {}
void TFormMain::actSaveFileListExecute() {}
void TFormMain::actShowHideFileInfoExecute() {}
void TFormMain::lvSelectItem() {}
void TFormMain::actAboutExecute() {}
void TFormMain::actShowOptionsExecute() {}
void TFormMain::HandleDroppedFiles(const QStringList&) {}

} // namespace cw
