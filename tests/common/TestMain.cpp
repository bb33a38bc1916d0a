// Common entry of every test binary: an offscreen Qt application around GoogleTest. A
// binary that links the windows (Qt Widgets on its include path) gets a QApplication and
// the real boxes and dialogs, as the program installs them; one that links only the show
// core gets a QGuiApplication, and its boxes are answered by script or take their default
// answer (both logged to BRTV_BOX_LOG).
#if __has_include(<QApplication>)
#include <QApplication>
#include "platform/MsgBox.h"
#define BRTV_TEST_WIDGETS 1
#else
#include <QGuiApplication>
#endif
#include <cstdlib>
#include <string_view>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test discovery may run the binary without CTest's environment.
#ifdef BRTV_OFFSCREEN_CONFIG
    // A binary that needs an offscreen screen of a given size brings its own description.
    if (const char *qpa = std::getenv("QT_QPA_PLATFORM"); !qpa || std::string_view(qpa) == "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" BRTV_OFFSCREEN_CONFIG, 1);
#endif
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("BRTV_SOURCE_DIR", BRTV_SOURCE_DIR_DEFAULT, 0);
    setenv("BRTV_BIN_DIR", BRTV_BIN_DIR_DEFAULT, 0);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef BRTV_TEST_WIDGETS
    QApplication app(argc, argv);
    platform::InstallScreenDialogs();
#else
    QGuiApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
