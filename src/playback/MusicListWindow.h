#pragma once

#include "ui_MusicListWindow.h"

#include <QWidget>

// The small window that lists the music folder's tracks: one row per file,
// the file name under "歌曲名", "时间" left empty. It is a window of its own
// beside the main window, never modal.
class MusicListWindow : public QWidget, public Ui::MusicListWindow
{
    Q_OBJECT
public:
    explicit MusicListWindow(QWidget *parent = nullptr);

    void appendTrack(const QString &fileName);
    int rowCount() const;
    // The selected row counted from 0, -1 when no row is selected.
    int selectedRow() const;
    // Selects row and scrolls it into view; a row the list does not have
    // leaves no row selected.
    void selectRow(int row);

signals:
    // A double-click anywhere in the list, on a row or on its empty part.
    void listDoubleClicked();
    // The operator closed the window with its close box; it is destroyed
    // right after.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
