#pragma once

#include "datafield.h"
#include "filterexpression.h"
#include "updatesql.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class EDatabaseError;
class QThread;
struct AsideRows;
struct RowTextJob;

class MasterLink;

enum class DataSetState { Inactive, Browse, Edit, Insert };

/// A position in a data set that outlives a re-query: the row's key values
/// (the key fields when set, else every value of the row).
struct DataBookmark
{
    QList<QVariant> values;
    int storage = -1;
    quint64 generation = 0;
    bool IsNull() const { return storage < 0; }
};

/// The rows of one SQL statement, held in memory with a current row, the way
/// every list window works with its data: open, re-query, walk the rows, edit
/// one row at a time in an edit buffer and write it back through the update
/// statements the window gives (UpdateSql), sort and filter on the client.
///
/// Rows are kept in fetch order; sorting and filtering only rearrange a list of
/// row numbers, so they never lose a row or an edit. Named parameters in the
/// statement use a marker character (':' by default) and are bound, never
/// pasted into the text.
///
/// Window code hooks the events (public std::function members, named as the
/// window handlers expect); grids and data-aware controls follow the signals,
/// which DisableControls() holds back until the matching EnableControls().
/// Failures are thrown: EDatabaseError from the server, std::invalid_argument
/// for values that do not convert, std::logic_error for misuse (editing a
/// closed data set).
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum LocateOption { LocateCaseInsensitive = 0x1, LocatePartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    /// How a detail follows its master: by re-running its statement with the
    /// master's values as parameters, or by showing only its rows whose link
    /// fields equal the master's.
    enum class MasterLinkMode { Requery, Filter };

    using Event = std::function<void(DataSet &)>;
    using ErrorEvent = std::function<void(DataSet &, const EDatabaseError &)>;
    using FilterEvent = std::function<bool(DataSet &)>;

    explicit DataSet(DbConnection *connection = nullptr, QObject *parent = nullptr);
    ~DataSet() override;

    DbConnection *Connection() const { return m_connection; }
    void SetConnection(DbConnection *connection) { m_connection = connection; }

    QString SQL() const { return m_sql; }
    /// Sets the statement; an open data set is closed. Parameter values of
    /// names that stay are kept.
    void SetSQL(const QString &sql);
    QChar ParamChar() const { return m_paramChar; }
    void SetParamChar(QChar marker);
    QStringList ParamNames() const;
    bool HasParam(const QString &name) const;
    QVariant Param(const QString &name) const;
    /// Throws std::invalid_argument for a name the statement does not use.
    void SetParam(const QString &name, const QVariant &value);

    UpdateSql *UpdateObject() const { return m_update; }
    void SetUpdateObject(UpdateSql *update) { m_update = update; }
    /// Key fields, separated by ';', by which bookmarks find a row again.
    QString KeyFields() const { return m_keyFields.join(QLatin1Char(';')); }
    void SetKeyFields(const QString &fields);

    // --- opening
    void Open();
    void Close();
    /// Runs the statement again; the cursor goes to the first row. Sort order,
    /// filter and fields stay.
    void Refresh();
    /// How a read on a connection of its own ended (RefreshAside).
    enum class AsideResult { Installed, Stale, Failed };
    /// Reads the rows again on a connection of its own, in another thread,
    /// while this thread goes on. When they have arrived and nothing was
    /// read, written or changed here meanwhile (statement, parameters), they
    /// take the place of the old ones as Refresh puts them (Installed),
    /// together with their search texts (TakeRowTexts); otherwise they are
    /// dropped (Stale). Failed: the read did not work there; the rows stay,
    /// and the error is an ordinary read's to report. Done runs on this
    /// thread afterwards. With a Needle (upper-cased as the texts are), the
    /// rows whose text holds it are found there too (TakeRowTexts). Returns
    /// false, with nothing started, when the rows
    /// must be read on this connection: a procedure call, a statement naming
    /// a temporary table of the connection, a master or detail link, a row
    /// being edited, or a read aside still running.
    bool RefreshAside(std::function<void(AsideResult)> Done, const QString &Needle = QString());
    /// Starts making the search texts of the rows held (as AppendStoredRowText
    /// makes them, upper-cased a to z) on another thread, so that the window
    /// goes on meanwhile; TakeRowTexts hands them over once made, for as long
    /// as nothing was read or written since. Nothing when they are on their
    /// way already or came with the rows read aside.
    void MakeRowTextsAside();
    /// Whether texts started by MakeRowTextsAside for the rows held are still
    /// being made (TakeRowTexts with Wait waits for them).
    bool MakingRowTexts() const;
    bool ReadingAside() const { return m_aside != nullptr; }
    /// Hands over the search texts made with the rows of the last read aside
    /// or by MakeRowTextsAside: RecordText('|', true) of every stored row, one
    /// after another, and where each ends; false when there are none for the
    /// rows held (or, without Wait, when they are still being made).
    /// With Matches: the needle the read was given (Needle) and, per stored
    /// row, whether its text holds it (empty without a needle).
    bool TakeRowTexts(QString &texts, std::vector<qsizetype> &ends, QString *Needle = nullptr,
                      std::vector<char> *Matches = nullptr, bool Wait = false);
    bool Active() const { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }

    // --- fields
    int FieldCount() const { return int(m_fields.size()); }
    DataField *Field(int index) const { return m_fields.at(index); }
    const QList<DataField *> &Fields() const { return m_fields; }
    /// Case-insensitive; null when there is no such field.
    DataField *FindField(const QString &name) const;
    /// Throws std::invalid_argument when there is no such field.
    DataField *FieldByName(const QString &name) const;

    // --- cursor (RecNo is 1-based; 0 when there is no row)
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    int RecNo() const { return m_cur + 1; }
    void SetRecNo(int recNo);
    int RecordCount() const { return int(m_view.size()); }
    bool IsEmpty() const { return m_view.isEmpty(); }
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }

    DataBookmark GetBookmark() const;
    bool BookmarkValid(const DataBookmark &bookmark) const;
    /// Goes to the bookmarked row; false (and no move) when it is gone.
    bool GotoBookmark(const DataBookmark &bookmark);
    /// Goes to the first row whose fields ("a;b") equal the values (one value,
    /// or a QVariantList for several fields); false and no move when none does.
    bool Locate(const QString &fields, const QVariant &values, LocateOptions options = {});

    // --- editing
    void Edit();
    /// A new row before the current one / at the end.
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    /// Posts a pending edit that changed something, cancels one that did not.
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }

    // --- sort and filter
    /// Stable client-side sort by one field; nulls first.
    void SortBy(const QString &field, bool ascending = true);
    void ClearSort();
    QString SortedField() const { return m_sortField; }
    bool SortAscending() const { return m_sortAscending; }

    /// Whether OnFilterRecord decides which rows show.
    bool Filtered() const { return m_filtered; }
    /// Without applyNow the shown rows stay as they are until the filter is
    /// applied (ApplyFilter, a read); the search box uses this to filter when
    /// its timer fires.
    void SetFiltered(bool filtered, bool applyNow = true);
    /// The filter expression ("field = 'x' and ..."); applies whenever it is
    /// not empty. Throws std::invalid_argument when it does not parse.
    QString FilterText() const { return m_filterText; }
    void SetFilterText(const QString &text);
    /// Runs the filters again over the fetched rows (e.g. after the state the
    /// record filter reads has changed); the cursor goes to the first row.
    void ApplyFilter();

    // --- master and detail
    void SetMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields = QString(),
                         MasterLinkMode mode = MasterLinkMode::Requery);
    void ClearMasterSource();
    DataSet *MasterSource() const;

    // --- notifications of controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    /// Value of a field in a shown row (0-based), for grids: the edit buffer
    /// for the row being edited.
    QVariant ValueAt(int row, int field) const;
    /// The plain text of every field of the current row (hidden ones too),
    /// each followed by the separator: what the list windows' search looks in.
    /// With upperCase the letters a to z (only those) are upper-cased.
    QString RecordText(QChar separator = QLatin1Char('|'), bool upperCase = false) const;
    /// How many rows were read (deleted ones included): the places FilterRow
    /// gives run from 0 to this.
    int StoredRowCount() const { return int(m_rows.size()); }
    /// Appends the text RecordText gives, not upper-cased, of the row read at
    /// a place (see FilterRow); a deleted row appends nothing.
    void AppendStoredRowText(int storedRow, QString &out, QChar separator = QLatin1Char('|')) const;
    /// Upper-cases the letters a to z (only those) of text from a place on:
    /// how the search texts and the searched-for text are compared.
    static void UpperCaseAscii(QString &text, qsizetype from = 0);

    // --- events
    Event AfterOpen, AfterRefresh, AfterClose, BeforePost, AfterPost, BeforeDelete, AfterDelete, BeforeInsert,
        AfterInsert, OnNewRecord, BeforeEdit, AfterEdit, AfterCancel, AfterScroll;
    /// Called with the failure before it is thrown on; the handler may throw
    /// something else instead (a silent abort, say). The row stays as it was.
    ErrorEvent OnPostError, OnDeleteError;
    /// Decides, while Filtered, whether a row shows; the fields read the row
    /// under test.
    FilterEvent OnFilterRecord;
    /// While OnFilterRecord runs: the row under test as its place among the
    /// rows read (stable until the next read or post); -1 otherwise. Lets a
    /// filter keep what it works out per row.
    int FilterRow() const { return m_filterRow; }
    /// Changes whenever the rows are read from the server again.
    quint64 Generation() const { return m_generation; }

Q_SIGNALS:
    void StateChanged();
    /// A field of the current row changed (field), or the whole row is another
    /// one (null).
    void DataChanged(DataField *field);
    /// The current row moved (0-based, -1 when there is none).
    void Scrolled(int row);
    /// Rows or fields changed as a whole (open, close, refresh, sort, filter).
    void Reset();
    /// A row is about to be shown at (removed from) a place, and now is (was).
    void RowAboutToBeInserted(int row);
    void RowInserted(int row);
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);
    void RowChanged(int row);

private:
    using Row = QList<QVariant>;
    friend class DataField;
    friend class MasterLink;

    QVariant CurrentValue(int field) const;
    const QList<QVariant> *CurrentRowValues() const;
    void SetFieldValue(DataField *field, const QVariant &value);
    void FieldLayoutChanged();

    void Fetch();
    AsideResult InstallAside(AsideRows &read, quint64 changes, const QString &sql,
                             const QList<QVariant> &values);
    void BuildFields(const class QSqlRecord &record);
    void RebuildView();
    void SortView();
    bool Accept(int storage);
    void ClearRows();
    void SetState(DataSetState state);
    void MoveTo(int pos, bool force = false);
    void RequireActive(const char *what) const;
    int FindRow(const QList<int> &fields, const QList<QVariant> &values, LocateOptions options) const;
    int ViewPos(int storage) const;
    QList<QVariant> BookmarkValues(const Row &row) const;
    void ExecWrite(const QString &sql, Row &newValues, const Row &oldValues, bool isInsert);
    /// True when Text might not be held as it is by the column of Field.
    static bool MayNotHold(const DataField &field, const QString &text);
    /// The error a failed write reports. When the link was lost it is
    /// re-established first: the error then says so (Relinked), or is the
    /// reconnect's own error when the server cannot be reached.
    EDatabaseError WriteError(const EDatabaseError &e);
    void EnsureLink();
    QVariant WriteParam(const QString &name, const Row &newValues, const Row &oldValues, const QString &sql) const;
    void RefreshRow(Row &row, const Row &oldValues);
    QList<int> KeyIndexes() const;
    bool KeyEquals(const Row &row, const QList<int> &keys, const QList<QVariant> &values) const;
    void RemoveCurrentRow();
    void InsertRow(bool append);

    void NotifyScroll();
    void NotifyReset();
    void NotifyRow(int row);

    DbConnection *m_connection;
    QString m_sql;
    QChar m_paramChar = QLatin1Char(':');
    QStringList m_paramNames;
    QList<QVariant> m_paramValues;
    QPointer<UpdateSql> m_update;
    QStringList m_keyFields;

    QList<DataField *> m_fields;
    std::vector<Row> m_rows;      // fetch order; an empty row is a deleted one
    QList<int> m_view;            // shown rows, as indexes into m_rows
    int m_cur = -1;               // position in m_view
    bool m_bof = true;
    bool m_eof = true;
    quint64 m_generation = 0;
    quint64 m_changes = 0;        // reads, writes and closes: a read aside started before one is stale
    QThread *m_aside = nullptr;   // the read aside under way
    std::shared_ptr<RowTextJob> m_textJob; // search texts being made on another thread (MakeRowTextsAside)
    QString m_asideTexts;         // search texts of the rows read aside (TakeRowTexts)
    std::vector<qsizetype> m_asideEnds;
    QString m_asideNeedle;
    std::vector<char> m_asideMatches;
    bool m_hasAsideTexts = false;

    DataSetState m_state = DataSetState::Inactive;
    Row m_buffer;
    Row m_old;
    bool m_modified = false;
    int m_filterRow = -1;         // the row under test while filtering

    QString m_sortField;
    bool m_sortAscending = true;
    bool m_filtered = false;
    QString m_filterText;
    FilterExpression m_filterExpr;

    MasterLink *m_masterLink = nullptr;   // the link of this data set as a detail
    QList<MasterLink *> m_detailLinks;    // links of the details of this data set
    void NotifyDetails();
    int m_disableCount = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataSet::LocateOptions)
