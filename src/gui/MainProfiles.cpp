// The profile and settings-file handlers of the main window.
#include "Main.h"

namespace cw {

// Profile and settings-file handlers: filled by the profiles unit's owner.
void TFormMain::actLoadProfileExecute() {}
void TFormMain::actSaveProfileExecute() {}
void TFormMain::actLoadSelectedProfileExecute() {}
void TFormMain::LoadLastProfileAtStart() {}
void TFormMain::LoadSettingsFromIniAtStart() {}
void TFormMain::BuildProfileListAtStart() {}
void TFormMain::SaveSettingsAtClose() {}

} // namespace cw
