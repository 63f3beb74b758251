#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Which machines may use the remote listeners: the installation setting
// "remote_allow", a list of addresses and subnets separated by commas or
// blanks ("192.168.1.0/24, 10.0.0.7 fe80::/10"). The word "local" in it, and
// an empty setting, stand for this machine's own neighbourhood: the loopback
// addresses and the subnets of its network interfaces. Anything else refuses
// the peer; so does a list whose every entry is unreadable.
class PeerFilter
{
public:
    explicit PeerFilter(const QString &setting);

    bool allows(const QHostAddress &peer);
    // Entries of the setting that are no address or subnet; they admit nobody.
    QStringList unreadableEntries() const { return m_unreadable; }

private:
    using Subnet = QPair<QHostAddress, int>;

    const QList<Subnet> &localSubnets();

    QList<Subnet> m_listed;
    QStringList m_unreadable;
    bool m_local = false;
    // Interfaces come and go (a cable, DHCP at boot): their subnets are
    // looked up again when the last look is older than a few seconds.
    QList<Subnet> m_localSubnets;
    QElapsedTimer m_localAge;
};

// Lets a report about one key (a peer's address) through at most once a
// minute, so that a peer that keeps knocking cannot fill the log.
class ReportThrottle
{
public:
    ReportThrottle();
    bool allow(const QString &key);

private:
    QHash<QString, qint64> m_lastReport;
    QElapsedTimer m_clock;
};

// The peer's address as an IPv4 address when it is one mapped into IPv6 (as
// a listener on every address sees IPv4 clients).
QHostAddress PlainPeerAddress(const QHostAddress &peer);
