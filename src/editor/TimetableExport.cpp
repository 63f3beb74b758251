#include "editor/TimetableExport.h"

#include "platform/GridControl.h"
#include "platform/WorkbookWriter.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// The editor grid's ten columns in order; the Sunday column, "周日" in the
// grid and the database, is headed "周七" in the workbook.
const QStringList kHeaders = {
    QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"),
    QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
    QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
    QStringLiteral("周七"),
};

QString CellText(const platform::GridControl &grid, int row, int column)
{
    const QVariant value = grid.cellValue(row, column);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return value.toString();
}

} // namespace

bool WriteTimetableWorkbook(const platform::GridControl &grid, const QString &path, QString *error)
{
    QList<QStringList> rows{kHeaders};
    for (int row = 1; row < grid.gridRowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < kHeaders.size(); ++column)
            cells.append(CellText(grid, row, column));
        rows.append(cells);
    }
    return platform::WriteWorkbook(path, rows, error);
}

void ExportTimetable(const platform::GridControl &grid)
{
    // The workbook stays in the temporary folder for the spreadsheet program,
    // which opens it as a document the operator has not saved anywhere yet.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/作息表-XXXXXX.xlsx"));
    file.setAutoRemove(false);
    if (!file.open()) {
        std::fprintf(stderr, "vemra: cannot make a file for the exported timetable in %s\n",
                     qPrintable(QDir::tempPath()));
        return;
    }
    const QString path = file.fileName();
    file.close();

    QString error;
    if (!WriteTimetableWorkbook(grid, path, &error)) {
        std::fprintf(stderr, "vemra: cannot export the timetable: %s\n", qPrintable(error));
        QFile::remove(path);
        return;
    }
    platform::OpenWorkbook(path);
}
