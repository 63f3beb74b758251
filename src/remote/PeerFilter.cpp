/*
 * Decides which peers may use a listener and limits how often one key gets reported. PeerFilter
 * reads a setting of addresses or subnets, plus the word "local", once at construction. allows()
 * then checks a peer against the listed subnets, and under "local" also against loopback and the
 * subnets of up interfaces, re-read at most every ten seconds. ReportThrottle lets one report per
 * key through each minute, within a bounded map.
 */
#include "remote/PeerFilter.h"

#include <QNetworkInterface>
#include <QRegularExpression>

namespace {

constexpr qint64 kLocalSubnetsLifetimeMs = 10'000;
constexpr qint64 kReportIntervalMs = 60'000;
// Beyond this many remembered peers the old ones are let go; a flood of
// addresses within one minute gets no further reports.
constexpr qsizetype kRememberedPeers = 1024;
// Once pruning leaves at least this many keys, a key that is due for a report is refused rather
// than remembered.
constexpr qsizetype kMaxRememberedPeers = 4096;

bool ReadSubnet(const QString &entry, QPair<QHostAddress, int> *subnet)
{
    if (entry.contains(u'/')) {
        *subnet = QHostAddress::parseSubnet(entry);
        return !subnet->first.isNull() && subnet->second >= 0;
    }
    QHostAddress address;
    if (!address.setAddress(entry))
        return false;
    address = PlainPeerAddress(address);
    *subnet = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
    return true;
}

} // namespace

// An IPv4-mapped IPv6 peer, as a dual-stack socket reports it, becomes plain IPv4 so that it can
// match IPv4 subnets.
QHostAddress PlainPeerAddress(const QHostAddress &peer)
{
    bool isIpv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4) : peer;
}

PeerFilter::PeerFilter(const QString &setting)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList entries = setting.split(separators, Qt::SkipEmptyParts);
    // An empty or blank setting means "local" alone.
    if (entries.isEmpty())
        m_local = true;
    for (const QString &entry : entries) {
        Subnet subnet;
        // "local" is matched without case and may stand beside listed subnets.
        if (entry.compare(QStringLiteral("local"), Qt::CaseInsensitive) == 0)
            m_local = true;
        else if (ReadSubnet(entry, &subnet))
            m_listed.append(subnet);
        else
            m_unreadable.append(entry);
    }
}

bool PeerFilter::allows(const QHostAddress &peer)
{
    const QHostAddress address = PlainPeerAddress(peer);
    if (address.isNull())
        return false;
    for (const Subnet &subnet : m_listed) {
        if (address.isInSubnet(subnet))
            return true;
    }
    // Listed subnets are checked first; without "local" they are the only way in.
    if (!m_local)
        return false;
    if (address.isLoopback())
        return true;
    for (const Subnet &subnet : localSubnets()) {
        if (address.isInSubnet(subnet))
            return true;
    }
    return false;
}

const QList<PeerFilter::Subnet> &PeerFilter::localSubnets()
{
    // The interface list is reused for ten seconds after it was read.
    if (m_localAge.isValid() && m_localAge.elapsed() < kLocalSubnetsLifetimeMs)
        return m_localSubnets;
    m_localSubnets.clear();
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // Entries with a negative prefix length are skipped.
            if (entry.prefixLength() >= 0)
                m_localSubnets.append({PlainPeerAddress(entry.ip()), entry.prefixLength()});
        }
    }
    m_localAge.start();
    return m_localSubnets;
}

ReportThrottle::ReportThrottle()
{
    m_clock.start();
}

bool ReportThrottle::allow(const QString &key)
{
    const qint64 now = m_clock.elapsed();
    const auto it = m_lastReport.constFind(key);
    // For example, a key reported at 10,000 ms is refused at 50,000 ms and allowed again at 70,000
    // ms.
    if (it != m_lastReport.constEnd() && now - *it < kReportIntervalMs)
        return false;
    // Only at 1024 keys or more are entries older than a minute dropped.
    if (m_lastReport.size() >= kRememberedPeers) {
        m_lastReport.removeIf([now](const auto &entry) { return now - entry.value() >= kReportIntervalMs; });
        if (m_lastReport.size() >= kMaxRememberedPeers)
            return false;
    }
    m_lastReport.insert(key, now);
    return true;
}
