#include "editor/TimetableWorkbook.h"

// Placeholder until the workbook reader lands.
bool ImportTimetableWorkbook(const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("workbook import not built");
    return false;
}
