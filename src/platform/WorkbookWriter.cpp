/*
 * Writes a table of texts to an .xlsx workbook with libxlsxwriter, and hands a path to the
 * spreadsheet program named by the installation setting "spreadsheet_program".
 */
#include "platform/WorkbookWriter.h"

#include "platform/InstallSettings.h"
#include "platform/ProgramLauncher.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace platform {
// Writes rows[r][c] as a string to row r, column c of a single sheet, skipping empty cells.
bool WriteWorkbook(const QString &path, const QList<QStringList> &rows, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };

    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        return fail(QStringLiteral("cannot start a workbook"));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    // A missing sheet is recorded as a memory failure, so no cell is written but the workbook is
    // still closed.
    lxw_error written = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (qsizetype r = 0; r < rows.size() && written == LXW_NO_ERROR; ++r) {
        const QStringList &cells = rows[r];
        for (qsizetype c = 0; c < cells.size() && written == LXW_NO_ERROR; ++c) {
            if (cells[c].isEmpty())
                continue;
            written = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                             cells[c].toUtf8().constData(), nullptr);
        }
    }
    // Closing writes the file; it also frees the workbook when writing a
    // cell failed.
    const lxw_error closed = workbook_close(workbook);
    // A failed cell write is reported in preference to an error from closing.
    if (written != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(written)));
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    return true;
}

bool OpenWorkbook(const QString &path)
{
    // The setting is read again on each call. The call returns false, after a message on stderr,
    // when StartCommandLine reports failure.
    const QString program = InstallSetting(QStringLiteral("spreadsheet_program"));
    if (!StartCommandLine(program, {path})) {
        std::fprintf(stderr, "vemra: the spreadsheet program \"%s\" could not open %s\n", qPrintable(program),
                     qPrintable(path));
        return false;
    }
    return true;
}

} // namespace platform
