/*
 * Wraps SQLite behind two classes. DbConnection owns one sqlite3 handle opened with a key, and
 * RecordSet keeps a pointer to a connection attached to it, so that connection must outlive the
 * record set's use. RecordSet::open reads the whole result of a query into memory. addNew and
 * setFieldText buffer new rows there until update inserts them all with one prepared INSERT under
 * a savepoint. Values of columns whose declared type mentions a date or time are stored as
 * "YYYY-MM-DD HH:MM:SS" text. Failures are reported by a false result, with the reason kept as
 * text in the object's m_error.
 */
#include "platform/Database.h"

#include "platform/TimeOfDay.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <optional>

namespace platform {
namespace {

// The day on which a time of day alone lies, as in the desktop databases the
// timetable files come from; it sorts before every real date.
const QString kTimeOnlyDay = QStringLiteral("1899-12-30");

// Inner double quotes are doubled: a"b becomes "a""b".
QString Quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// The declared type is null for a column that is an expression; matching by substring lets
// "DATETIME", "TIMESTAMP" and "DATE" all count.
bool IsDateTimeType(const char *declared)
{
    if (!declared)
        return false;
    const QString type = QString::fromUtf8(declared).toLower();
    return type.contains(QStringLiteral("date")) || type.contains(QStringLiteral("time"));
}

std::optional<QDate> ParseDate(const QString &text)
{
    // \2 requires the same separator twice, dashes or slashes but not one of each; month and day
    // may have one or two digits.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // QDate rejects impossible dates that the pattern lets through, such as month 13 or day 31 of
    // a 30-day month.
    const QDate date(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The stored form of a moment written as text: "YYYY-MM-DD HH:MM:SS", which
// sorts as the moments do. Nothing when the text is no moment.
std::optional<QString> StoredMoment(const QString &text)
{
    // SkipEmptyParts lets several blanks stand between the date and the time.
    const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    std::optional<QDate> date;
    std::optional<QTime> time;
    if (parts.size() == 2) {
        date = ParseDate(parts[0]);
        time = ParseTimeOfDay(parts[1]);
        if (!date || !time)
            return std::nullopt;
    } else if (parts.size() == 1) {
        // A single part holding a colon is read as a time and otherwise as a date; a date alone
        // gets midnight below.
        if (parts[0].contains(u':'))
            time = ParseTimeOfDay(parts[0]);
        else
            date = ParseDate(parts[0]);
        if (!date && !time)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Example: "8:00" becomes "1899-12-30 08:00:00".
    const QString day = date ? date->toString(QStringLiteral("yyyy-MM-dd")) : kTimeOnlyDay;
    return day + u' ' + (time ? *time : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss"));
}

// A stored moment as the record set hands it out: a time of day alone
// without its placeholder day.
QString ShownMoment(const QString &stored)
{
    // 19 is the length of "yyyy-MM-dd HH:mm:ss", and mid(11) drops the day and its blank, leaving
    // "08:00:00"; a stored value of any other shape is handed out unchanged.
    if (stored.size() == 19 && stored.startsWith(kTimeOnlyDay + u' '))
        return stored.mid(11);
    return stored;
}

QString ErrorOf(sqlite3 *db)
{
    // The fixed text stands for every call made without an open handle.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no open connection");
}

} // namespace

// ---- DbConnection -----------------------------------------------------------

DbConnection::~DbConnection()
{
    close();
}

bool DbConnection::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool DbConnection::open(const QString &path, const QString &password, Mode mode)
{
    // Opening again first closes any handle this connection already holds.
    close();
    m_error.clear();
    // An empty password is refused before the file is touched or created.
    if (password.isEmpty())
        return fail(QStringLiteral("no database password is set"));

    const QFileInfo info(path);
    const QByteArray file = QFile::encodeName(path);
    bool created = false;
    int flags = 0;
    if (mode == Mode::Create) {
        // isSymLink also catches a dangling link, for which exists() reports false.
        if (info.exists() || info.isSymLink())
            return fail(QStringLiteral("%1 already exists").arg(path));
        // Made here rather than by SQLite so that it is never readable by
        // others, not even for a moment; SQLite gives its journal the same
        // permissions.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return fail(QStringLiteral("cannot create %1").arg(path));
        ::close(fd);
        created = true;
        flags = SQLITE_OPEN_READWRITE;
    } else {
        // SQLite would take an empty file for an empty database and, when
        // writing, turn it into one; neither is what a missing or truncated
        // timetable file should give.
        if (!info.isFile())
            return fail(QStringLiteral("%1 does not exist").arg(path));
        if (info.size() == 0)
            return fail(QStringLiteral("%1 is not a database").arg(path));
        flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    }

    // abandon removes a file that this call created, so a failed Create leaves no file behind.
    const auto abandon = [&](const QString &what) {
        m_error = what;
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        if (created)
            QFile::remove(path);
        return false;
    };

    const QByteArray key = password.toUtf8();
    // Each attempt starts from a fresh handle. On failure it returns false with m_error set and
    // may leave m_db open, which the journal check below reads.
    const auto connect = [&](int openFlags) {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        if (sqlite3_open_v2(file.constData(), &m_db, openFlags, nullptr) != SQLITE_OK)
            return fail(ErrorOf(m_db));
        // The key is applied before anything is read from the file.
        if (sqlite3_key_v2(m_db, "main", key.constData(), int(key.size())) != SQLITE_OK)
            return fail(ErrorOf(m_db));
        // A wrong key or a file that is no database shows only at the first read.
        return execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    };

    if (connect(flags))
        return true;
    // A write cut off by a crash or a power failure leaves a journal that the
    // first read must play back, which a read-only connection cannot do: the
    // file is opened for writing once so that it returns to its last whole
    // state, then opened again as asked.
    if (mode == Mode::ReadOnly && m_db && sqlite3_extended_errcode(m_db) == SQLITE_READONLY_ROLLBACK
        && connect(SQLITE_OPEN_READWRITE) && connect(flags))
        return true;
    // Every failed path ends here, so no handle is left open.
    return abandon(m_error);
}

void DbConnection::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Runs each statement in `sql` in turn and steps past and discards any rows it returns. The first
// failing statement stops the rest, while statements that already ran keep their effects.
bool DbConnection::execute(const QString &sql)
{
    if (!m_db)
        return fail(ErrorOf(nullptr));
    const QByteArray text = sql.toUtf8();
    const char *next = text.constData();
    const char *end = next + text.size();
    while (next < end) {
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, next, int(end - next), &statement, &tail) != SQLITE_OK)
            return fail(ErrorOf(m_db));
        // `tail` points just past the statement prepared, so the next turn begins with the
        // following one.
        next = tail;
        if (!statement) // only blanks or a comment were left
            continue;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
        // A step error appears as a code other than SQLITE_DONE, and is read from the handle after
        // finalizing.
        if (rc != SQLITE_DONE)
            return fail(ErrorOf(m_db));
    }
    return true;
}

bool DbConnection::beginTransaction()
{
    return execute(QStringLiteral("BEGIN"));
}

bool DbConnection::commit()
{
    return execute(QStringLiteral("COMMIT"));
}

bool DbConnection::rollback()
{
    return execute(QStringLiteral("ROLLBACK"));
}

bool DbConnection::changePassword(const QString &newPassword)
{
    if (!m_db)
        return fail(ErrorOf(nullptr));
    if (newPassword.isEmpty())
        return fail(QStringLiteral("the new password is empty"));
    // A key cannot be changed through a read-only connection, so this is refused before the rekey
    // is tried.
    if (sqlite3_db_readonly(m_db, "main") != 0)
        return fail(QStringLiteral("the connection is read-only"));
    const QByteArray key = newPassword.toUtf8();
    if (sqlite3_rekey_v2(m_db, "main", key.constData(), int(key.size())) != SQLITE_OK)
        return fail(ErrorOf(m_db));
    // The count query reads the database after the rekey and reports any error that read gives.
    return execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

// ---- RecordSet --------------------------------------------------------------

void RecordSet::attach(DbConnection &connection)
{
    // Only the address is kept; detaching or changing the connection takes another attach.
    m_connection = &connection;
}

bool RecordSet::open(const QString &query)
{
    close();
    m_error.clear();
    // The connection's handle is read directly; a record set with no connection, or one whose
    // connection is closed, fails here.
    sqlite3 *db = m_connection ? m_connection->m_db : nullptr;
    if (!db) {
        m_error = ErrorOf(nullptr);
        return false;
    }
    const QByteArray text = query.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // `statement` is null when the query holds only blanks or a comment, which counts as a failure
    // here.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK
        || !statement) {
        m_error = ErrorOf(db);
        sqlite3_finalize(statement);
        return false;
    }

    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        // The table name is null for a computed column; update later refuses a record set with
        // such a column.
        const char *table = sqlite3_column_table_name(statement, i);
        m_columns.append({QString::fromUtf8(sqlite3_column_name(statement, i)),
                          table ? QString::fromUtf8(table) : QString(),
                          IsDateTimeType(sqlite3_column_decltype(statement, i))});
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < count; ++i) {
            Value value;
            // Non-null values are read as text whatever type they were stored with; a null one
            // keeps a default Value.
            if (sqlite3_column_type(statement, i) != SQLITE_NULL) {
                const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                value.text = QString::fromUtf8(bytes, sqlite3_column_bytes(statement, i));
                value.isNull = false;
            }
            row.values.append(value);
        }
        m_rows.append(row);
    }
    sqlite3_finalize(statement);
    // After a step error nothing of a partial result is kept.
    if (rc != SQLITE_DONE) {
        m_error = ErrorOf(db);
        m_columns.clear();
        m_rows.clear();
        return false;
    }
    m_open = true;
    return true;
}

void RecordSet::close()
{
    m_columns.clear();
    m_rows.clear();
    m_current = 0;
    m_open = false;
    // Closing also clears a pending write failure, so the next update does not discard rows
    // because of it.
    m_writeFailed = false;
}

QString RecordSet::fieldName(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns[index].name : QString();
}

QStringList RecordSet::fieldNames() const
{
    QStringList names;
    for (const Column &column : m_columns)
        names.append(column.name);
    return names;
}

// An exact match is looked for first, so it wins over a case-insensitive one.
int RecordSet::columnIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name == name)
            return int(i);
    }
    // Column names are matched as SQL matches them: ASCII letters without
    // regard to case.
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString RecordSet::valueText(int column) const
{
    // An empty string comes back at the end of the rows, for an index out of range and for NULL
    // alike.
    if (isEof() || column < 0 || column >= m_columns.size())
        return QString();
    const Value &value = m_rows[m_current].values.value(column);
    if (value.isNull)
        return QString();
    return m_columns[column].isDateTime ? ShownMoment(value.text) : value.text;
}

QString RecordSet::fieldText(const QString &name) const
{
    return valueText(columnIndex(name));
}

QString RecordSet::fieldText(int index) const
{
    return valueText(index);
}

void RecordSet::moveNext()
{
    // m_current may reach m_rows.size() but never pass it.
    if (m_current < m_rows.size())
        ++m_current;
}

// The new row is sized to the columns and becomes the current row, so setFieldText writes into it.
void RecordSet::addNew()
{
    Row row;
    row.values.resize(m_columns.size());
    row.isNew = true;
    m_rows.append(row);
    m_current = m_rows.size() - 1;
}

bool RecordSet::setFieldText(const QString &name, const QString &text)
{
    const int column = columnIndex(name);
    // Only rows from addNew can be written. Any failure sets m_writeFailed, which makes the next
    // update discard every pending row.
    if (column < 0 || isEof() || !m_rows[m_current].isNew) {
        m_error = QStringLiteral("no new row with the field %1").arg(name);
        m_writeFailed = true;
        return false;
    }
    Value value;
    // Non-date columns take the text as it stands. A date or time column given blank text keeps a
    // default Value; other text there is normalized by StoredMoment.
    if (!m_columns[column].isDateTime) {
        value = {text, false};
    } else if (!text.trimmed().isEmpty()) {
        const std::optional<QString> stored = StoredMoment(text);
        if (!stored) {
            m_error = QStringLiteral("%1 is not a date or time: %2").arg(name, text);
            m_writeFailed = true;
            return false;
        }
        value = {*stored, false};
    }
    m_rows[m_current].values[column] = value;
    return true;
}

bool RecordSet::update()
{
    // The indexes are collected in ascending order, which the removal in discard relies on.
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].isNew)
            pending.append(i);
    }
    const auto discard = [&](const QString &what) {
        m_error = what;
        // Removing from the back keeps the earlier indexes valid.
        for (qsizetype i = pending.size() - 1; i >= 0; --i)
            m_rows.removeAt(pending[i]);
        // The current row is kept within the rows that remain.
        m_current = qMin(m_current, m_rows.size());
        m_writeFailed = false;
        return false;
    };
    // One failed setFieldText since the last open, close or update discards every pending row
    // without writing any.
    if (m_writeFailed)
        return discard(m_error);
    if (pending.isEmpty())
        return true;
    sqlite3 *db = m_connection ? m_connection->m_db : nullptr;
    if (!db)
        return discard(ErrorOf(nullptr));
    // Every column must come from the same table, as with "select * from 铃声"; that table is the
    // one the INSERT writes to.
    const QString table = m_columns.isEmpty() ? QString() : m_columns[0].table;
    QStringList names, marks;
    for (const Column &column : m_columns) {
        if (column.table.isEmpty() || column.table != table)
            return discard(QStringLiteral("the query's columns are not those of one table"));
        names.append(Quoted(column.name));
        marks.append(QStringLiteral("?"));
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Quoted(table), names.join(u','), marks.join(u','))
                               .toUtf8();

    // A savepoint, so that the rows land together also inside a transaction
    // that the caller holds open.
    if (!m_connection->execute(QStringLiteral("SAVEPOINT record_set_update")))
        return discard(m_connection->lastError());
    sqlite3_stmt *statement = nullptr;
    // Prepared once and reset for each row; a failed prepare skips the loop and goes to the
    // rollback below.
    bool ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) == SQLITE_OK;
    for (qsizetype i = 0; ok && i < pending.size(); ++i) {
        const Row &row = m_rows[pending[i]];
        sqlite3_reset(statement);
        // A value that cannot be bound (longer than the database takes) would
        // leave its column null and the row stored without it.
        for (int c = 0; ok && c < m_columns.size(); ++c) {
            const Value &value = row.values[c];
            if (value.isNull) {
                ok = sqlite3_bind_null(statement, c + 1) == SQLITE_OK;
            } else {
                const QByteArray bytes = value.text.toUtf8();
                // SQLite takes the length as an int, so text longer than that fails the row
                // instead of being cut short.
                ok = bytes.size() <= std::numeric_limits<int>::max()
                     && sqlite3_bind_text(statement, c + 1, bytes.constData(), int(bytes.size()),
                                          SQLITE_TRANSIENT)
                            == SQLITE_OK;
            }
        }
        ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    }
    // The message is read before the statement is finalized.
    const QString error = ErrorOf(db);
    sqlite3_finalize(statement);
    if (!ok) {
        // Rolling back to the savepoint undoes only these inserts, and the release removes it; an
        // outer transaction stays open.
        m_connection->execute(QStringLiteral("ROLLBACK TO record_set_update; RELEASE record_set_update"));
        return discard(error);
    }
    if (!m_connection->execute(QStringLiteral("RELEASE record_set_update"))) {
        m_connection->execute(QStringLiteral("ROLLBACK TO record_set_update; RELEASE record_set_update"));
        return discard(m_connection->lastError());
    }
    // The stored rows stay in m_rows as ordinary rows, so another update does not insert them
    // again.
    for (qsizetype i : pending)
        m_rows[i].isNew = false;
    return true;
}

} // namespace platform
