#pragma once

// The one application object of a Qt test program, for every test file in
// it. A second one, made while the first lives, takes over Qt's program-wide
// state and strands what the first had made.

#include <QApplication>

namespace kvtest {

inline QApplication& QtTestApp()
{
    static int argc = 1;
    static char name[] = "kv_qt_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt cannot take its application apart at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace kvtest
