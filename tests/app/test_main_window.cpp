/*
 * Checks the main window as the fixture builds it, before any load: its title, size, captions and
 * lamp labels, its three timers all stopped, and each menu's items in order. The tray icon's
 * context menu has to be the same TrayMenu object that the menu test reads. ItemTexts turns a menu
 * into the list of its action texts, so that a whole menu compares in one expectation.
 */
#include "support/SystemFixture.h"

#include <QMenuBar>

using MainWindowTest = SystemFixture;

namespace {

QStringList ItemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

} // namespace

TEST_F(MainWindowTest, FormHasTitleSizeAndCaptions)
{
    // TitleLabel starts at 铃声系统; a load with no settings empties it, as the load tests show.
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("澄川铃声系统"));
    EXPECT_EQ(m_window->size(), QSize(838, 555));
    EXPECT_EQ(m_window->TitleLabel->text(), QStringLiteral("铃声系统"));
    EXPECT_EQ(m_window->TimetableListGrid->columnCount(), 2);
    EXPECT_EQ(m_window->PlayTimeCanvas->size(), QSize(56, 13));
    const std::pair<QAbstractButton *, const char *> captions[] = {
        {m_window->RadioOnButton, "开电台"},  {m_window->TuneButton, "调台"},
        {m_window->AmpOnButton, "开功放"},    {m_window->AmpOffButton, "关功放"},
        {m_window->AuditionButton, "试听"},   {m_window->EditTimetableButton, "编辑查看"},
        {m_window->MusicListButton, "音乐列表"}, {m_window->ReadAloudButton, "语音台"},
    };
    for (const auto &[button, caption] : captions)
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    EXPECT_EQ(m_window->AmpPowerLampLabel->text(), QStringLiteral("功放电源"));
    EXPECT_EQ(m_window->TimetableStateLampLabel->text(), QStringLiteral("作息表状态"));
    // Period 0 means the bell clock, daily-jobs and progress timers are all stopped until a load
    // sets them.
    for (platform::Timer *timer : {m_window->BellClockTimer, m_window->DailyJobsTimer,
                                   m_window->ProgressTimer})
        EXPECT_EQ(timer->period(), 0);
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder)
{
    QStringList titles;
    for (const QAction *action : m_window->MainMenu->actions())
        titles.append(action->text());
    // The menu bar titles keep their & mnemonic markers as part of their text.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("文件&F"), QStringLiteral("查看&V"),
                                   QStringLiteral("系统设置&E"), QStringLiteral("重加载系统"),
                                   QStringLiteral("帮助&H")}));
    EXPECT_EQ(ItemTexts(m_window->FileMenu),
              (QStringList{QStringLiteral("加载作息表"), QStringLiteral("备份作息表"), QStringLiteral("退出")}));
    EXPECT_EQ(ItemTexts(m_window->ViewMenu),
              (QStringList{QStringLiteral("日历"), QStringLiteral("放音乐"), QStringLiteral("放国歌"),
                           QStringLiteral("点歌"), QStringLiteral("铃声类型"), QStringLiteral("查看电源状态")}));
    EXPECT_EQ(ItemTexts(m_window->SystemMenu),
              (QStringList{QStringLiteral("停止运行作息表"), QStringLiteral("开启运行作息表"),
                           QStringLiteral("临时切换星期"), QStringLiteral("系统设置"),
                           QStringLiteral("时间与网络同步")}));
    // The weekday override menu lists the seven days from Monday to Sunday.
    EXPECT_EQ(ItemTexts(m_window->WeekdayOverrideMenu),
              (QStringList{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                           QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                           QStringLiteral("星期日")}));
    EXPECT_EQ(ItemTexts(m_window->ReloadMenu), QStringList{QStringLiteral("重置系统")});
    EXPECT_EQ(ItemTexts(m_window->HelpMenu),
              (QStringList{QStringLiteral("帮助(&H)"), QStringLiteral("电源连接示意图"), QStringLiteral("关于")}));
    EXPECT_EQ(ItemTexts(m_window->TrayMenu),
              (QStringList{QStringLiteral("帮助"), QStringLiteral("关于"), QStringLiteral("退出")}));
    // The comparison is by pointer: the icon must hold TrayMenu itself.
    EXPECT_EQ(m_window->TrayIcon->contextMenu(), m_window->TrayMenu);
}
