#pragma once

#include <QString>

class QWidget;

namespace platform {

// The file dialogs of the system's windows. A filter is written in the
// system's own form, pairs of a description and ";"-separated patterns joined
// by "|": "音乐文件|*.MP3;*.WAV|电影文件|*.AVI". Patterns match regardless of
// case, as the files come from Windows habits ("*.MP3" finds "song.mp3").
class FileDialog
{
public:
    // A modal open-file dialog over owner; the chosen path, or "" when the
    // operator cancels.
    static QString getOpenFileName(QWidget *owner, const QString &title, const QString &filter);
    // A modal save-file dialog over owner; the chosen path, or "" on cancel.
    static QString getSaveFileName(QWidget *owner, const QString &title, const QString &filter);

    // Tests only: the next dialog is not shown and answers name ("" answers
    // as a cancelled dialog).
    static void setNextFileName(const QString &name);

    // The filter in Qt's form: "音乐文件 (*.MP3 *.mp3 ...);;电影文件 (...)".
    static QString toQtFilter(const QString &filter);
};

} // namespace platform
