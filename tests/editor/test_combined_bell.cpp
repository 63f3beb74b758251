#include "EditorFixture.h"

namespace {

const QString kCombinedItem = QStringLiteral("铃1+铃2……");

class CombinedBellTest : public EditorFixture
{
protected:
    // Chooses "铃1+铃2……" in the bell cell of `row`.
    CombinedBellWindow *openChooser(int row)
    {
        chooseBell(row, kCombinedItem);
        return combinedBellWindow();
    }

    static void choose(QComboBox *box, const QString &name)
    {
        box->setCurrentIndex(box->findText(name));
    }
};

TEST_F(CombinedBellTest, ConfirmWritesTheTwoNamesJoinedByPlus)
{
    openEditor();
    CombinedBellWindow *chooser = openChooser(3);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("多项铃声选铃"));
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(chooser->isEnabled());
    EXPECT_FALSE(m_editor->isEnabled());
    EXPECT_EQ(appState().editorModified, 1); // the drop-down choice was an edit

    // Both boxes offer the bell names and nothing else, on "下课" and "放音乐".
    for (QComboBox *box : {chooser->FirstPartCombo, chooser->SecondPartCombo}) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        EXPECT_EQ(items, appState().bellNames);
    }
    EXPECT_EQ(chooser->FirstPartCombo->currentText(), QStringLiteral("下课"));
    EXPECT_EQ(chooser->SecondPartCombo->currentText(), QStringLiteral("放音乐"));

    chooser->CombinedConfirmButton->click();
    settle();
    EXPECT_EQ(combinedBellWindow(), nullptr);
    EXPECT_TRUE(m_editor->isEnabled());
    EXPECT_EQ(m_grid->cellText(3, kBellColumn), QStringLiteral("下课+放音乐"));

    // The row keeps its track until the cursor comes back to it.
    EXPECT_EQ(m_grid->cellText(3, kTrackColumn), QStringLiteral("/srv/铃声/课间.mp3"));
    clickCell(1, 0);
    clickCell(3, 0);
    EXPECT_EQ(m_grid->cellText(3, kTrackColumn), QStringLiteral("默认"));
}

TEST_F(CombinedBellTest, AnyTwoNamesMayBeJoined)
{
    openEditor();
    const QList<QStringList> pairs = {
        {QStringLiteral("天气预报"), QStringLiteral("放音乐")},
        {QStringLiteral("上课"), QStringLiteral("上课")},
        {QStringLiteral("语音朗读"), QStringLiteral("播电台")},
    };
    for (const QStringList &pair : pairs) {
        CombinedBellWindow *chooser = openChooser(2);
        ASSERT_NE(chooser, nullptr);
        choose(chooser->FirstPartCombo, pair[0]);
        choose(chooser->SecondPartCombo, pair[1]);
        chooser->CombinedConfirmButton->click();
        settle();
        EXPECT_EQ(m_grid->cellText(2, kBellColumn), pair.join(u'+'));
    }
}

TEST_F(CombinedBellTest, ClosingAnyOtherWayPutsBackTheFormerBell)
{
    openEditor();
    CombinedBellWindow *chooser = openChooser(3);
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(m_grid->cellText(3, kBellColumn), kCombinedItem);
    choose(chooser->FirstPartCombo, QStringLiteral("上课"));
    chooser->close();
    settle();

    EXPECT_EQ(combinedBellWindow(), nullptr);
    EXPECT_TRUE(m_editor->isEnabled());
    EXPECT_EQ(m_grid->cellText(3, kBellColumn), QStringLiteral("下课"));

    // On a row just added, the former bell is the new row's empty one.
    m_editor->AddRowButton->click();
    chooser = openChooser(6);
    ASSERT_NE(chooser, nullptr);
    chooser->close();
    settle();
    EXPECT_EQ(m_grid->cellText(6, kBellColumn), QString());
    EXPECT_EQ(m_grid->cellText(3, kBellColumn), QStringLiteral("下课"));
}

class CombinedBellWithoutXiakeTest : public CombinedBellTest
{
protected:
    QStringList bellSounds() const override { return {QStringLiteral("上课")}; }
};

// Without a bell "下课" the first box starts with no choice: "确定" then
// asks for one instead of writing a bell that has nothing to ring first.
TEST_F(CombinedBellWithoutXiakeTest, FirstPartStartsEmptyAndMustBeChosen)
{
    openEditor();
    CombinedBellWindow *chooser = openChooser(2);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->FirstPartCombo->currentIndex(), -1);
    EXPECT_EQ(chooser->SecondPartCombo->currentText(), QStringLiteral("放音乐"));

    chooser->CombinedConfirmButton->click();
    settle();
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(combinedBellWindow(), chooser);
    EXPECT_FALSE(m_editor->isEnabled());
    EXPECT_EQ(m_grid->cellText(2, kBellColumn), kCombinedItem);

    choose(chooser->FirstPartCombo, QStringLiteral("上课"));
    chooser->CombinedConfirmButton->click();
    settle();
    EXPECT_EQ(m_grid->cellText(2, kBellColumn), QStringLiteral("上课+放音乐"));
    EXPECT_TRUE(m_editor->isEnabled());
}

} // namespace
