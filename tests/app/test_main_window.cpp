#include "support/SystemFixture.h"

using MainWindowTest = SystemFixture;

TEST_F(MainWindowTest, FormHasTitleAndSize)
{
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("澄川铃声系统"));
    EXPECT_EQ(m_window->size(), QSize(838, 555));
}
