// The start of the X tests: a real Qt application on the X display, as the program makes it.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/qt_application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::qt::PreferX11();
    auto application = platform::qt::CreateApplication(argc, argv);
    return RUN_ALL_TESTS();
}
