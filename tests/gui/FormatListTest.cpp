// The output-format list on the offscreen platform: what the encoder named in
// the settings file cannot make is greyed with a warning sign and says why;
// the stand-ins say which; the marks follow the settings and the language.
// The encoder is the fake one, scripted to print short lists in FFmpeg 7.1's
// layout (no ipod or aiff muxer, no mpeg4 encoder, no setsar or volume filter).
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QSlider>
#include <QtTest>

#include <fstream>

#include "SettingsPanel.h"
#include "conversion/FormatSupport.h"
#include "conversion/RunRequest.h"
#include "settings/AppParams.h"
#include "support/ProgramFixture.h"

using namespace cw;
using namespace cw::test;

namespace {

// One item per line, as the fake encoder reads FAKE_ENCODER_SCRIPT; "-muxers"
// is also part of "-demuxers", hence the second condition.
constexpr const char* kShortLists =
    "--if-arg\n-version\n--out\nffmpeg version n7.1 Copyright (c) 2000-2024 the FFmpeg developers\\n\n"
    "--if-arg\n-muxers\n--unless-arg\n-demuxers\n--out\n"
    "Formats:\\n D.. = Demuxing supported\\n .E. = Muxing supported\\n ..d = Is a device\\n ---\\n"
    "  E  adts             \\n  E  mov              \\n  E  mp3              \\n  E  mp4              \\n"
    "  E  wav              \\n\n"
    "--if-arg\n-demuxers\n--out\n"
    "Formats:\\n D.. = Demuxing supported\\n .E. = Muxing supported\\n ..d = Is a device\\n ---\\n"
    " D   mov,mp4,m4a,3gp,3g2,mj2\\n D   wav              \\n\n"
    "--if-arg\n-encoders\n--out\n"
    "Encoders:\\n V..... = Video\\n A..... = Audio\\n S..... = Subtitle\\n .F.... = Frame-level "
    "multithreading\\n"
    " ..S... = Slice-level multithreading\\n ...X.. = Codec is experimental\\n ....B. = Supports "
    "draw_horiz_band\\n"
    " .....D = Supports direct rendering method 1\\n ------\\n"
    " V....D libx264               (codec h264)\\n A....D aac                  \\n"
    " A....D libmp3lame            (codec mp3)\\n A....D pcm_s16le            \\n\n"
    "--if-arg\n-filters\n--out\n"
    "Filters:\\n  T.. = Timeline support\\n  .S. = Slice threading\\n  ..C = Command support\\n"
    "  A = Audio input/output\\n  V = Video input/output\\n  N = Dynamic number and/or type of "
    "input/output\\n"
    "  | = Source or sink filter\\n"
    " ..C crop              V->V       (null)\\n ..C scale             V->V       (null)\\n"
    " ... format            V->V       (null)\\n ... anull             A->A       (null)\\n"
    " ... null              V->V       (null)\\n";

struct FormatListFixture : ProgramFixture {
    explicit FormatListFixture(const QString& encoder, const char* dialect = "auto") {
        InitPaths();
        std::ofstream(ctx.AppParams.IniFile) << "[MAIN]\nffmpeg=" << encoder.toStdString() << "\n"
                                             << kDialectSettingKey << "=" << dialect << "\n";
        Build();
    }
    // What the core decides for the panel's settings, as the window asks it.
    std::vector<FormatDecision> Decisions() {
        FormatContext context;
        context.Dialect = EncoderDialectOf(ctx.AppParams);
        return DecideFormats(main->ReadSettings(), EncoderCapabilitiesOf(ctx.AppParams), context);
    }
    // Every item greyed, marked and explained exactly as the decisions say;
    // an item without a decision is not marked.
    void CheckAgainstDecisions() {
        const std::vector<FormatDecision> decisions = Decisions();
        for (int i = 0; i < Formats()->count(); ++i) {
            const FormatDecision* d =
                static_cast<size_t>(i) < decisions.size() ? &decisions[static_cast<size_t>(i)] : nullptr;
            const bool refused = d != nullptr && !d->Possible;
            QVERIFY2(Greyed(i) == refused, qPrintable(Formats()->itemText(i)));
            QVERIFY2(Marked(i) == refused, qPrintable(Formats()->itemText(i)));
            if (refused) {
                QString why = QString::fromStdString(FormatRefusalText(*d, Language::English));
                why[0] = why[0].toUpper();
                QCOMPARE(Tip(i), why + QLatin1Char('.'));
            }
        }
    }
    QComboBox* Formats() { return Find<QComboBox>(*main, "cbOutFormat"); }
    QString Tip(int item) { return Formats()->itemData(item, Qt::ToolTipRole).toString(); }
    bool Greyed(int item) { return Formats()->itemData(item, Qt::ForegroundRole).isValid(); }
    // The warning sign; beside it the others carry an empty picture of its size.
    bool Marked(int item) {
        const QImage picture = Formats()->itemIcon(item).pixmap(Formats()->iconSize()).toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).alpha() > 0)
                    return true;
        return false;
    }
};

} // namespace

class FormatListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("FAKE_ENCODER_SCRIPT", kShortLists); }
    void cleanupTestCase() { qunsetenv("FAKE_ENCODER_SCRIPT"); }

    void WhatTheEncoderCannotMakeIsMarkedAndSaysWhy() {
        FormatListFixture f(QStringLiteral(FAKE_ENCODER_PATH));
        QComboBox* formats = f.Formats();
        QCOMPARE(formats->count(), 11);
        for (int i = 0; i < 11; ++i)
            QCOMPARE(formats->itemText(i),
                     QString::fromStdString(OutputFormatItems()[static_cast<size_t>(i)]));
        f.CheckAgainstDecisions();
        for (int i = 0; i < 8; ++i) {
            // The names stay as they are, and every item can still be chosen.
            QCOMPARE(formats->itemText(i),
                     QString::fromStdString(OutputFormatItems()[static_cast<size_t>(i)]));
            const bool refused = i == kFormatMp4Mpeg4 || i == kFormatMovMpeg4 || i == kFormatAiff;
            QCOMPARE(f.Greyed(i), refused);
            QCOMPARE(f.Marked(i), refused);
        }
        QCOMPARE(f.Tip(kFormatMp4Mpeg4), QStringLiteral("This FFmpeg has no MPEG-4 encoder."));
        QCOMPARE(f.Tip(kFormatMovMpeg4), QStringLiteral("This FFmpeg has no MPEG-4 encoder."));
        QCOMPARE(f.Tip(kFormatAiff), QStringLiteral("This FFmpeg cannot write AIFF files."));
        for (int i : {kFormatMp3, kFormatAac, kFormatWav})
            QCOMPARE(f.Tip(i), QString());
        // Made through stand-ins, which the tooltip names.
        const QStringList notes = f.Tip(kFormatM4vH264).split(QLatin1Char('\n'));
        QCOMPARE(notes.size(), 2);
        QVERIFY(notes[0].contains(QStringLiteral("mp4 muxer with the M4V brand")));
        QVERIFY(notes[1].contains(QStringLiteral("setsar")));

        // The closed box tells about its own item.
        formats->setCurrentIndex(kFormatAiff);
        QCOMPARE(formats->toolTip(), QStringLiteral("This FFmpeg cannot write AIFF files."));
        QCOMPARE(formats->currentIndex(), kFormatAiff);
        QCOMPARE(f.main->ReadSettings().OutputFormat, kFormatAiff);
        formats->setCurrentIndex(kFormatWav);
        QCOMPARE(formats->toolTip(), QString());

        f.ctx.AppLang = Language::Polish;
        f.main->SetLangAll();
        QCOMPARE(f.Tip(kFormatMp4Mpeg4), QStringLiteral("Ten FFmpeg nie ma kodera MPEG-4."));
        QCOMPARE(f.Tip(kFormatAiff), QString::fromUtf8("Ten FFmpeg nie potrafi zapisywać plików AIFF."));
    }

    // A setting that needs a missing filter marks every format it reaches, and
    // undoing it takes the marks away again.
    void TheMarksFollowTheSettings() {
        FormatListFixture f(QStringLiteral(FAKE_ENCODER_PATH));
        QSlider* volume = Find<QSlider>(*f.main, "tbAudioVolume");
        volume->setValue(50);
        f.CheckAgainstDecisions();
        for (int i = 0; i < 8; ++i) {
            QVERIFY(f.Greyed(i));
            QVERIFY(f.Tip(i).startsWith(QStringLiteral("This FFmpeg ")));
        }
        QCOMPARE(f.Tip(kFormatWav),
                 QStringLiteral("This FFmpeg has no volume filter, needed for the volume."));
        // The first missing part is the one named.
        QCOMPARE(f.Tip(kFormatAiff), QStringLiteral("This FFmpeg cannot write AIFF files."));
        volume->setValue(100);
        QVERIFY(!f.Greyed(kFormatWav));
        QVERIFY(!f.Greyed(kFormatMp4H264));
        QVERIFY(f.Greyed(kFormatMovMpeg4));
    }

    // The legacy dialect cannot make the formats appended after the first
    // eight; the list shows the core's decisions there too.
    void TheLegacyDialectListsWhatTheDecisionsSay() {
        FormatListFixture f(QStringLiteral(FAKE_ENCODER_PATH), "legacy");
        QCOMPARE(EncoderDialectOf(f.ctx.AppParams), EncoderDialect::Legacy);
        QCOMPARE(f.Formats()->count(), 11);
        f.CheckAgainstDecisions();
        // The eight of before stay as they were: the legacy dialect asks nothing of the encoder.
        for (int i = 0; i < 8; ++i)
            QVERIFY(!f.Greyed(i));
        if (f.Decisions().size() < 11)
            QSKIP("the format decisions cover the first eight formats only");
        for (int i : {kFormatMp4Hevc, kFormatM4aAac, kFormatM4aAlac}) {
            QVERIFY(f.Greyed(i));
            QVERIFY(!f.Tip(i).isEmpty());
        }
    }

    // An encoder that cannot be asked (a file that does not run) has
    // everything: no marks at all.
    void AnEncoderThatCannotBeAskedMarksNothing() {
        FixtureDir elsewhere;
        const std::string notAProgram = elsewhere.Write("ffmpeg", "not a program\n");
        FormatListFixture f(QString::fromStdString(notAProgram));
        QCOMPARE(QString::fromStdString(GetEncoderPath(f.ctx.AppParams)),
                 QString::fromStdString(notAProgram));
        for (int i = 0; i < f.Formats()->count(); ++i) {
            QVERIFY(!f.Greyed(i));
            QVERIFY(f.Formats()->itemIcon(i).isNull());
            QCOMPARE(f.Tip(i), QString());
        }
    }
};

QTEST_MAIN(FormatListTest)
#include "FormatListTest.moc"
