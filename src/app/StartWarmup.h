#pragma once
// Work of the start done beside the main thread. The first text a window lays out waits for
// fontconfig to read its configuration and for Qt to match each of its fonts and sort their
// fallbacks (the Japanese fonts among them), and its first image for Qt to list the image
// plugins: milliseconds, which a side thread spends while the main thread connects to the
// display and builds the widgets. Only caches the threads share are filled (fontconfig's
// configuration, Qt's font database with its fallback lists, the plugin list; Qt guards them
// for use from any thread); the fonts the main thread loads stay its own, so nothing shown
// changes.
#include <QFont>
#include <QList>
#include <functional>
#include <thread>

namespace qm {

class StartWarmup final {
public:
    // Starts reading fontconfig's configuration; made before the application object.
    StartWarmup();
    // Waits for what still runs.
    ~StartWarmup();
    StartWarmup(const StartWarmup&) = delete;
    StartWarmup& operator=(const StartWarmup&) = delete;

    // Once the application exists and the font substitutions are registered: on the side
    // thread, matches `fonts`, lists the image plugins, then matches the fonts `moreFonts`
    // gives (it runs there). Once only.
    void run(QList<QFont> fonts, std::function<QList<QFont>()> moreFonts);
    // Waits for it; before the application object goes.
    void finish();

private:
    std::thread config_;
    std::thread caches_;
};

} // namespace qm
