#include "StartWarmup.h"

#include <QFontMetrics>
#include <QImage>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

namespace qm {

namespace {

// The kinds of text the window lays out first: digits and Latin file names, half-width katakana
// captions, kana and kanji titles, full-width signs. Each script has fallbacks of its own.
constexpr char16_t Sample[] = u"GRAPH0001.LZH 12/31 ｲﾝｽﾍﾟｸﾀ ﾃﾞｰﾀﾘｽﾄ データ名 ひらがな 漢字表示 ：（）";

} // namespace

StartWarmup::StartWarmup() : config_([] { FcInit(); }) {}

StartWarmup::~StartWarmup()
{
    finish();
    if (config_.joinable())
        config_.join();
}

void StartWarmup::run(QList<QFont> fonts, std::function<QList<QFont>()> moreFonts)
{
    if (caches_.joinable())
        return;
    // Qt's own first call of FcInit must find the configuration loaded, not load another.
    if (config_.joinable())
        config_.join();
    caches_ = std::thread([fonts = std::move(fonts), moreFonts = std::move(moreFonts)] {
        // An image as the device: its resolution is fixed, so no screen is asked from here.
        const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        const QString sample = QString::fromUtf16(Sample);
        const auto match = [&](const QList<QFont>& list) {
            for (const QFont& font : list)
                QFontMetrics(font, &device).horizontalAdvance(sample);
        };
        match(fonts);
        // The menu bar's first icon reads an image, which lists the image plugins first.
        QImageReader::supportedImageFormats();
        if (moreFonts)
            match(moreFonts());
    });
}

void StartWarmup::finish()
{
    if (caches_.joinable())
        caches_.join();
}

} // namespace qm
