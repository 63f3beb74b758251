/*
 * Redirects file descriptor 2 into a temporary file while the object lives, keeping a duplicate of
 * the original to put back on destruction; text() reads the file back by name.
 */
#include "support/StandardError.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

CapturedStandardError::CapturedStandardError()
{
    if (!m_file.open())
        return;
    // Flushes the C stream first so output buffered before the capture still goes to the original
    // destination.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(int(m_file.handle()), STDERR_FILENO);
}

CapturedStandardError::~CapturedStandardError()
{
    // When the temporary file could not be opened nothing was redirected, so nothing is restored.
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
}

QByteArray CapturedStandardError::text()
{
    // Flushing first makes buffered standard error output appear in the file before it is read.
    std::fflush(stderr);
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
