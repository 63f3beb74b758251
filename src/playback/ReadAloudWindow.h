#pragma once

#include "ui_ReadAloudWindow.h"

#include <QWidget>

// The read-aloud window: a text typed or loaded from a file is read over the
// loudspeakers a chosen number of times by the system's one speech engine,
// or saved as the recording that "语音朗读" bells ring. It stands beside the
// main window, never modal, and exists at most once.
class ReadAloudWindow : public QWidget, public Ui::ReadAloudWindow
{
    Q_OBJECT
public:
    explicit ReadAloudWindow(QWidget *parent = nullptr);

signals:
    // The operator closed the window; it is destroyed right after.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The open read-aloud window, nullptr while there is none.
ReadAloudWindow *readAloudWindow();

// The repeat count: the text of RepeatCountBox read as a number with its
// fraction kept (a text that is no number reads as 0).
double RepeatCount();

void OnReadAloudButtonClicked();
void OnLoadTextClicked();
void OnStartReadingClicked();
void OnStopReadingClicked();
void OnSaveRecordingClicked();
void OnWeatherReadClicked();
// step: +1 for the up arrow, -1 for the down arrow.
void OnRepeatSpinnerPressed(int step);
void OnReadAloudWindowDestroyed();
