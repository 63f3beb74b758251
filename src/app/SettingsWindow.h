#pragma once

#include "ui_SettingsWindow.h"

#include <QDialog>

// The settings dialog "设置选项". The four check boxes and the skin box act
// and write at once; the six entry fields are written only by "保存", which
// then applies them, fetches the forecast for the new city and closes the
// dialog. A fresh dialog is made at every opening.
class SettingsWindow : public QDialog, public Ui::SettingsWindow
{
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);
};

// The open settings dialog, nullptr while there is none.
SettingsWindow *settingsWindow();

// Makes the dialog, connects its handlers and fills it (OnSettingsWindowCreated)
// without showing it; the caller owns it.
SettingsWindow *CreateSettingsWindow();

// Handler of the menu item "系统设置": the dialog, modal, with no owner
// window; returns when it is closed.
void ShowSettings();

void OnSettingsWindowCreated();
void OnTimeSyncBoxClicked();
void OnShutdownBoxClicked();
void OnRandomMusicBoxClicked();
void OnAutorunBoxClicked();
// direction 1 for the up arrow, any other value for the down arrow.
void OnLeadSpinnerPressed(int direction);
void OnSaveSettingsClicked();

// Text-changed handler of SkinBox: attaches the skin at once and stores the
// box's text under "skin".
void OnSkinBoxChanged();
// The arrows of SkinBox step its number within the built-in skins, 1 to 33.
void OnSkinSpinnerPressed(int direction);
