// Editing a DataSet: the edit buffer, the states and the update statements.
#include "dataset.h"

#include "dbconnection.h"
#include "dberror.h"
#include "sqlparams.h"
#include "updatesql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// A value as it is bound to a write statement. Empty texts must stay empty
// (the driver binds a null QString as NULL), zero dates stay zero dates.
QVariant BindValue(FieldType type, const QVariant &v)
{
    if (!v.isValid())
        return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::Decimal: {
        const QString s = v.toString();
        return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
    }
    case FieldType::Blob: {
        const QByteArray b = v.toByteArray();
        return b.isNull() ? QVariant(QByteArray("")) : QVariant(b);
    }
    case FieldType::Date:
        return v.toDate().isValid() ? v : QVariant(QStringLiteral("0000-00-00"));
    case FieldType::DateTime:
        return v.toDateTime().isValid() ? v : QVariant(QStringLiteral("0000-00-00 00:00:00"));
    case FieldType::Time:
        return v.typeId() == QMetaType::QTime ? QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"))) : v;
    case FieldType::Boolean:
        return QVariant(v.toBool() ? 1 : 0);
    default:
        return v;
    }
}

} // namespace

void DataSet::Edit()
{
    RequireActive("edit");
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_view.isEmpty()) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    m_old = m_rows[m_view[m_cur]];
    m_buffer = m_old;
    m_modified = false;
    SetState(DataSetState::Edit);
    if (AfterEdit)
        AfterEdit(*this);
}

void DataSet::Insert()
{
    InsertRow(false);
}

void DataSet::Append()
{
    InsertRow(true);
}

void DataSet::InsertRow(bool append)
{
    RequireActive("insert into");
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    const int n = FieldCount();
    // A new row goes before the current one, or after the last.
    const int pos = append ? int(m_view.size()) : qMax(m_cur, 0);
    if (!m_disableCount)
        Q_EMIT RowAboutToBeInserted(pos);
    m_rows.push_back(Row(n));
    m_view.insert(pos, int(m_rows.size()) - 1);
    m_buffer = Row(n);
    m_old = Row(n);
    m_cur = pos;
    m_bof = m_eof = false;
    SetState(DataSetState::Insert);
    if (!m_disableCount)
        Q_EMIT RowInserted(pos);
    NotifyScroll();
    if (OnNewRecord)
        OnNewRecord(*this);
    // Defaults filled in for a new row do not count as the user's change.
    m_modified = false;
    if (AfterInsert)
        AfterInsert(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::SetFieldValue(DataField *field, const QVariant &value)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw std::logic_error(
            QStringLiteral("%1: not in edit or insert mode").arg(objectName()).toStdString());
    m_buffer[field->Index()] = value;
    m_modified = true;
    if (!m_disableCount) {
        Q_EMIT DataChanged(field);
        Q_EMIT RowChanged(m_cur);
    }
}

void DataSet::CheckBrowseMode()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

void DataSet::Post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // A read aside under way may miss this row; texts made with the rows do.
    ++m_changes;
    m_hasAsideTexts = false;
    if (BeforePost)
        BeforePost(*this);
    const bool inserting = m_state == DataSetState::Insert;
    const QString sql = !m_update ? QString() : inserting ? m_update->InsertSQL() : m_update->ModifySQL();
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(0, QStringLiteral("%1: no statement to %2 the row")
                                    .arg(objectName(), inserting ? QLatin1String("insert") : QLatin1String("update")));
    Row row = m_buffer;
    try {
        EnsureLink();
        ExecWrite(sql, row, m_old, inserting);
    } catch (const EDatabaseError &e) {
        // The edit stays in the buffer whatever happened, so that it can be
        // posted again once the link stands.
        const EDatabaseError error = WriteError(e);
        if (OnPostError)
            OnPostError(*this, error);
        throw error;
    }
    // Written: the row takes the buffer, then what the server made of it.
    const int storage = m_view[m_cur];
    const Row old = m_old;
    m_rows[storage] = row;
    m_buffer.clear();
    m_old.clear();
    m_modified = false;
    SetState(DataSetState::Browse);
    if (m_update && !m_update->RefreshSQL().trimmed().isEmpty()) {
        try {
            RefreshRow(m_rows[storage], old);
        } catch (...) {
            NotifyRow(m_cur);
            throw;
        }
    }
    NotifyRow(m_cur);
    if (!m_disableCount)
        Q_EMIT DataChanged(nullptr);
    if (AfterPost)
        AfterPost(*this);
}

void DataSet::RemoveCurrentRow()
{
    const int pos = m_cur;
    const int storage = m_view[pos];
    if (!m_disableCount)
        Q_EMIT RowAboutToBeRemoved(pos);
    if (storage == int(m_rows.size()) - 1)
        m_rows.pop_back();
    else
        m_rows[storage] = Row(); // an empty row marks a deleted one
    m_view.removeAt(pos);
    m_cur = m_view.isEmpty() ? -1 : qMin(pos, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.isEmpty();
    if (!m_disableCount)
        Q_EMIT RowRemoved(pos);
}

void DataSet::Cancel()
{
    if (m_state == DataSetState::Edit) {
        m_buffer.clear();
        m_old.clear();
        m_modified = false;
        SetState(DataSetState::Browse);
        NotifyRow(m_cur);
        if (!m_disableCount)
            Q_EMIT DataChanged(nullptr);
    } else if (m_state == DataSetState::Insert) {
        m_buffer.clear();
        m_old.clear();
        m_modified = false;
        SetState(DataSetState::Browse);
        RemoveCurrentRow();
        NotifyScroll();
    } else {
        return;
    }
    if (AfterCancel)
        AfterCancel(*this);
}

void DataSet::Delete()
{
    RequireActive("delete from");
    ++m_changes;
    m_hasAsideTexts = false;
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    CheckBrowseMode();
    if (m_view.isEmpty())
        throw std::logic_error(QStringLiteral("%1: cannot delete from an empty data set").arg(objectName()).toStdString());
    if (BeforeDelete)
        BeforeDelete(*this);
    const QString sql = m_update ? m_update->DeleteSQL() : QString();
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(0, QStringLiteral("%1: no statement to delete the row").arg(objectName()));
    Row row = m_rows[m_view[m_cur]];
    try {
        EnsureLink();
        ExecWrite(sql, row, row, false);
    } catch (const EDatabaseError &e) {
        const EDatabaseError error = WriteError(e);
        if (OnDeleteError)
            OnDeleteError(*this, error);
        throw error;
    }
    RemoveCurrentRow();
    NotifyScroll();
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// ---------------------------------------------------------------- update statements

// A write is never repeated here: whether a statement cut off by a lost link
// ran, and what became of a transaction around it, only the caller can judge.
// A connection closed by a reconnect that failed (the server was away) is
// opened again before the next write; failing, it says the server cannot be
// reached.
void DataSet::EnsureLink()
{
    if (m_connection && !m_connection->IsConnected())
        m_connection->Connect();
}

EDatabaseError DataSet::WriteError(const EDatabaseError &e)
{
    if (!e.IsConnectionLost() || !m_connection)
        return e;
    try {
        m_connection->Reconnect();
    } catch (const EDatabaseError &reconnect) {
        return reconnect;
    }
    EDatabaseError relinked(e);
    relinked.SetRelinked(true);
    return relinked;
}

QVariant DataSet::WriteParam(const QString &name, const Row &newValues, const Row &oldValues, const QString &sql) const
{
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
        if (const DataField *f = FindField(name.mid(4)))
            return BindValue(f->Type(), oldValues.at(f->Index()));
    }
    if (const DataField *f = FindField(name))
        return BindValue(f->Type(), newValues.at(f->Index()));
    if (HasParam(name))
        return Param(name);
    throw EDatabaseError(0, QStringLiteral("%1: Parameter '%2' not found").arg(objectName(), name), sql);
}

void DataSet::ExecWrite(const QString &sql, Row &newValues, const Row &oldValues, bool isInsert)
{
    if (!m_connection)
        throw EDatabaseError(0, QStringLiteral("The data set has no connection"), sql);
    const QChar marker = m_update && !m_update->ParamChar().isNull() ? m_update->ParamChar() : m_paramChar;
    const SqlParams parsed = SqlParams::Parse(sql, marker);
    QSqlQuery q(m_connection->Db());
    if (!q.prepare(parsed.text))
        ThrowSqlError(q.lastError(), sql);
    QList<const DataField *> texts; // text fields whose value the column might not hold
    for (const QString &name : parsed.names) {
        const QVariant value = WriteParam(name, newValues, oldValues, sql);
        q.addBindValue(value);
        const DataField *f = FindField(name);
        if (f && f->Type() == FieldType::String && MayNotHold(*f, value.toString()))
            texts << f;
    }
    // The server cuts or changes a text its column cannot hold with no more
    // than a warning. Such a write runs where it can be undone, and is undone
    // when the server warned about one of its texts.
    const auto exec = [&](const QString &text) {
        QSqlQuery x(m_connection->Db());
        if (!x.exec(text))
            ThrowSqlError(x.lastError(), text);
        return x;
    };
    bool inTransaction = false;
    if (!texts.isEmpty()) {
        QSqlQuery t = exec(QStringLiteral("SELECT @@in_transaction"));
        inTransaction = t.next() && t.value(0).toInt() != 0;
        exec(inTransaction ? QStringLiteral("SAVEPOINT ky_text_check") : QStringLiteral("START TRANSACTION"));
    }
    const auto undo = [&] {
        try {
            exec(inTransaction ? QStringLiteral("ROLLBACK TO SAVEPOINT ky_text_check") : QStringLiteral("ROLLBACK"));
        } catch (const EDatabaseError &) {
            // The link is gone: the server undoes the open transaction itself.
        }
    };
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        if (!texts.isEmpty())
            undo();
        ThrowSqlError(error, sql);
    }
    if (!texts.isEmpty()) {
        std::optional<ETextNotHeld> refused;
        QSqlQuery w = exec(QStringLiteral("SHOW WARNINGS"));
        while (w.next() && !refused) {
            const int code = w.value(1).toInt();
            const QString message = w.value(2).toString();
            // 1265 "Data truncated for column 'c'", 1406 "Data too long for column 'c'",
            // 1366 "Incorrect string value: ... for column `db`.`t`.`c`".
            if (code != 1265 && code != 1406 && code != 1366)
                continue;
            for (const DataField *f : texts) {
                const bool named = message.contains(QLatin1Char('\'') + f->Name() + QLatin1Char('\''), Qt::CaseInsensitive)
                                   || message.contains(QLatin1Char('`') + f->Name() + QLatin1Char('`'), Qt::CaseInsensitive);
                const bool anyText = code == 1366 && message.startsWith(QLatin1String("Incorrect string value"));
                if (!named && !(anyText && f == texts.constLast()))
                    continue;
                refused.emplace(code == 1366 ? ETextNotHeld::CharacterNotHeld : ETextNotHeld::TooLong, f->Name(),
                                f->DisplayLabel(), f->Size(), message);
                break;
            }
        }
        if (refused) {
            undo();
            throw *refused;
        }
        exec(inTransaction ? QStringLiteral("RELEASE SAVEPOINT ky_text_check") : QStringLiteral("COMMIT"));
    }
    if (!isInsert)
        return;
    // A new row's auto-increment key comes from the server.
    const QVariant id = q.lastInsertId();
    if (!id.isValid() || id.toLongLong() == 0)
        return;
    for (const DataField *f : m_fields) {
        QVariant &v = newValues[f->Index()];
        if (f->IsAutoIncrement() && (!v.isValid() || v.toLongLong() == 0)) {
            v = DataField::ToCanonical(f->Type(), id);
            break;
        }
    }
}

bool DataSet::MayNotHold(const DataField &field, const QString &text)
{
    // Every column holds Latin-1 text within its size; anything else is for
    // the server to judge (the column's character set is its own).
    if (field.Size() > 0 && text.size() > field.Size())
        return true;
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}

void DataSet::RefreshRow(Row &row, const Row &oldValues)
{
    const QString sql = m_update->RefreshSQL();
    const QChar marker = !m_update->ParamChar().isNull() ? m_update->ParamChar() : m_paramChar;
    const SqlParams parsed = SqlParams::Parse(sql, marker);
    QSqlQuery q(m_connection->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q.prepare(parsed.text);
    if (ok) {
        for (const QString &name : parsed.names)
            q.addBindValue(WriteParam(name, row, oldValues, sql));
        ok = q.exec();
    }
    if (!ok)
        ThrowSqlError(q.lastError(), sql);

    // Which columns of the answer are fields of this data set.
    const QSqlRecord rec = q.record();
    QList<int> target(rec.count(), -1);
    for (int c = 0; c < rec.count(); ++c)
        if (const DataField *f = FindField(rec.fieldName(c)))
            target[c] = f->Index();
    auto read = [&] {
        Row r = row;
        QList<bool> present(FieldCount(), false);
        for (int c = 0; c < rec.count(); ++c) {
            if (target[c] < 0)
                continue;
            r[target[c]] = DataField::ToCanonical(m_fields[target[c]]->Type(), q.value(c));
            present[target[c]] = true;
        }
        return std::make_pair(r, present);
    };
    // The statement may answer with more than the written row (a list
    // statement used as the refresh statement): only the row that is the
    // written one (same key, else same auto-increment value, else every value
    // the row had) may replace it.
    QList<int> keys;
    for (const QString &name : m_keyFields)
        if (const DataField *f = FindField(name))
            keys << f->Index();
    if (keys.isEmpty())
        for (const DataField *f : m_fields)
            if (f->IsAutoIncrement())
                keys << f->Index();
    QList<int> cols = keys;
    if (cols.isEmpty())
        for (int i = 0; i < FieldCount(); ++i)
            cols << i;
    int rows = 0;
    Row first;
    while (q.next()) {
        auto [candidate, present] = read();
        if (++rows == 1)
            first = candidate;
        bool same = true;
        bool compared = false;
        for (int i : cols) {
            if (!present[i])
                continue;
            compared = true;
            if (candidate[i] != row[i]) {
                same = false;
                break;
            }
        }
        if (same && compared) {
            row = candidate;
            return;
        }
    }
    // One row and nothing to check it by: it is the written row as the server now has it.
    if (rows == 1 && keys.isEmpty())
        row = first;
}
