/*
 * Reads the first sheet of an .xls or .xlsx workbook into a table of texts, choosing the reader by
 * the file's first bytes rather than by its name. ReadFirstSheet opens the file only to look at
 * its start, then passes the path to ReadXls, which asks libfreexl for the sheet cell by cell, or
 * to ReadXlsx, which follows the archive's relationship parts to the first sheet and its shared
 * strings and parses them with QXmlStreamReader. Both readers fill a SheetTable, which keeps only
 * the non-empty cells of the columns asked for and builds the final rows at the end. A bound on
 * rows, cell length, unpacked bytes or shared strings being passed ends the reading with a reason
 * in `error`.
 */
#include "platform/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <limits>
#include <memory>

namespace platform {
namespace {

// An .xlsx is a zip archive, and a small archive can unpack into gigabytes:
// no part is unpacked beyond what a timetable sheet of kMaxSheetRows rows
// can need. Its sheet, ten short cells a row written out in XML, stays
// under 32 MiB; the texts that its cells share are at most one for each of
// its cells and, short as a timetable's texts are, under 16 MiB; the
// package's and the workbook's lists of parts are a few lines each.
constexpr zip_uint64_t kMaxSheetPartBytes = 32u * 1024 * 1024;
constexpr zip_uint64_t kMaxSharedStringsBytes = 16u * 1024 * 1024;
// Allows one shared string per cell of the largest sheet read. kMaxSheetRows is widened to
// qsizetype before the multiplication, so the product is not computed in int.
constexpr qsizetype kMaxSharedStrings = qsizetype(kMaxSheetRows) * kMaxSheetColumns;
// Bounds the .rels parts and the workbook part, which hold only lists of parts and sheets.
constexpr zip_uint64_t kMaxListPartBytes = 1024 * 1024;

// Returns false so that callers can write `return Fail(...)`. A null `error` drops the reason.
bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The table as ReadFirstSheet hands it out: trailing empty cells and rows
// dropped.
class SheetTable
{
public:
    explicit SheetTable(int columns) : m_columns(columns) {}

    // Cells past the first `columns` columns are left out; false for a cell
    // longer than a timetable's cells can be.
    bool set(int row, int column, const QString &text)
    {
        // An empty text or a column outside 0..columns-1 is accepted and stored nowhere, so such a
        // cell never makes its row or column exist.
        if (column < 0 || column >= m_columns || text.isEmpty())
            return true;
        // The length is counted in UTF-16 code units, as QString::size counts.
        if (text.size() > kMaxCellCharacters)
            return false;
        // A cell given twice at the same place keeps the later text.
        m_cells[row].insert(column, text);
        return true;
    }

    // QMap keeps its keys sorted, so lastKey is the highest filled row or column. Rows and cells
    // in between stay empty. For example, cells at (0, 2) "x" and (3, 0) "y" give four rows: ["",
    // "", "x"], [], [], ["y"].
    QList<QStringList> rows() const
    {
        QList<QStringList> rows;
        if (m_cells.isEmpty())
            return rows;
        rows.resize(m_cells.lastKey() + 1);
        for (auto row = m_cells.cbegin(); row != m_cells.cend(); ++row) {
            QStringList &cells = rows[row.key()];
            // Every row present in m_cells holds at least one cell, because set only creates a row
            // when it inserts a text, so lastKey is never called on an empty map.
            cells.resize(row.value().lastKey() + 1);
            for (auto cell = row.value().cbegin(); cell != row.value().cend(); ++cell)
                cells[cell.key()] = cell.value();
        }
        return rows;
    }

private:
    int m_columns;
    // Row, then column, to text, both from 0. Only non-empty texts are stored.
    QMap<int, QMap<int, QString>> m_cells;
};

QString LongCell(const QString &where, int row, int column)
{
    // Row and column arrive counted from 0 and are reported counted from 1.
    return QStringLiteral("%1: the cell of row %2, column %3 holds more than %4 characters")
        .arg(where)
        .arg(row + 1)
        .arg(column + 1)
        .arg(kMaxCellCharacters);
}

QString NumberText(double value)
{
    // max_digits10 of a double is 17, so 15 significant digits are kept. This drops binary noise:
    // 0.1 + 0.2, stored as 0.30000000000000004, is written "0.3", and 12.0 is written "12",
    // because 'g' strips trailing zeros.
    return QString::number(value, 'g', std::numeric_limits<double>::max_digits10 - 2);
}

// ---- Excel 97-2003 (.xls) ----

QString FreexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        // Also an .xlsx that is protected by a password: it is stored
        // encrypted inside a compound file.
        return QStringLiteral("the file holds no workbook");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("a text of the workbook cannot be converted");
    default:
        // Codes not listed above are reported with their number.
        return QStringLiteral("the workbook is damaged (freexl error %1)").arg(code);
    }
}

bool ReadXls(const QString &path, int columns, QList<QStringList> *rows, QString *error)
{
    const void *handle = nullptr;
    // freexl_close must follow every open, also one that failed.
    const auto closer = [](const void *h) {
        if (h)
            freexl_close(h);
    };
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // The guard takes whatever handle freexl_open set, so every return below closes it.
    std::unique_ptr<const void, decltype(closer)> guard(handle, closer);
    if (opened != FREEXL_OK)
        return Fail(error, QStringLiteral("%1: %2").arg(path, FreexlError(opened)));

    unsigned int info = 0;
    // A failing info query is not taken as a password, and the reading goes on.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED)
        return Fail(error, QStringLiteral("%1: the workbook is protected by a password").arg(path));
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return Fail(error, QStringLiteral("%1: the workbook has no sheet").arg(path));

    // Dimensions are only asked for once the first sheet (index 0) is selected. A failure in
    // either step is reported by its code.
    int result = freexl_select_active_worksheet(handle, 0);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (result == FREEXL_OK)
        result = freexl_worksheet_dimensions(handle, &rowCount, &columnCount);
    if (result != FREEXL_OK)
        return Fail(error, QStringLiteral("%1: %2").arg(path, FreexlError(result)));
    // The row bound is checked before any cell is read, so a sheet that is too large costs no cell
    // reads.
    if (rowCount > unsigned(kMaxSheetRows))
        return Fail(error, QStringLiteral("%1: the first sheet has more than %2 rows").arg(path).arg(kMaxSheetRows));

    SheetTable table(columns);
    // Columns beyond the sheet's width are never asked for. A negative `columns` makes this
    // negative, and no cell is read.
    const int readColumns = qMin(int(columnCount), columns);
    for (unsigned int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < readColumns; ++column) {
            FreeXL_CellValue cell;
            result = freexl_get_cell_value(handle, row, static_cast<unsigned short>(column), &cell);
            // A cell that cannot be read ends the whole reading rather than being skipped.
            if (result != FREEXL_OK)
                return Fail(error, QStringLiteral("%1: %2").arg(path, FreexlError(result)));
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = NumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            // Other cell types (empty or null cells) leave `text` empty, and set ignores them.
            default:
                break;
            }
            // The row fits in an int because rowCount is at most kMaxSheetRows.
            if (!table.set(int(row), column, text))
                return Fail(error, LongCell(path, int(row), column));
        }
    }
    *rows = table.rows();
    return true;
}

// ---- Office Open XML (.xlsx) ----

class ZipArchive
{
public:
    ~ZipArchive()
    {
        // m_zip is null when open was never called or failed. The archive is read-only, so
        // discarding it writes nothing.
        if (m_zip)
            zip_discard(m_zip);
    }

    bool open(const QString &path)
    {
        int code = 0;
        // read uses m_zip without a check: call it only after open returned true, as ReadXlsx
        // does.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip) {
            zip_error_t zipError;
            // libzip's error code becomes text through a zip_error_t, and the text is kept for
            // error().
            zip_error_init_with_code(&zipError, code);
            m_error = QString::fromUtf8(zip_error_strerror(&zipError));
            zip_error_fini(&zipError);
        }
        return m_zip != nullptr;
    }

    // The whole unpacked part `name`; false when it is missing, larger than
    // `maxBytes` or cannot be unpacked. Only as many bytes as the archive
    // says the part holds are unpacked, whatever its packed data would give.
    bool read(const QString &name, zip_uint64_t maxBytes, QByteArray *bytes)
    {
        const QByteArray entry = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A part whose unpacked size is not known is refused the same way as a missing one.
        if (zip_stat(m_zip, entry.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            m_error = QStringLiteral("%1 is missing").arg(name);
            return false;
        }
        // The declared size is checked before anything is unpacked, so a part that claims too much
        // is refused without reading it.
        if (stat.size > maxBytes) {
            m_error = QStringLiteral("%1 unpacks to more than %2 bytes").arg(name).arg(maxBytes);
            return false;
        }
        zip_file_t *file = zip_fopen(m_zip, entry.constData(), 0);
        if (!file) {
            m_error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(m_zip)));
            return false;
        }
        // The buffer is sized once to the declared size. Each zip_fread asks only for what is
        // still missing, so it may return less than asked and the loop goes on. A result of 0 or
        // below stops the loop.
        bytes->resize(qsizetype(stat.size));
        zip_int64_t done = 0;
        while (done < zip_int64_t(stat.size)) {
            const zip_int64_t got = zip_fread(file, bytes->data() + done, stat.size - zip_uint64_t(done));
            if (got <= 0)
                break;
            done += got;
        }
        // A short read reports the file's own libzip error. The file is closed on both paths.
        const bool whole = done == zip_int64_t(stat.size);
        if (!whole)
            m_error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_file_strerror(file)));
        zip_fclose(file);
        return whole;
    }

    QString error() const { return m_error; }

private:
    zip_t *m_zip = nullptr;
    QString m_error;
};

// The value of the attribute `localName` in a relationships namespace
// (r:id), whatever prefix the file binds to it.
QString RelationshipAttribute(const QXmlStreamAttributes &attributes, QStringView localName)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        // Any namespace URI ending in "/relationships" is accepted. An attribute without a
        // namespace does not match, and no match gives an empty string.
        if (attribute.name() == localName && attribute.namespaceUri().endsWith(u"/relationships"))
            return attribute.value().toString();
    }
    return {};
}

struct Relationship {
    QString type;
    QString target; // a part name inside the archive
};

// The relationships of the part `partName`, by id; targets resolved to part
// names ("xl/worksheets/sheet1.xml").
QHash<QString, Relationship> ReadRelationships(ZipArchive &zip, const QString &partName)
{
    // If a relationship Id is given twice, the later entry replaces the earlier one.
    QHash<QString, Relationship> relationships;
    const qsizetype slash = partName.lastIndexOf(u'/');
    // For "xl/workbook.xml", slash is 2, folder is "xl/" and the name is
    // "xl/_rels/workbook.xml.rels". For the package (an empty partName), slash is -1, folder is
    // empty and the name is "_rels/.rels".
    const QString folder = slash < 0 ? QString() : partName.left(slash + 1);
    const QString relsName = folder + QStringLiteral("_rels/") + partName.mid(slash + 1)
                             + QStringLiteral(".rels");
    QByteArray bytes;
    // A missing or oversized .rels part gives an empty hash, not an error. Callers then fall back
    // or report the part as missing.
    if (!zip.read(relsName, kMaxListPartBytes, &bytes))
        return relationships;
    QXmlStreamReader xml(bytes);
    // After an XML error atEnd is true, so the relationships read before the error are kept.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // External targets point outside the archive and are skipped.
        if (attributes.value(QLatin1String("TargetMode")) == u"External")
            continue;
        const QString target = attributes.value(QLatin1String("Target")).toString();
        // An absolute target drops its leading slash. A relative one is joined to the part's
        // folder, and cleanPath resolves "..": "worksheets/sheet1.xml" from "xl/" becomes
        // "xl/worksheets/sheet1.xml".
        const QString resolved = target.startsWith(u'/') ? target.mid(1) : folder + target;
        relationships.insert(attributes.value(QLatin1String("Id")).toString(),
                             {attributes.value(QLatin1String("Type")).toString(), QDir::cleanPath(resolved)});
    }
    return relationships;
}

QString TargetOfType(const QHash<QString, Relationship> &relationships, QStringView typeEnd)
{
    for (const Relationship &relationship : relationships) {
        // Types are matched by their end, whatever namespace precedes it. When several match, the
        // first in the hash's iteration order is returned.
        if (relationship.type.endsWith(typeEnd))
            return relationship.target;
    }
    return {};
}

// The text of a string item (<si> or <is>): its <t> and the <t> of its runs,
// not of its phonetic hints (<rPh>). The reader stands on the item's start.
QString ReadStringItem(QXmlStreamReader &xml)
{
    QString text;
    // The item's own name is kept because the function serves both <si> and <is>, and the loop
    // ends at that name's end tag.
    const QString itemName = xml.name().toString();
    int phoneticDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // phoneticDepth counts the open <rPh> elements; a <t> inside any of them is skipped.
            // For example, <si><r><t>Mo</t></r><r><t>n</t></r><rPh><t>x</t></rPh></si> gives
            // "Mon".
            if (xml.name() == u"rPh")
                ++phoneticDepth;
            else if (xml.name() == u"t" && phoneticDepth == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phoneticDepth;
            else if (xml.name() == itemName)
                break;
        }
    }
    return text;
}

// The position of each text in `strings` is the index that cells of type "s" refer to.
bool ReadSharedStrings(ZipArchive &zip, const QString &partName, QStringList *strings, QString *error)
{
    QByteArray bytes;
    if (!zip.read(partName, kMaxSharedStringsBytes, &bytes))
        return Fail(error, zip.error());
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"si")
            continue;
        // The count is checked before the append, so the list never grows past kMaxSharedStrings.
        if (strings->size() == kMaxSharedStrings)
            return Fail(error, QStringLiteral("%1 holds more than %2 texts").arg(partName).arg(kMaxSharedStrings));
        strings->append(ReadStringItem(xml));
    }
    // Unlike a .rels part, a malformed shared strings part fails the whole reading.
    if (xml.hasError())
        return Fail(error, QStringLiteral("%1: %2").arg(partName, xml.errorString()));
    return true;
}

// "BC12" -> column 54, row 11 (both from 0); false for a reference of
// another form.
bool ParseCellReference(QStringView reference, int *row, int *column)
{
    qsizetype i = 0;
    int col = 0;
    // At most three letters are read. A fourth letter is left for toInt, which rejects it. Letters
    // are counted in base 26 with A = 1: "BC" is 2 * 26 + 3 = 55, so column 54.
    while (i < reference.size() && reference[i].isLetter() && i < 3) {
        const char16_t letter = reference[i].toUpper().unicode();
        // A letter outside A-Z after upper-casing, such as an accented one, rejects the reference.
        if (letter < u'A' || letter > u'Z')
            return false;
        col = col * 26 + (letter - u'A' + 1);
        ++i;
    }
    // A reference that starts with no letter, such as "$A$1" or "12", is rejected.
    if (i == 0)
        return false;
    bool ok = false;
    const int number = reference.mid(i).toInt(&ok);
    // Row numbers start at 1, so "A0" is rejected.
    if (!ok || number < 1)
        return false;
    *row = number - 1;
    *column = col - 1;
    return true;
}

bool ReadSheet(ZipArchive &zip, const QString &partName, const QStringList &sharedStrings,
               int columns, QList<QStringList> *rows, QString *error)
{
    QByteArray bytes;
    if (!zip.read(partName, kMaxSheetPartBytes, &bytes))
        return Fail(error, zip.error());
    const auto damaged = [&](const QString &why) {
        return Fail(error, QStringLiteral("%1: %2").arg(partName, why));
    };

    SheetTable table(columns);
    QXmlStreamReader xml(bytes);
    // row and column hold the last position read, for rows and cells that give no position of
    // their own. They start at -1, so an unnumbered first row is row 0.
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            // A row without its number follows the one before it.
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView number = attributes.value(QLatin1String("r"));
            bool ok = true;
            row = number.isEmpty() ? row + 1 : number.toInt(&ok) - 1;
            // A row number that is not a number, or is below 1, makes the sheet count as damaged.
            if (!ok || row < 0)
                return damaged(QStringLiteral("row number \"%1\"").arg(number.toString()));
            if (row >= kMaxSheetRows)
                return damaged(QStringLiteral("the first sheet has more than %1 rows").arg(kMaxSheetRows));
            // Column is reset to -1 so that an unreferenced first cell of the new row lands in
            // column 0.
            column = -1;
            continue;
        }
        if (xml.name() != u"c")
            continue;

        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView reference = attributes.value(QLatin1String("r"));
        if (reference.isEmpty()) {
            ++column;
            // qMax covers a cell that comes before any <row> element; it goes to row 0.
            row = qMax(row, 0);
        } else {
            int cellRow = 0;
            // The reference writes column directly, so later unreferenced cells continue from it.
            // A column past `columns` is ignored later by set.
            if (!ParseCellReference(reference, &cellRow, &column))
                return damaged(QStringLiteral("cell reference \"%1\"").arg(reference.toString()));
            // Checked per cell because a cell's reference can name a row far beyond its <row>
            // element's number.
            if (cellRow >= kMaxSheetRows)
                return damaged(QStringLiteral("the first sheet has more than %1 rows").arg(kMaxSheetRows));
            row = cellRow;
        }
        const QString type = attributes.value(QLatin1String("t")).toString();

        // The cell's value (<v>) or inline string (<is>); a formula (<f>)
        // counts by its stored result.
        QString value;
        QString inlineText;
        bool hasInline = false;
        // Reads up to the cell's </c>. Any other element, such as <f>, is skipped whole, so only a
        // formula's stored result in <v> is taken.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v") {
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"is") {
                inlineText = ReadStringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }

        QString text;
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            // The index must exist in the shared strings. With two shared strings, a value of "3"
            // fails, and so does any "s" cell in a workbook that has no shared strings part.
            if (!ok || index < 0 || index >= sharedStrings.size())
                return damaged(QStringLiteral("cell %1 names no shared string").arg(reference.toString()));
            text = sharedStrings.at(index);
        } else if (type == u"inlineStr" || hasInline) {
            text = inlineText;
        } else if (type == u"b") {
            // Only "1" reads as TRUE; any other value, an empty one included, reads as FALSE.
            text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"str" || type == u"e") {
            // Formula texts ("str") and error values ("e") are kept as stored.
            text = value;
        } else {
            // A number as stored; written in its shortest form.
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            // A value that does not parse keeps its raw text. A cell with no <v> gives an empty
            // text, which set ignores. For example, "1.0000000000000002" becomes "1".
            text = ok ? NumberText(number) : value;
        }
        if (!table.set(row, column, text))
            return Fail(error, LongCell(partName, row, column));
    }
    // An XML error found after some cells were read still fails, and `rows` is left as it was.
    if (xml.hasError())
        return damaged(xml.errorString());
    *rows = table.rows();
    return true;
}

bool ReadXlsx(const QString &path, int columns, QList<QStringList> *rows, QString *error)
{
    ZipArchive zip;
    if (!zip.open(path))
        return Fail(error, QStringLiteral("%1: %2").arg(path, zip.error()));

    // Package -> workbook -> its first sheet and its shared strings.
    QString workbookPart = TargetOfType(ReadRelationships(zip, QString()), u"/officeDocument");
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    QByteArray bytes;
    if (!zip.read(workbookPart, kMaxListPartBytes, &bytes))
        return Fail(error, QStringLiteral("%1 is no workbook: %2").arg(path, zip.error()));

    QString firstSheetId;
    QXmlStreamReader xml(bytes);
    // Stops at the first <sheet> element of the workbook part and keeps its relationship id.
    while (!xml.atEnd() && firstSheetId.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet")
            firstSheetId = RelationshipAttribute(xml.attributes(), u"id");
    }
    if (firstSheetId.isEmpty())
        return Fail(error, QStringLiteral("%1: the workbook has no sheet").arg(path));

    const QHash<QString, Relationship> relationships = ReadRelationships(zip, workbookPart);
    // An id that the workbook's relationships do not hold gives an empty target, which is reported
    // as a missing sheet.
    const QString sheetPart = relationships.value(firstSheetId).target;
    if (sheetPart.isEmpty())
        return Fail(error, QStringLiteral("%1: the first sheet is missing").arg(path));

    QStringList sharedStrings;
    const QString stringsPart = TargetOfType(relationships, u"/sharedStrings");
    QString why;
    // Shared strings are optional. A failure to read them is prefixed with the path, as the
    // sheet's failure is.
    if (!stringsPart.isEmpty() && !ReadSharedStrings(zip, stringsPart, &sharedStrings, &why))
        return Fail(error, QStringLiteral("%1: %2").arg(path, why));
    if (!ReadSheet(zip, sheetPart, sharedStrings, columns, rows, &why))
        return Fail(error, QStringLiteral("%1: %2").arg(path, why));
    return true;
}

} // namespace

bool ReadFirstSheet(const QString &path, int columns, QList<QStringList> *rows, QString *error)
{
    // Cleared first, so a failed reading leaves `rows` empty: the readers only assign `rows` once
    // they have succeeded.
    rows->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // At most eight bytes are read. A shorter file matches neither start and is refused. The file
    // is closed before the readers open the path themselves.
    const QByteArray start = file.read(8);
    file.close();

    // These are the eight bytes that begin an OLE2 compound file, compared in full.
    static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (start == ole2)
        return ReadXls(path, columns, rows, error);
    // The four bytes that a zip archive's first entry begins with.
    if (start.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return ReadXlsx(path, columns, rows, error);
    return Fail(error, QStringLiteral("%1 is neither an .xls nor an .xlsx workbook").arg(path));
}

} // namespace platform
