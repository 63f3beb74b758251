/*
 * Builds the five TCP listeners from one table of name, port, framing and message bound, creates
 * each as a named child of the window and finds it again by that name. Every listener's callbacks
 * hold one shared Admission: the filter read once from remote_allow and two throttles. A refused
 * or dropped peer is therefore reported at most once a minute per address across all ports.
 * Reports go to standard error as single escaped lines. Tests may swap ports through a stored
 * function set before creation.
 */
#include "remote/RemoteServer.h"

#include "platform/InstallSettings.h"
#include "platform/TcpServer.h"
#include "remote/PeerFilter.h"
#include "state/MainWindow.h"

#include <cstdio>
#include <memory>

namespace {

struct ListenerPlan {
    const char *name;
    quint16 port;
    platform::TcpFraming framing;
    qint64 maxMessageBytes;
};

// Each name is also the object name that Listener looks up, so an entry and its accessor must be
// renamed together.
constexpr ListenerPlan kListeners[] = {
    {"SoundServer", 19760, platform::TcpFraming::WholeConnection, kSoundMessageBytes},
    {"ReplaceFileServer", 19761, platform::TcpFraming::WholeConnection, kWorkbookMessageBytes},
    {"CommandServer", 19762, platform::TcpFraming::PerDataEvent, kTextMessageBytes},
    {"SpeechTextServer", 19767, platform::TcpFraming::PerDataEvent, kTextMessageBytes},
    {"SpeechRepeatServer", 19768, platform::TcpFraming::PerDataEvent, kTextMessageBytes},
};

// The static is empty until a test sets it, and the listeners then bind their fixed ports.
std::function<quint16(quint16)> &PortChoice()
{
    static std::function<quint16(quint16)> choose;
    return choose;
}

platform::TcpServer *Listener(const char *name)
{
    // Before or after the window exists, every accessor returns nullptr instead of reaching
    // mainWindow().
    if (!mainWindowExists())
        return nullptr;
    return mainWindow().findChild<platform::TcpServer *>(QLatin1String(name),
                                                          Qt::FindDirectChildrenOnly);
}

// What the five listeners share: who may connect, and how often a refused
// peer is named. They live as long as the window.
struct Admission {
    PeerFilter filter;
    ReportThrottle refusals;
    ReportThrottle drops;
};

QString EscapedControls(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            line += QStringLiteral("\\\\");
        else if (u == u'\n')
            line += QStringLiteral("\\n");
        else if (u == u'\r')
            line += QStringLiteral("\\r");
        else if (u == u'\t')
            line += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7f)
            line += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (u >= 0x80 && u < 0xa0)
            line += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

} // namespace

void ReportRemoteProblem(const QString &text)
{
    // The newline and the flush go with each report, so a report is written as one whole line at
    // once.
    std::fprintf(stderr, "vemra: %s\n", EscapedControls(text).toUtf8().constData());
    std::fflush(stderr);
}

void SetRemoteListenerPorts(std::function<quint16(quint16)> choose)
{
    PortChoice() = std::move(choose);
}

void CreateRemoteListeners(MainWindow &window)
{
    // The shared pointer is copied into every listener's callbacks, so the filter and throttles
    // outlive this function for as long as any server holds them.
    auto admission = std::make_shared<Admission>(
        Admission{PeerFilter(platform::InstallSetting(QStringLiteral("remote_allow"))), {}, {}});
    // Unreadable entries are named once here, at creation, not on every refused connection.
    for (const QString &entry : admission->filter.unreadableEntries())
        ReportRemoteProblem(QStringLiteral("remote_allow: \"%1\" is no address or subnet; it admits nobody")
                                .arg(entry));

    for (const ListenerPlan &plan : kListeners) {
        auto *server = new platform::TcpServer(plan.framing, plan.maxMessageBytes, &window);
        server->setObjectName(QLatin1String(plan.name));
        // Reports name the fixed port, even where a test's choice moved the listener elsewhere.
        const quint16 fixedPort = plan.port;
        server->setPeerFilter([admission, fixedPort](const QHostAddress &peer) {
            if (admission->filter.allows(peer))
                return true;
            // An IPv4 client seen as an IPv4-mapped IPv6 address gets the same plain key on every
            // listener, so it shares one throttle entry.
            const QString address = PlainPeerAddress(peer).toString();
            if (admission->refusals.allow(address))
                ReportRemoteProblem(QStringLiteral("refused %1 on port %2: not admitted by remote_allow")
                                        .arg(address)
                                        .arg(fixedPort));
            return false;
        });
        QObject::connect(server, &platform::TcpServer::connectionDropped, server,
                         [admission, fixedPort](const QHostAddress &peer, const QString &reason) {
                             const QString address = PlainPeerAddress(peer).toString();
                             if (admission->drops.allow(address))
                                 ReportRemoteProblem(
                                     QStringLiteral("closed the connection of %1 on port %2: %3")
                                         .arg(address)
                                         .arg(fixedPort)
                                         .arg(reason));
                         });
        // A choice receives the fixed port and may answer 0, which asks for any free port; for
        // example, 19762 mapped to 0 binds wherever the system allows.
        const quint16 port = PortChoice() ? PortChoice()(fixedPort) : fixedPort;
        // A failed listen is only reported: the loop goes on, and the server stays a child of the
        // window, so its accessor still finds it.
        if (!server->listen(port))
            ReportRemoteProblem(QStringLiteral("the remote listener on port %1 (%2) is not serving: %3")
                                    .arg(port)
                                    .arg(QLatin1String(plan.name))
                                    .arg(server->errorString()));
    }
}

platform::TcpServer *SoundServer()
{
    return Listener("SoundServer");
}

platform::TcpServer *ReplaceFileServer()
{
    return Listener("ReplaceFileServer");
}

platform::TcpServer *CommandServer()
{
    return Listener("CommandServer");
}

platform::TcpServer *SpeechTextServer()
{
    return Listener("SpeechTextServer");
}

platform::TcpServer *SpeechRepeatServer()
{
    return Listener("SpeechRepeatServer");
}
