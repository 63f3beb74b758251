#include "support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv)
{
    // First of all, while no thread can read the environment.
    PrepareTestEnvironment();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    ListenToTests();
    return RUN_ALL_TESTS();
}
