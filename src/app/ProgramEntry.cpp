#include "app/ProgramEntry.h"

#include "app/Loading.h"
#include "app/SystemAssembly.h"
#include "platform/TerminationSignal.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <clocale>
#include <cstdlib>

int ProgramEntry(int argc, char **argv)
{
    QApplication application(argc, argv);
    // libmpv refuses to start under a numeric locale other than "C", and
    // QApplication has just taken LC_NUMERIC from the environment.
    std::setlocale(LC_NUMERIC, "C");
    InstallQtTranslation();

    CreateAppState();
    std::atexit(ReleaseAppState);
    platform::QuitOnTerminationSignal();

    {
        MainWindow window;
        AssembleSystem(window);
        OnMainWindowCreated();
        window.show();
        // A stop asked for during the first load only ended the load's own
        // waits; the message loop must not start after it.
        if (!platform::TerminationRequested())
            application.exec();
    }

    ReleaseAppState();
    return 0;
}

void InstallQtTranslation()
{
    static QPointer<QTranslator> installed;
    if (installed)
        return;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

