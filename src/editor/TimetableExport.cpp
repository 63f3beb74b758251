#include "editor/TimetableExport.h"

// Placeholder until the workbook writer lands.
void ExportTimetable(const platform::GridControl &)
{
}
