// The settings panel below the middle strip: three titled columns whose
// controls show and edit one EncoderSettings record.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "conversion/FormatSupport.h"
#include "settings/EnablingRules.h"
#include "settings/EncoderSettings.h"
#include "text/Lang.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QLineEdit;

class MainWindowTest;
class PersistenceTest;
class HostileInputTest;

namespace cw {

struct AppContext;

class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    SettingsPanel(AppContext& ctx, QWidget* parent = nullptr);

    // Builds every choice list and selects its initial item (once, at start-up).
    void PrepareControls(const std::vector<std::string>& resolutionItems);
    EncoderSettings ReadSettings() const;
    // Sets UpdatingControls while filling and restores the value it had.
    void FillSettings(const EncoderSettings& settings);
    void SetLang(Language lang);
    void ApplyEnabling(const EnablingState& state);
    // The inputs of the enabling rules that live in this panel.
    void ReadEnablingInputs(EnablingInputs& in) const;

    bool VolumeEnabled() const;
    std::vector<std::string> ResolutionItems() const;
    // The three columns, disabled together by DisableAll and enabled again by EnableAll.
    void SetColumnsEnabled(bool enabled);
    // What the encoder can make, one decision per format in list order: a
    // format it cannot make is greyed with a warning sign and says why in its
    // tooltip (it stays selectable: the run refuses it); one made through
    // stand-ins says which. Kept across language switches.
    void SetFormatSupport(const std::vector<FormatDecision>& decisions);

signals:
    // A setting that the enabling rules read was changed by the user.
    void ruleInputChanged();
    // A setting that decides which parts a format needs (cropping, volume,
    // the sound, the additional parameters) was changed, by the user or by
    // filling the panel.
    void formatNeedsChanged();
    void infoClicked();

private:
    // The GUI tests read and drive the controls themselves, as a user would.
    friend class ::MainWindowTest;
    friend class ::PersistenceTest;
    friend class ::HostileInputTest;

    // One function per column and per group, called in the order the widgets
    // are made: the tab order follows it.
    void Build();
    QFrame* BuildFormatColumn();
    QGroupBox* BuildOutputFormatGroup();
    QGroupBox* BuildVideoGroup();
    QFrame* BuildAudioColumn();
    QGroupBox* BuildAudioGroup();
    QFrame* BuildAdvancedColumn();
    QWidget* BuildAdvancedContent();
    QGroupBox* BuildResolutionGroup(QWidget* parent);
    QGroupBox* BuildSizeLimitGroup(QWidget* parent);
    QGroupBox* BuildCroppingGroup(QWidget* parent);
    QGroupBox* BuildTimeLimitsGroup(QWidget* parent);
    QGroupBox* BuildParamsGroup(QWidget* parent);
    void ConnectHandlers();
    // Every input control's name for screen readers, from the captions of the language in use.
    void SetAccessibleNames();
    void cbOutFormatChange();
    void cbResolutionChange();
    void chAudioDontCopyClick();
    void chSizeLimitClick();
    void chTimeLimitDurationClick();
    void tbAudioVolumeChange(int position);
    void RunRulesUnlessUpdating();
    void ShowFormatSupport();
    void ShowCurrentFormatTip();
    // The lists whose items depend on the language, their selections kept.
    void FillLanguageLists();

    AppContext& ctx_;
    Language lang_ = Language::English;
    std::vector<FormatDecision> formatSupport_;

    // The three columns, enabled together by SetColumnsEnabled.
    QFrame* pnLeft = nullptr;
    QFrame* pnAudio = nullptr;
    QFrame* pnRight = nullptr;
    QLabel* lblOutputFormat = nullptr;
    QLabel* lblAudioSettings = nullptr;
    QLabel* lblAdvancedSettings = nullptr;

    QGroupBox* gbOutputFormat = nullptr;
    QComboBox* cbOutFormat = nullptr;
    QGroupBox* gbAviVideoOptions = nullptr;
    QLabel* lblVideoBitrate = nullptr;
    QComboBox* cbAviVideoBitrate = nullptr;
    QLabel* lblVideoKbits = nullptr;
    QLabel* lblVideoFPS = nullptr;
    QComboBox* cbAviVideoFPS = nullptr;
    QLabel* lblVideoRateMode = nullptr;
    QComboBox* cbVideoRateMode = nullptr;
    QLabel* lblVideoQuality = nullptr;
    QSpinBox* edVideoQuality = nullptr;
    QLabel* lblVideoMaxBitrate = nullptr;
    QSpinBox* edVideoMaxBitrate = nullptr;
    QLabel* lblVideoMaxKbits = nullptr;
    QLabel* lblFpsMode = nullptr;
    QComboBox* cbFpsMode = nullptr;
    QLabel* lblVideoProfile = nullptr;
    QComboBox* cbVideoProfile = nullptr;
    QLabel* lblVideoLevel = nullptr;
    QComboBox* cbVideoLevel = nullptr;

    QGroupBox* gbAudioOptions = nullptr;
    QLabel* lblAudioBitrate = nullptr;
    QComboBox* cbAudioBitrate = nullptr;
    QLabel* lblAudioKbits = nullptr;
    QLabel* lblAudioSampling = nullptr;
    QComboBox* cbAudioSampling = nullptr;
    QLabel* lblAudioHz = nullptr;
    QLabel* lblAudioVolumeInfo = nullptr;
    QSlider* tbAudioVolume = nullptr;
    QLabel* lblAudioVolume = nullptr;
    QCheckBox* chAudioDontCopy = nullptr;
    QCheckBox* chSurroundTrack = nullptr;
    QCheckBox* chKeepSourceRate = nullptr;
    QCheckBox* chCopyStreams = nullptr;
    QLabel* lblCopyStreams = nullptr;

    QScrollArea* sboxAdvanced = nullptr;
    QGroupBox* gbResolution = nullptr;
    QComboBox* cbResolution = nullptr;
    QLabel* lblResWidth = nullptr;
    QSpinBox* edResWidth = nullptr;
    QLabel* lblResX = nullptr;
    QLabel* lblResHeight = nullptr;
    QSpinBox* edResHeight = nullptr;
    QCheckBox* chSizeUpTo = nullptr;
    QGroupBox* gbSizeLimit = nullptr;
    QCheckBox* chSizeLimit = nullptr;
    QLineEdit* edSizeLimit = nullptr;
    QComboBox* cbSizeLimitUnit = nullptr;
    QGroupBox* gbCropping = nullptr;
    QLabel* lblCropTop = nullptr;
    QSpinBox* edCropTop = nullptr;
    QLabel* lblCropBottom = nullptr;
    QSpinBox* edCropBottom = nullptr;
    QLabel* lblCropLeft = nullptr;
    QSpinBox* edCropLeft = nullptr;
    QLabel* lblCropRight = nullptr;
    QSpinBox* edCropRight = nullptr;
    QGroupBox* gbTimeLimits = nullptr;
    QCheckBox* chTimeLimitDuration = nullptr;
    QLabel* lblTimeLimitDH = nullptr;
    QSpinBox* edTimeLimitDH = nullptr;
    QLabel* lblTimeLimitDM = nullptr;
    QSpinBox* edTimeLimitDM = nullptr;
    QLabel* lblTimeLimitDS = nullptr;
    QSpinBox* edTimeLimitDS = nullptr;
    QCheckBox* chTimeLimitStart = nullptr;
    QLabel* lblTimeLimitSH = nullptr;
    QSpinBox* edTimeLimitSH = nullptr;
    QLabel* lblTimeLimitSM = nullptr;
    QSpinBox* edTimeLimitSM = nullptr;
    QLabel* lblTimeLimitSS = nullptr;
    QSpinBox* edTimeLimitSS = nullptr;
    QGroupBox* gbParams = nullptr;
    QPlainTextEdit* meParams = nullptr;
    QPushButton* SpeedButton2 = nullptr; // "INFO"
};

} // namespace cw
