#pragma once

#include <sys/resource.h>

// Files that the process writes may not grow past `bytes` while this lives:
// a write beyond fails as it does on a full disk, without ending the process.
// Use it to make a write fail half way.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};
