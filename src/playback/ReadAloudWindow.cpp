#include "playback/ReadAloudWindow.h"

#include "platform/FileDialog.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/NumberRule.h"
#include "platform/Pause.h"
#include "playback/WeatherForecast.h"
#include "state/AppState.h"
#include "state/DataPaths.h"
#include "state/MainWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {

const QString kTextFileTitle = QStringLiteral("文本文件");
const QString kTextFileFilter = QStringLiteral("文本文件|*.txt");
const QString kSaved = QStringLiteral("保存成功!");
const QString kNotSaved = QStringLiteral("保存失败!语音文件未能写入:\n");
const QString kSaveTitle = QStringLiteral("保存语音,以便播放");
constexpr double kTolerance = 0.0000001;

QPointer<ReadAloudWindow> theWindow;

platform::SpeechEngine &Engine()
{
    return *appState().speechEngine;
}

QString BoxText()
{
    return theWindow->ReadAloudTextBox->toPlainText();
}

// The count cut toward zero and held inside the range of a qint64.
qint64 WholeCount(double count)
{
    const double whole = std::trunc(count);
    if (whole >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (!(whole > 0.0))
        return 0;
    return qint64(whole);
}

// A text file holds GBK text. A zero byte ends the text, as it ends the text
// of an edit box.
QString TextOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return platform::FromGbk(bytes);
}

} // namespace

ReadAloudWindow::ReadAloudWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    move(50, 50);
}

void ReadAloudWindow::closeEvent(QCloseEvent *event)
{
    emit closing();
    event->accept();
}

ReadAloudWindow *readAloudWindow()
{
    return theWindow.data();
}

double RepeatCount()
{
    if (!theWindow)
        return 0.0;
    return platform::ToReal(theWindow->RepeatCountBox->text());
}

void OnReadAloudButtonClicked()
{
    if (ReadAloudWindow *open = readAloudWindow()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    auto *window = new ReadAloudWindow(&mainWindow());
    theWindow = window;
    using platform::ConnectHandler;
    ConnectHandler(window->LoadTextButton, &QPushButton::clicked, window, OnLoadTextClicked);
    ConnectHandler(window->StartReadingButton, &QPushButton::clicked, window,
                   OnStartReadingClicked);
    ConnectHandler(window->StopReadingButton, &QPushButton::clicked, window,
                   OnStopReadingClicked);
    ConnectHandler(window->SaveRecordingButton, &QPushButton::clicked, window,
                   OnSaveRecordingClicked);
    ConnectHandler(window->WeatherReadButton, &QPushButton::clicked, window,
                   OnWeatherReadClicked);
    ConnectHandler(window->RepeatCountSpinner, &platform::Spinner::pressed, window,
                   OnRepeatSpinnerPressed);
    ConnectHandler(window, &ReadAloudWindow::closing, window, OnReadAloudWindowDestroyed);
    window->show();
}

void OnLoadTextClicked()
{
    if (!theWindow)
        return;
    const QString path =
        platform::FileDialog::getOpenFileName(theWindow, kTextFileTitle, kTextFileFilter);
    // The dialog may have outlived the window.
    if (path.isEmpty() || !theWindow)
        return;
    theWindow->ReadAloudTextBox->setPlainText(TextOfFile(path));
    if (!BoxText().isEmpty()) {
        theWindow->StartReadingButton->setEnabled(true);
        theWindow->SaveRecordingButton->setEnabled(true);
    }
}

void OnStartReadingClicked()
{
    if (!theWindow)
        return;
    Engine().stop();
    // The engine keeps the text once and counts the readings down, so that a
    // count of a billion costs no more than a count of one.
    Engine().speak(BoxText(), WholeCount(RepeatCount()));
    theWindow->StopReadingButton->setEnabled(true);
}

void OnStopReadingClicked()
{
    Engine().stop();
    if (theWindow)
        theWindow->StopReadingButton->setEnabled(false);
}

void OnSaveRecordingClicked()
{
    if (!theWindow)
        return;
    const QString text = BoxText();
    if (text.isEmpty())
        return;
    // The engine writes a new file and renames it over the old one, so a
    // bell that rings meanwhile plays one whole recording, old or new. The
    // bell clock goes on ticking while the engine renders and writes, and the
    // window may close meanwhile: nothing of it is touched after the save.
    const QString path = SpeechRecordingPath();
    if (Engine().speakToFile(text, path))
        platform::ShowMessage(kSaved, platform::MessageIcon::None, kSaveTitle);
    else
        platform::ShowMessage(kNotSaved + path, platform::MessageIcon::Exclamation, kSaveTitle);
}

void OnWeatherReadClicked()
{
    Engine().stop();
    if (theWindow)
        theWindow->StopReadingButton->setEnabled(true);
    SpeakWeatherForecast();
}

void OnRepeatSpinnerPressed(int step)
{
    if (!theWindow)
        return;
    if (RepeatCount() - 1 < -kTolerance)
        return;
    theWindow->RepeatCountBox->setText(platform::RealText(RepeatCount() + step));
    if (std::abs(RepeatCount()) < kTolerance)
        theWindow->RepeatCountBox->setText(QStringLiteral("1"));
}

void OnReadAloudWindowDestroyed()
{
    Engine().stop();
    Engine().finish();
    theWindow.clear();
}
