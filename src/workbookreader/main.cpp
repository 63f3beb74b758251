// vemra-workbook-reader FILE COLUMNS
//
// Reads the first `COLUMNS` columns of the first sheet of the workbook FILE
// and writes the answer that platform/WorkbookAnswer.h describes to standard
// output: the table, or the reason it could not be read. The program starts
// it afresh for each workbook that comes from another machine, with a time
// and a memory limit, so that a damaged or hostile file costs this short
// process and never the program that rings the bells.

#include "platform/WorkbookAnswer.h"
#include "platform/WorkbookReader.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    bool columnsRead = false;
    const int columns = argc == 3 ? QByteArray(argv[2]).toInt(&columnsRead) : 0;
    if (!columnsRead || columns < 1 || columns > platform::kMaxSheetColumns) {
        std::fprintf(stderr, "usage: vemra-workbook-reader FILE COLUMNS (1 to %d)\n", platform::kMaxSheetColumns);
        return 2;
    }

    platform::SheetReading reading;
    reading.read = platform::ReadFirstSheet(QFile::decodeName(argv[1]), columns, &reading.rows, &reading.error);
    if (!reading.read) {
        // The reason is one line, whatever the length of the path in it.
        reading.error.truncate(platform::kMaxCellCharacters);
        if (reading.error.isEmpty())
            reading.error = QStringLiteral("the workbook cannot be read");
    }
    const QByteArray answer = platform::EncodeSheetAnswer(reading);

    if (std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) != size_t(answer.size())
        || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
