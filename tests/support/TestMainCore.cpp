// Test main for the logic: a QCoreApplication, the offscreen platform when
// none is set, and a clean program state before every test.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestEnvironment::prepare();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment::installListeners();
    return RUN_ALL_TESTS();
}
