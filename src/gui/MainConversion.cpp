// The conversion handlers of the main window.
#include "Main.h"

namespace cw {

// Conversion handlers: filled by the conversion unit's owner.
void TFormMain::actConvertExecute() {}
void TFormMain::actEscExecute() {}
void TFormMain::actSaveBATExecute() {}
void TFormMain::actShowCmdLineExecute() {}
void TFormMain::actShowProgressWindowExecute() {}
void TFormMain::actShowHideFormErrorsExecute() {}
bool TFormMain::IsConverting() const {
    return false;
}

} // namespace cw
