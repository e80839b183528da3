// The shown rows of a DataSet: filters, sort order, bookmarks and Locate.
#include "dataset.h"

#include "masterlink.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Clears the row under test even when the record filter throws.
struct FilterRowGuard
{
    int &slot;
    // The constructor marks the storage row under test, and the destructor sets the slot back to
    // -1. This happens whether OnFilterRecord returns or throws.
    FilterRowGuard(int &s, int row) : slot(s) { slot = row; }
    ~FilterRowGuard() { slot = -1; }
};

double SortNumber(FieldType type, const QVariant &v)
{
    switch (type) {
    case FieldType::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? double(d.toJulianDay()) : -1e300; // the zero date before every date
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? double(dt.toMSecsSinceEpoch()) : -1e300;
    }
    case FieldType::Time:
        // A QTime orders by milliseconds since midnight. A text duration goes below every time of
        // day if it starts with '-', and above every time of day otherwise.
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().msecsSinceStartOfDay();
        return v.toString().startsWith(QLatin1Char('-')) ? -1e299 : 1e299; // durations outside the day
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        return v.toDouble(); // integers, floats and exact decimal texts alike
    }
}

} // namespace

bool DataSet::Accept(int storage)
{
    const Row &row = m_rows[storage];
    // RemoveCurrentRow marks a deleted row by leaving an empty row in its place, so such rows are
    // never shown.
    if (row.isEmpty())
        return false;
    if (!m_filterExpr.IsEmpty() && !m_filterExpr.Matches(row))
        return false;
    if (m_masterLink && !m_masterLink->Accept(row))
        return false;
    // The record filter runs last, and only when filtering is switched on. While it runs,
    // m_filterRow holds the storage index being tested, because that row is not the current one.
    if (m_filtered && OnFilterRecord) {
        FilterRowGuard guard(m_filterRow, storage);
        return OnFilterRecord(*this);
    }
    return true;
}

void DataSet::RebuildView()
{
    m_view.clear();
    m_view.reserve(qsizetype(m_rows.size()));
    for (int s = 0; s < int(m_rows.size()); ++s)
        if (Accept(s))
            m_view.append(s);
    // The view is built in storage order and then sorted. The cursor goes to the first row, with
    // m_bof set even when rows exist.
    SortView();
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    NotifyReset();
}

void DataSet::SortView()
{
    const DataField *field = m_sortField.isEmpty() ? nullptr : FindField(m_sortField);
    // An unknown sort field, or a view of fewer than two rows, leaves the order as it is.
    if (!field || m_view.size() < 2)
        return;
    const int col = field->Index();
    const FieldType type = field->Type();
    const int n = int(m_view.size());
    std::vector<int> order(n);
    std::vector<bool> isNull(n);
    for (int k = 0; k < n; ++k) {
        order[k] = k;
        isNull[k] = !m_rows[m_view[k]].at(col).isValid();
    }
    // Keys are worked out once per row, then the positions are sorted by them.
    auto sortBy = [&](const auto &keys) {
        const bool asc = m_sortAscending;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // Invalid values come first when ascending and last when descending, and two nulls
            // keep their order. For example, ascending [3, null, 1] gives [null, 1, 3], and
            // descending gives [3, 1, null].
            if (isNull[a] || isNull[b])
                return asc ? (isNull[a] && !isNull[b]) : (isNull[b] && !isNull[a]);
            return asc ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    };
    if (type == FieldType::String || type == FieldType::Blob) {
        std::vector<QString> keys(n);
        for (int k = 0; k < n; ++k)
            if (!isNull[k])
                keys[k] = DataField::TextOf(type, m_rows[m_view[k]].at(col)).toCaseFolded();
        sortBy(keys);
    } else {
        std::vector<double> keys(n);
        for (int k = 0; k < n; ++k)
            if (!isNull[k])
                keys[k] = SortNumber(type, m_rows[m_view[k]].at(col));
        sortBy(keys);
    }
    QList<int> sorted;
    sorted.reserve(n);
    for (int k : order)
        sorted.append(m_view[k]);
    // m_cur is not adjusted here. SortBy finds the current row again, and RebuildView resets it.
    m_view = std::move(sorted);
}

void DataSet::SortBy(const QString &field, bool ascending)
{
    // While the data set is inactive, the name is only stored, and SortView later ignores a name
    // it cannot find.
    if (Active() && !FindField(field))
        FieldByName(field); // throws
    // A pending edit is posted or cancelled before the view is reordered, because the edit belongs
    // to the row at m_cur.
    CheckBrowseMode();
    m_sortField = field;
    m_sortAscending = ascending;
    if (!Active())
        return;
    // The current row stays current in its new place.
    const int storage = m_cur >= 0 ? m_view[m_cur] : -1;
    SortView();
    m_cur = storage >= 0 ? ViewPos(storage) : -1;
    NotifyReset();
}

void DataSet::ClearSort()
{
    m_sortField.clear();
    m_sortAscending = true;
    if (!Active())
        return;
    CheckBrowseMode();
    const int storage = m_cur >= 0 ? m_view[m_cur] : -1;
    // With no sort, the view is in ascending storage order, as RebuildView builds it. A row
    // inserted in the middle is stored last, so it moves to the end here.
    std::sort(m_view.begin(), m_view.end());
    m_cur = storage >= 0 ? ViewPos(storage) : -1;
    NotifyReset();
}

void DataSet::SetFiltered(bool filtered, bool applyNow)
{
    // Nothing happens when the flag is unchanged. With applyNow false, the view keeps its rows
    // until ApplyFilter is called.
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    if (Active() && applyNow)
        ApplyFilter();
}

void DataSet::SetFilterText(const QString &text)
{
    // Parsing and binding happen before anything is stored. If either one throws, the previous
    // text and expression stay in force.
    FilterExpression expr = FilterExpression::Parse(text);
    if (!m_fields.isEmpty())
        expr.Bind(m_fields);
    m_filterText = text;
    m_filterExpr = expr;
    if (Active())
        ApplyFilter();
}

void DataSet::ApplyFilter()
{
    RequireActive("filter");
    CheckBrowseMode();
    // RebuildView puts the cursor on the first row, so AfterScroll follows.
    RebuildView();
    if (AfterScroll)
        AfterScroll(*this);
}

int DataSet::ViewPos(int storage) const
{
    // The result is -1 when the storage row is not shown, because it is filtered out or deleted.
    return int(m_view.indexOf(storage));
}

// ---------------------------------------------------------------- bookmarks

QList<int> DataSet::KeyIndexes() const
{
    QList<int> keys;
    for (const QString &name : m_keyFields)
        if (const DataField *f = FindField(name))
            keys << f->Index();
    // When none of the key fields exist, every field is part of the key, so a bookmark matches
    // only a row with all the same values.
    if (keys.isEmpty())
        for (int i = 0; i < m_fields.size(); ++i)
            keys << i;
    return keys;
}

bool DataSet::KeyEquals(const Row &row, const QList<int> &keys, const QList<QVariant> &values) const
{
    // A deleted (empty) row never matches. A value list of another length also never matches,
    // which happens when the key fields changed after the bookmark was taken.
    if (row.isEmpty() || values.size() != keys.size())
        return false;
    for (int k = 0; k < keys.size(); ++k)
        if (row.at(keys[k]) != values[k])
            return false;
    return true;
}

QList<QVariant> DataSet::BookmarkValues(const Row &row) const
{
    QList<QVariant> values;
    for (int i : KeyIndexes())
        values << row.at(i);
    return values;
}

DataBookmark DataSet::GetBookmark() const
{
    DataBookmark bm;
    if (!Active() || m_cur < 0)
        return bm;
    bm.storage = m_view[m_cur];
    bm.values = BookmarkValues(m_rows[bm.storage]);
    bm.generation = m_generation;
    return bm;
}

bool DataSet::BookmarkValid(const DataBookmark &bookmark) const
{
    if (bookmark.IsNull() || !Active())
        return false;
    const QList<int> keys = KeyIndexes();
    // This is the fast path: the same generation, a storage slot that still holds the same key,
    // and a row that is shown. Otherwise the shown rows are searched by key value, so a bookmark
    // can still find its row after the generation changes.
    if (bookmark.generation == m_generation && bookmark.storage < int(m_rows.size())
        && KeyEquals(m_rows[bookmark.storage], keys, bookmark.values) && ViewPos(bookmark.storage) >= 0)
        return true;
    for (int s : m_view)
        if (KeyEquals(m_rows[s], keys, bookmark.values))
            return true;
    return false;
}

bool DataSet::GotoBookmark(const DataBookmark &bookmark)
{
    if (bookmark.IsNull())
        return false;
    RequireActive("move in");
    CheckBrowseMode();
    const QList<int> keys = KeyIndexes();
    int pos = -1;
    if (bookmark.generation == m_generation && bookmark.storage < int(m_rows.size())
        && KeyEquals(m_rows[bookmark.storage], keys, bookmark.values))
        pos = ViewPos(bookmark.storage);
    // If the key values are not unique, the first matching row in view order is taken.
    for (int k = 0; pos < 0 && k < m_view.size(); ++k)
        if (KeyEquals(m_rows[m_view[k]], keys, bookmark.values))
            pos = k;
    if (pos < 0)
        return false;
    MoveTo(pos);
    m_bof = m_eof = false;
    return true;
}

// ---------------------------------------------------------------- Locate

int DataSet::FindRow(const QList<int> &fields, const QList<QVariant> &values, LocateOptions options) const
{
    // Search values in the fields' own kinds; texts compare by the options.
    QList<QVariant> wanted;
    QList<bool> asText;
    for (int k = 0; k < fields.size(); ++k) {
        const FieldType type = m_fields[fields[k]]->Type();
        const bool text = type == FieldType::String;
        asText << text;
        if (text) {
            // A text field's search value is kept as a string, and a null search value stays null.
            wanted << (values[k].isValid() ? QVariant(values[k].toString()) : QVariant());
            continue;
        }
        try {
            wanted << DataField::ToCanonical(type, values[k]);
        } catch (const std::invalid_argument &) {
            return -1; // a value of another kind matches no row
        }
    }
    const Qt::CaseSensitivity cs = options & LocateCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int pos = 0; pos < m_view.size(); ++pos) {
        const Row &row = m_rows[m_view[pos]];
        bool all = true;
        for (int k = 0; all && k < fields.size(); ++k) {
            const QVariant &v = row.at(fields[k]);
            if (!wanted[k].isValid() || !v.isValid()) {
                // A null matches only a null.
                all = !wanted[k].isValid() && !v.isValid();
            } else if (asText[k]) {
                const QString s = v.toString();
                const QString w = wanted[k].toString();
                // With LocatePartialKey, "Sm" finds "Smith". Without it, the whole text must
                // match, with case decided by the options.
                all = options & LocatePartialKey ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
            } else if (m_fields[fields[k]]->Type() == FieldType::Decimal) {
                // "1500.5" finds "1500.5000".
                all = DataField::TextOf(FieldType::Decimal, v) == DataField::TextOf(FieldType::Decimal, wanted[k]);
            } else {
                // Other kinds compare by QVariant equality once the search value has been
                // converted to the field's canonical kind.
                all = v == wanted[k];
            }
        }
        if (all)
            return pos;
    }
    return -1;
}

bool DataSet::Locate(const QString &fields, const QVariant &values, LocateOptions options)
{
    RequireActive("search");
    CheckBrowseMode();
    QList<int> indexes;
    // Field names are separated by ';', blank names are skipped and names are trimmed. An unknown
    // name throws from FieldByName.
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        indexes << FieldByName(name.trimmed())->Index();
    QList<QVariant> list;
    // For one field, the value itself is the search value. For several fields, the value must be a
    // list in field order.
    if (indexes.size() > 1)
        list = values.toList();
    else
        list << values;
    if (list.size() != indexes.size())
        throw std::invalid_argument("Locate needs one value per field");
    const int pos = FindRow(indexes, list, options);
    if (pos < 0)
        return false;
    MoveTo(pos);
    m_bof = m_eof = false;
    return true;
}

// ---------------------------------------------------------------- master and detail

void DataSet::SetMasterSource(DataSet *master, const QString &masterFields, const QString &detailFields,
                              MasterLinkMode mode)
{
    ClearMasterSource();
    // When no detail fields are given, the detail side uses the same names as the master fields.
    m_masterLink = new MasterLink(this, master, masterFields, detailFields.isEmpty() ? masterFields : detailFields,
                                  mode);
    // The link is applied at once, so the detail shows the master's current row right away.
    m_masterLink->MasterChanged();
}

void DataSet::ClearMasterSource()
{
    if (!m_masterLink)
        return;
    // The mode is read before the link is deleted. Only a link in filter mode hides rows, so only
    // then must the view be rebuilt to show them again.
    const bool wasFilter = m_masterLink->Mode() == MasterLinkMode::Filter;
    delete m_masterLink;
    m_masterLink = nullptr;
    if (wasFilter && Active())
        ApplyFilter();
}

DataSet *DataSet::MasterSource() const
{
    return m_masterLink ? m_masterLink->Master() : nullptr;
}

void DataSet::NotifyDetails()
{
    // A copy: a detail's reaction may not change this list, but be safe.
    const QList<MasterLink *> links = m_detailLinks;
    for (MasterLink *link : links)
        link->MasterChanged();
}
