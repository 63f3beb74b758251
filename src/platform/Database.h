#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace platform {

// A connection to one password-protected database file (SQLite encrypted by
// SQLCipher). Opening checks the password at once by reading the file's
// schema, so a missing file, a wrong password and a file that is not a
// database all show as a connection that did not open; none of them creates
// or changes a file.
class DbConnection
{
public:
    enum class Mode {
        ReadOnly,  // for loading; the file is written only to undo a write cut off by a crash
        ReadWrite, // an existing file, read and written
        Create,    // a new file, readable by its owner only; fails when the path exists
    };

    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Closes an earlier connection first. Returns false (and stays closed)
    // when the file cannot be opened with this password.
    bool open(const QString &path, const QString &password, Mode mode = Mode::ReadOnly);
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // Runs statements that return no rows, one after another; stops at the
    // first that fails.
    bool execute(const QString &sql);

    // A group of changes that lands whole or not at all.
    bool beginTransaction();
    bool commit();
    bool rollback();

    // Encrypts the whole file anew under another password; the old one no
    // longer opens it. Needs a ReadWrite connection.
    bool changePassword(const QString &newPassword);

    QString lastError() const { return m_error; }

private:
    friend class RecordSet;
    bool fail(const QString &what);

    sqlite3 *m_db = nullptr;
    QString m_error;
};

// The rows of one query, read whole when the query is opened, with a current
// row that moves forward; and new rows added to the query's table.
//
// Every value is handed out as text; a null reads as "". A column declared
// as a date-time holds a moment: a text written to it is taken as a time of
// day ("8:00:00", "8:00"), a date ("2024-1-5", "2024/1/5") or both, one blank
// between, and stored so that ordering by the column orders by the moment.
// A time of day alone is the moment on the day 1899-12-30, which sorts before
// every real date. It reads back as "HH:MM:SS" when it is a time of day alone
// and as "YYYY-MM-DD HH:MM:SS" otherwise.
class RecordSet
{
public:
    RecordSet() = default;

    // The connection that the queries and the new rows go through; it must
    // outlive the record set's use of it.
    void attach(DbConnection &connection);

    // Runs the query and reads all its rows; the first row becomes current.
    // Returns false when the query fails (no open connection, a wrong
    // password, no such table or column); the record set is then empty.
    bool open(const QString &query);
    bool isOpen() const { return m_open; }
    void close();

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_columns.size()); }
    // Name of the column at `index` counted from 0; "" past the last.
    QString fieldName(int index) const;
    QStringList fieldNames() const;

    // The current row's value; "" for a null, for an unknown column and when
    // there is no current row.
    QString fieldText(const QString &name) const;
    QString fieldText(int index) const;

    void moveFirst() { m_current = 0; }
    void moveNext();
    // True when there is no current row (past the last, or no rows at all).
    bool isEof() const { return m_current >= m_rows.size(); }

    // Starts a new row of the query's table, all fields null; it becomes the
    // current row. New rows are stored by update().
    void addNew();
    // Sets a field of the current new row. Returns false for an unknown
    // column, for a row that is not new, or for a text that a date-time
    // column does not take; update() then stores nothing.
    bool setFieldText(const QString &name, const QString &text);
    // Stores every new row in one step: all of them or, on failure, none.
    bool update();

    QString lastError() const { return m_error; }

private:
    struct Value {
        QString text;
        bool isNull = true;
    };
    struct Row {
        QList<Value> values;
        bool isNew = false;
    };
    struct Column {
        QString name;
        QString table;
        bool isDateTime = false;
    };

    int columnIndex(const QString &name) const;
    QString valueText(int column) const;

    DbConnection *m_connection = nullptr;
    QList<Column> m_columns;
    QList<Row> m_rows;
    qsizetype m_current = 0;
    bool m_open = false;
    bool m_writeFailed = false;
    QString m_error;
};

} // namespace platform
