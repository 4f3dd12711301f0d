#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/qt_application.h"

// One application object for all tests; QT_QPA_PLATFORM chooses where the windows go. The list
// of tests, which ctest asks for before it runs them, needs none: it comes on any machine,
// with or without a display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    auto application = platform::qt::CreateApplication(argc, argv);
    return RUN_ALL_TESTS();
}
