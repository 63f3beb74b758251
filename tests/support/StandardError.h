#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Catches what the program writes to standard error while it lives: file
// descriptor 2 goes to a temporary file and comes back afterwards.
class CapturedStandardError
{
public:
    CapturedStandardError();
    ~CapturedStandardError();
    CapturedStandardError(const CapturedStandardError &) = delete;
    CapturedStandardError &operator=(const CapturedStandardError &) = delete;

    // Everything written since the capture began.
    QByteArray text();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
