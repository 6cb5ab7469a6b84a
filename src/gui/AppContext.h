// The process-wide records of the program in one object: data only, created
// in main and handed by reference to every window; tests make their own. The
// windows themselves belong to ProgramWindows.
#pragma once

#include "conversion/ConversionState.h"
#include "conversion/RunControl.h"
#include "settings/AppParams.h"
#include "text/Lang.h"

namespace cw {

struct AppContext {
    TAppParams AppParams;
    Language AppLang = Language::English;
    // Set while the program itself fills settings controls, so that their change handlers stay quiet.
    bool UpdatingControls = false;
    int ErrorCount = 0;
    // The locale's decimal separator, read once after the application object exists.
    char DecimalSep = '.';
    // The primary language of the locale the process started with is Polish.
    bool LocalePolish = false;

    // The conversion run's record.
    TConversionState Conversion;
    // The Abort and Pause buttons' say over the run.
    RunControl Control;
};

// Sets a flag for the lifetime of the guard and restores the value it had.
class FlagGuard {
public:
    FlagGuard(bool& flag, bool value = true) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagGuard() { flag_ = saved_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool saved_;
};

} // namespace cw
