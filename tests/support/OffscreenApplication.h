#pragma once
// Widget tests run on Qt's offscreen platform, so they need no display.
#include <QApplication>

namespace kelvara::test_support {

inline void ensureOffscreenApplication() {
    static int argc = 1;
    static char name[] = "kelvara_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qApp) new QApplication(argc, argv);
}

}  // namespace kelvara::test_support
