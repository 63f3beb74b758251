#pragma once

#include <QList>
#include <QString>

// The relay board as the benchmark sees it: a pty pair whose device end the
// program opens through a symbolic link, and whose board end records every
// byte with the wall-clock moment it arrived.
class RelayCapture
{
public:
    struct Byte {
        char value;
        qint64 msecsSinceEpoch;
    };

    explicit RelayCapture(const QString &linkPath);
    ~RelayCapture();
    RelayCapture(const RelayCapture &) = delete;
    RelayCapture &operator=(const RelayCapture &) = delete;

    bool isReady() const { return m_board >= 0; }

    // Reads what has arrived, waiting at most `limitMs` for the first byte.
    // The reads are stamped as they return, so the caller should come back
    // at once.
    void collect(int limitMs);

    const QList<Byte> &received() const { return m_received; }

private:
    QString m_link;
    int m_board = -1;
    int m_device = -1;
    QList<Byte> m_received;
};
