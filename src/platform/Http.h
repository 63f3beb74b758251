#pragma once

#include <QByteArray>
#include <QString>

// The few network operations the system makes as a client: host-name
// resolution, a reachability test and the read of a web page. Each runs to
// its end inside the calling handler, within a time limit of its own, and
// keeps the timers and the listeners alive while it waits, holding the
// operator's input for after the wait, as the blocking pause does
// (platform::Pause).
namespace platform {

// A host given as "name" or "name:port" ("[v6 address]:port" too).
struct HostAndPort {
    QString host;
    quint16 port = 0;
};
// Splits text into host and port; defaultPort when text names none. An empty
// host when text is empty or not a host.
HostAndPort SplitHostPort(const QString &text, quint16 defaultPort);

// The address (as text) that hostName resolves to; hostName itself when it
// already is an address. Empty when it does not resolve within the limit.
QString ResolveHostAddress(const QString &hostName, int limitMilliseconds = 3000);

// Tests whether address answers on port: a TCP connection is opened and
// closed again (an ICMP echo would need privileges). Yields the milliseconds
// it took, or -1 when no connection was made within limitMilliseconds.
int ReachabilityTest(const QString &address, quint16 port, int limitMilliseconds);

// Reads the page at url over HTTP (redirects followed) and yields the body's
// bytes exactly as they came, without any conversion. Empty on every failure:
// a bad address, no answer, an HTTP error status, no complete answer within
// limitMilliseconds, or a body longer than maxBytes (the read stops there, so
// a server cannot make the program hold more).
QByteArray ReadHttpPage(const QString &url, int limitMilliseconds, qint64 maxBytes = 2 * 1024 * 1024);

} // namespace platform
