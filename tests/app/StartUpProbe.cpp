// The program's start-up as its main runs it (ProgramEntry), with one look
// taken as soon as its event loop first turns: the texts of Qt's standard OK
// and Cancel buttons, one a line on standard output. The probe ends there.
#include "app/ProgramEntry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void WriteStandardButtonTexts()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    const QByteArray texts = box.button(QMessageBox::Ok)->text().toUtf8() + '\n'
                             + box.button(QMessageBox::Cancel)->text().toUtf8() + '\n';
    std::fwrite(texts.constData(), 1, size_t(texts.size()), stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs while the application object is made, before the start-up goes on.
void LookOnceRunning()
{
    QTimer::singleShot(0, WriteStandardButtonTexts);
}

} // namespace

int main(int argc, char **argv)
{
    qAddPreRoutine(LookOnceRunning);
    return ProgramEntry(argc, argv);
}
