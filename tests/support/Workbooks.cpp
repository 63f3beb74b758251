/*
 * Builds spreadsheet files for the import tests. An .xls is made in two steps: WorkbookStream lays
 * out BIFF8 records for one sheet of text and number cells, and CompoundFile wraps that stream in
 * a compound file made of a header, one FAT sector, one directory sector and the stream's own
 * sectors. XlsxParts and WriteZipArchive make an .xlsx from inline-string cells plus a given
 * shared-strings part, and the damaged-file writers build on both. ImportWorkbookAndWait runs the
 * program's import on a file and waits in the event loop for its answer.
 */
#include "support/Workbooks.h"

#include "editor/TimetableWorkbook.h"
#include "support/Wait.h"

#include <QFile>
#include <QtEndian>

#include <zip.h>

#include <cstring>

namespace {

// ---- BIFF8 records ----

class Bytes
{
public:
    // Every multi-byte value is appended little-endian, as both BIFF8 and the compound file store
    // them.
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
    }
    void f64(double v)
    {
        // Copies the double's bits into an integer so that its IEEE layout can be written
        // little-endian.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
    }
    void utf16(const QString &text)
    {
        for (QChar c : text)
            u16(c.unicode());
    }
    void append(const QByteArray &bytes) { m_data.append(bytes); }
    // Each record is its type, then its body's length as 16 bits, then the body, so a body must
    // stay below 65536 bytes.
    void record(quint16 type, const Bytes &body)
    {
        u16(type);
        u16(quint16(body.m_data.size()));
        m_data.append(body.m_data);
    }
    qsizetype size() const { return m_data.size(); }
    const QByteArray &data() const { return m_data; }
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

Bytes Bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x0006);
    return b;
}

Bytes Xf(quint16 format)
{
    Bytes b;
    b.u16(0); // font
    b.u16(format);
    b.u16(0x0001); // locked cell
    b.u16(0x0020); // general alignment, bottom
    b.u16(0);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    return b;
}

QByteArray WorkbookStream(const QList<QList<XlsCell>> &rows)
{
    QStringList strings;
    int textCells = 0;
    quint16 columns = 0;
    for (const QList<XlsCell> &row : rows) {
        // The column count is the widest row's size, with empty cells included.
        columns = qMax(columns, quint16(row.size()));
        for (const XlsCell &cell : row) {
            // Number cells and empty text cells take no string. Duplicates add to textCells but
            // not to strings, so two cells holding one text give counts of 2 and 1.
            if (cell.dayFraction >= 0 || cell.text.isEmpty())
                continue;
            ++textCells;
            if (!strings.contains(cell.text))
                strings.append(cell.text);
        }
    }

    Bytes globals;
    globals.record(0x0809, Bof(0x0005));
    Bytes codepage;
    codepage.u16(0x04B0);
    globals.record(0x0042, codepage);
    Bytes dateMode;
    dateMode.u16(0);
    globals.record(0x0022, dateMode);
    globals.record(0x00E0, Xf(0));  // XF 0: general
    // Number cells below refer to this second XF by its index, 1.
    globals.record(0x00E0, Xf(21)); // XF 1: built-in format "h:mm:ss"
    // The offset field is the first word of the sheet entry's body, just past the record's 4-byte
    // type and length.
    const qsizetype sheetOffsetAt = globals.size() + 4;
    Bytes sheetEntry;
    sheetEntry.u32(0); // the sheet's offset, filled in below
    sheetEntry.u8(0);
    sheetEntry.u8(0);
    sheetEntry.u8(6);
    sheetEntry.u8(0);
    sheetEntry.append(QByteArrayLiteral("Sheet1"));
    globals.record(0x0085, sheetEntry);
    Bytes sst;
    sst.u32(quint32(textCells));
    sst.u32(quint32(strings.size()));
    for (const QString &text : strings) {
        sst.u16(quint16(text.size()));
        sst.u8(0x01); // UTF-16
        sst.utf16(text);
    }
    // The whole table goes into this single record, so the assert bounds the size of its body.
    Q_ASSERT(sst.size() <= 8224);
    globals.record(0x00FC, sst);
    globals.record(0x000A, Bytes());

    // Once the globals end, their size is the sheet's offset from the stream's start, as the sheet
    // follows them directly; it is patched into the placeholder written earlier.
    const quint32 sheetOffset = quint32(globals.size());
    qToLittleEndian(sheetOffset, globals.data().data() + sheetOffsetAt);

    Bytes sheet;
    sheet.record(0x0809, Bof(0x0010));
    Bytes dimensions;
    dimensions.u32(0);
    // Rows run from 0 to one past the last row, and columns from 0 to the widest row's size.
    dimensions.u32(quint32(rows.size()));
    dimensions.u16(0);
    dimensions.u16(columns);
    dimensions.u16(0);
    sheet.record(0x0200, dimensions);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const XlsCell &cell = rows[r][c];
            Bytes body;
            body.u16(quint16(r));
            body.u16(quint16(c));
            // A cell with dayFraction >= 0 becomes a number with XF 1, and one with text becomes a
            // string index; a cell with neither is left out but still counts toward the
            // dimensions.
            if (cell.dayFraction >= 0) {
                body.u16(1);
                body.f64(cell.dayFraction);
                sheet.record(0x0203, body); // NUMBER
            } else if (!cell.text.isEmpty()) {
                body.u16(0);
                // indexOf finds the single entry made for this text above, however many cells
                // share it.
                body.u32(quint32(strings.indexOf(cell.text)));
                sheet.record(0x00FD, body); // LABELSST
            }
        }
    }
    sheet.record(0x000A, Bytes());

    QByteArray stream = globals.data() + sheet.data();
    // A stream under 4096 bytes would belong in the compound file's mini
    // stream; spreadsheet programs pad the workbook instead.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    return stream;
}

// ---- OLE2 compound file: header, one FAT sector, one directory sector,
// then the workbook stream ----

constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
// Sector N starts at byte (N + 1) * 512, because the header takes the first 512 bytes.
constexpr int kSector = 512;

void DirectoryEntry(Bytes &out, const QString &name, quint8 type, quint32 child, quint32 start,
                    quint32 size)
{
    Bytes e;
    e.utf16(name);
    // The name field is always 64 bytes; the length counts the terminating zero, so "Workbook",
    // with 8 characters, gives 18, and an empty name gives 0.
    e.append(QByteArray(64 - name.size() * 2, '\0'));
    e.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    e.u8(type);
    e.u8(1); // black
    e.u32(kFree);
    e.u32(kFree);
    e.u32(child);
    e.append(QByteArray(16 + 4 + 8 + 8, '\0'));
    e.u32(start);
    e.u32(size);
    e.u32(0);
    out.append(e.data());
}

QByteArray CompoundFile(const QByteArray &stream)
{
    // Rounds up: a padded 4096-byte stream takes 8 sectors, while 4097 bytes would take 9.
    const int streamSectors = int((stream.size() + kSector - 1) / kSector);
    // One FAT sector holds 128 entries and two of them describe the FAT and the directory, so the
    // stream may take at most 126 sectors, which is 64512 bytes.
    Q_ASSERT(streamSectors + 2 <= kSector / 4);

    Bytes file;
    file.append(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    file.append(QByteArray(16, '\0'));
    file.u16(0x003E);
    file.u16(0x0003);
    file.u16(0xFFFE);
    file.u16(9);
    file.u16(6);
    file.append(QByteArray(6, '\0'));
    file.u32(0);          // directory sectors (none counted in version 3)
    file.u32(1);          // FAT sectors
    file.u32(1);          // first directory sector
    file.u32(0);
    file.u32(4096);       // mini stream cutoff
    file.u32(kEndOfChain); // no mini FAT
    file.u32(0);
    file.u32(kEndOfChain); // no DIFAT sectors
    file.u32(0);
    file.u32(0); // the FAT is sector 0
    // Only the first of the header's 109 FAT locations is used; the rest are marked free.
    for (int i = 1; i < 109; ++i)
        file.u32(kFree);

    Bytes fat;
    // Entries 0 and 1 mark the FAT and directory sectors. The stream's chain starts at entry 2,
    // and each entry names the next sector: for 8 sectors, entries 2 to 8 hold 3 to 9 and entry 9
    // ends the chain.
    fat.u32(kFatSector);
    fat.u32(kEndOfChain);
    for (int i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 < streamSectors ? quint32(3 + i) : kEndOfChain);
    while (fat.size() < kSector)
        fat.u32(kFree);
    file.append(fat.data());

    Bytes directory;
    // The root's child is entry 1, the workbook, whose data starts at sector 2; the two empty
    // entries fill the 512-byte sector at 128 bytes each.
    DirectoryEntry(directory, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    DirectoryEntry(directory, QStringLiteral("Workbook"), 2, kFree, 2, quint32(stream.size()));
    DirectoryEntry(directory, QString(), 0, kFree, 0, 0);
    DirectoryEntry(directory, QString(), 0, kFree, 0, 0);
    file.append(directory.data());

    QByteArray padded = stream;
    // The last sector is padded with zeros, so the file is a whole number of sectors.
    padded.append(QByteArray(streamSectors * kSector - stream.size(), '\0'));
    file.append(padded);
    return file.data();
}

} // namespace

// False when the file cannot be opened or when not every byte was written.
bool WriteXlsWorkbook(const QString &path, const QList<QList<XlsCell>> &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = CompoundFile(WorkbookStream(rows));
    return file.write(bytes) == bytes.size();
}

bool WriteZipArchive(const QString &path, const QMap<QString, QByteArray> &parts)
{
    // ZIP_EXCL fails on an existing file, so any old one is removed first.
    QFile::remove(path);
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!zip)
        return false;
    // QMap iterates by key, so the parts go into the archive in key order.
    for (auto part = parts.cbegin(); part != parts.cend(); ++part) {
        // The source frees nothing: the bytes live until zip_close has run.
        zip_source_t *source = zip_source_buffer(zip, part.value().constData(),
                                                 zip_uint64_t(part.value().size()), 0);
        // A failed add leaves the source for this function to free; zip_discard then drops the
        // archive without writing it.
        if (!source || zip_file_add(zip, part.key().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    // The archive is written only here, and a nonzero result means it was not written.
    return zip_close(zip) == 0;
}

bool WriteXlsThatCrashesItsReader(const QString &path)
{
    // Where the library crashes depends on what follows the damaged record:
    // this sheet is one it crashes on.
    QList<QList<XlsCell>> rows(2);
    // Row 0 is a header of ten text cells and row 1 holds ten more; every cell is text, so each
    // becomes a LABELSST record.
    for (const char *text : {"时间", "铃声", "曲目", "周一", "周二", "周三", "周四", "周五", "周六", "周日"})
        rows[0].append(XlsCell(QString::fromUtf8(text)));
    for (const char *text : {"08:00:00", "上课", "默认", "是", "是", "是", "是", "是", "否", "否"})
        rows[1].append(XlsCell(QString::fromUtf8(text)));
    QByteArray bytes = CompoundFile(WorkbookStream(rows));
    // The workbook stream starts after the header, the FAT and the directory.
    int cellRecords = 0;
    // Starts at byte 1536, the first byte of sector 2, and steps from record to record by each
    // record's stated length.
    for (qsizetype at = 3 * kSector; at + 4 <= bytes.size();) {
        const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + at);
        // Records are written row by row, so the fourth LABELSST is the header row's fourth cell;
        // the low byte of its length is overwritten, so the stated length no longer matches its
        // body.
        if (type == 0x00FD && ++cellRecords == 4) {
            bytes[at + 2] = char(0x7F);
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        }
        at += 4 + qFromLittleEndian<quint16>(bytes.constData() + at + 2);
    }
    // False when no fourth LABELSST record is found.
    return false;
}

QMap<QString, QByteArray> XlsxParts(const QList<QStringList> &rows, const QByteArray &sharedStrings)
{
    QByteArray sheet = QByteArrayLiteral(
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (const QStringList &row : rows) {
        sheet += "<row>";
        for (const QString &text : row)
            sheet += "<c t=\"inlineStr\"><is><t>" + text.toHtmlEscaped().toUtf8() + "</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray relationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The r namespace is the relationship type prefix without its trailing slash.
    return {
        {QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<?xml version=\"1.0\"?><Types/>")},
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + relationship + "officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\""
             + relationship.chopped(1) + "\"><sheets><sheet name=\"1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
             "</workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + relationship + "worksheet\" Target=\"sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + relationship + "sharedStrings\" Target=\"strings.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/sheet1.xml"), sheet},
        {QStringLiteral("xl/strings.xml"), sharedStrings},
    };
}

bool WriteSharedStringsBomb(const QString &path, const QList<QStringList> &rows, qsizetype unpackedBytes)
{
    const QByteArray start = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    const QByteArray end = "</sst>";
    const QByteArray item = "<si/>";
    // The count of empty items is rounded down, so the part's unpacked size never exceeds
    // unpackedBytes and falls short of it by at most 4 bytes; 1000 bytes left for items make 200
    // items.
    const qsizetype items = (unpackedBytes - start.size() - end.size()) / item.size();
    return WriteZipArchive(path, XlsxParts(rows, start + item.repeated(items) + end));
}

bool ImportWorkbookAndWait(const QString &path, QString *error, int limitMs)
{
    bool finished = false;
    bool taken = false;
    // The callback writes to this function's locals by reference, so the import is deleted before
    // they go out of scope, whether or not it answered.
    auto *import = new TimetableWorkbookImport(path, [&](bool imported, const QString &why) {
        finished = true;
        taken = imported;
        *error = why;
    });
    const bool answered = WaitUntil([&] { return finished; }, limitMs);
    delete import;
    // A timeout gives an error naming the limit; the result is true only when the import answered
    // and took the file.
    if (!answered)
        *error = QStringLiteral("the import did not finish within %1 ms").arg(limitMs);
    return answered && taken;
}

QList<QList<XlsCell>> XlsRows(const QList<QStringList> &rows)
{
    QList<QList<XlsCell>> cells;
    for (const QStringList &row : rows) {
        QList<XlsCell> line;
        // Each string becomes one cell through XlsCell's text constructor, so the rows keep the
        // shape they were given.
        for (const QString &text : row)
            line.append(XlsCell(text));
        cells.append(line);
    }
    return cells;
}
