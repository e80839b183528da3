/*
 * Shows the rows of a DataSetModel in a QTableView with two-level column titles, check-box and
 * lookup columns, columns frozen at the left, and a footer bar lined up with the columns.
 * ListGridHeader splits each title at its first '|' into a band title and a column title and
 * paints the band once across neighbouring columns that share it. ListGridDelegate paints and
 * toggles check cells, fills lookup combo boxes from a second data set, and shows tooltips for
 * clipped text. ListGrid keeps the view's current row and the model's current row in step, guarded
 * by m_syncing so that neither move echoes back, and it fits column widths when columns or first
 * rows appear. The frozen part is a second QTableView laid over the grid's left edge that shares
 * its model, selection model and delegate, and each change of widths, heights or scroll position
 * is copied to it through SyncFrozen and UpdateFrozenGeometry.
 */
#include "listgrid.h"

#include "datafield.h"
#include "datasetmodel.h"
#include "widgeterrors.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QToolTip>

// --- ListGridHeader ------------------------------------------------------------------

namespace {
// Splits a title into its upper (band) and lower (column) part.
const QChar kLevelSeparator = QLatin1Char('|');
} // namespace

ListGridHeader::ListGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
}

// Only the first separator splits: "Person|Name" gives {"Person", "Name"}, "A|B|C" gives {"A",
// "B|C"}, and a title without one gives an empty upper part, which every caller reads as a
// one-level column.
QPair<QString, QString> ListGridHeader::TitleParts(int logicalIndex) const
{
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    const int at = title.indexOf(kLevelSeparator);
    if (at < 0)
        return {QString(), title};
    return {title.left(at), title.mid(at + 1)};
}

// True as soon as one column has an upper part; ApplyTitleHeight then doubles the header's height.
bool ListGridHeader::HasTwoLevels() const
{
    if (!model())
        return false;
    for (int c = 0; c < count(); ++c)
        if (!TitleParts(c).first.isEmpty())
            return true;
    return false;
}

// Walks from the column's shown position to the left and to the right, skipping hidden columns and
// stopping at the first shown column with another upper part, and returns the span from the first
// to the last of the group in viewport coordinates, as high as the header's top half. An empty
// rect means no band: no upper part or a hidden column.
QRect ListGridHeader::BandRect(int logicalIndex) const
{
    const QString upper = TitleParts(logicalIndex).first;
    if (upper.isEmpty() || isSectionHidden(logicalIndex))
        return QRect();
    // The neighbours in shown order (hidden columns are skipped) that share
    // the upper part.
    const auto sameUpper = [&](int visual) {
        const int logical = this->logicalIndex(visual);
        return logical >= 0 && TitleParts(logical).first == upper;
    };
    const int visual = visualIndex(logicalIndex);
    int first = visual;
    int last = visual;
    // Hidden columns do not end a group, so a band stays whole across a hidden column between two
    // of its members.
    for (int v = visual - 1; v >= 0; --v) {
        if (isSectionHidden(this->logicalIndex(v)))
            continue;
        if (!sameUpper(v))
            break;
        first = v;
    }
    for (int v = visual + 1; v < count(); ++v) {
        if (isSectionHidden(this->logicalIndex(v)))
            continue;
        if (!sameUpper(v))
            break;
        last = v;
    }
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    return QRect(left, 0, right - left, height() / 2);
}

// Draws one header cell of the given text, always centred and without a sort arrow; the band
// passes -1 as section so it is styled as no particular column.
void ListGridHeader::PaintPart(QPainter *painter, const QRect &rect, const QString &text, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
}

// A one-level title fills the whole section; a two-level title puts the column title in the bottom
// half, which takes the odd pixel of an odd height, and the band in the top half.
void ListGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const auto [upper, lower] = TitleParts(logicalIndex);
    if (upper.isEmpty()) {
        PaintPart(painter, rect, lower, logicalIndex);
        return;
    }
    const int half = rect.height() / 2;
    PaintPart(painter, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), lower, logicalIndex);
    // Each column draws its share of the band, so that the upper title is
    // drawn once, centred over the whole group.
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half), Qt::IntersectClip);
    const QRect band = BandRect(logicalIndex);
    // The band is drawn over its whole width but clipped to this column, so the pieces that each
    // column of the group draws join into one cell with one centred text.
    PaintPart(painter, QRect(band.left(), rect.top(), band.width(), half), upper, -1);
    painter->restore();
}

// Measures only the lower part of the title, so the band's text never widens a column here;
// AutoSizeColumns widens the last column of a group for it.
QSize ListGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    opt.text = TitleParts(logicalIndex).second;
    QFont bold = font();
    opt.fontMetrics = QFontMetrics(bold);
    const QSize text = opt.fontMetrics.size(Qt::TextSingleLine, opt.text);
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, text, this);
}

// --- ListGridDelegate -----------------------------------------------------------------

namespace {
// The field under a cell, or null when the view's model is not a DataSetModel; then no lookup and
// no length limit apply.
const DataField *FieldOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const DataSetModel *>(index.model());
    return model ? model->FieldAt(index.column()) : nullptr;
}

// A cell is a check cell when the model answers the check-state role for it, which is what
// SetCheckFields turns on for a column.
bool IsCheckCell(const QModelIndex &index)
{
    return index.data(Qt::CheckStateRole).isValid();
}

// The style's check-box indicator size centred in the cell, so drawing and hit-testing use the
// same rectangle.
QRect CheckRect(const QStyleOptionViewItem &option, const QWidget *widget)
{
    QStyleOptionButton box;
    box.rect = option.rect;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, indicator.size(), option.rect);
}
} // namespace

ListGridDelegate::ListGridDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
}

// Lookups are keyed by the lower-cased field name, so the name matches without regard to case.
void ListGridDelegate::SetLookup(const QString &FieldName, const Lookup &lookup)
{
    m_lookups.insert(FieldName.toLower(), lookup);
}

bool ListGridDelegate::HasLookup(const QString &FieldName) const
{
    return m_lookups.contains(FieldName.toLower());
}

void ListGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!IsCheckCell(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A check column: the row's background and one centred box, no text.
    QStyleOptionViewItem opt = option;
    // Text and the built-in check indicator are removed so the base drawing paints only the row's
    // background and selection.
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QStyleOptionButton box;
    box.rect = CheckRect(option, widget);
    // An empty value is drawn greyed, neither ticked nor clear.
    box.state = QStyle::State_Enabled
                | (index.data(Qt::EditRole).isNull()                       ? QStyle::State_NoChange
                   : index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                           : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool ListGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!IsCheckCell(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A cell that is not checkable or not enabled takes no mouse or key input here and falls
    // through to the view.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // The box toggles on a click inside it (release), on a double click
    // anywhere in the cell being swallowed, and on Space or Select.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the box goes on to toggle; any other release is left
        // to the view.
        if (mouse->button() != Qt::LeftButton || !CheckRect(option, option.widget).contains(mouse->position().toPoint()))
            return false;
    } else if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!CheckRect(option, option.widget).contains(mouse->position().toPoint()))
            return false;
        // The press is swallowed so that it starts no editor, but the row
        // clicked still becomes the current one, as a click anywhere else does.
        if (auto *view = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(option.widget)))
            view->setCurrentIndex(index);
        // A press or double click inside the box is consumed without a toggle, so the toggle
        // happens once, on the release.
        return true;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
    } else {
        return false;
    }
    // The new state is the opposite of the shown one; the result is whether the model took it.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget *ListGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // A cell whose field has no lookup gets the ordinary editor.
    const DataField *field = FieldOf(index);
    const auto lookup = field ? m_lookups.constFind(field->Name().toLower()) : m_lookups.constEnd();
    if (lookup == m_lookups.constEnd()) {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A text editor takes no more characters than the column holds.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && field && field->Type() == FieldType::String
                                                           && field->Size() > 0)
            line->setMaxLength(field->Size()); // characters, as the data set gives it
        return editor;
    }
    auto *combo = new QComboBox(parent);
    // The combo is named after the field so a window can find it by name.
    combo->setObjectName(QStringLiteral("cbxLookup_") + field->Name());
    // Runs before the list is read, so the caller can refresh or filter the list data set for this
    // drop-down.
    if (lookup->BeforeDropDown)
        lookup->BeforeDropDown();
    // Items come only from an active list with both the key and the list field present; otherwise
    // the combo stays empty. Each item shows the list field's text and carries the key as its
    // data.
    if (DataSet *list = lookup->List; list && list->Active()) {
        const DataField *key = list->FindField(lookup->KeyField);
        const DataField *name = list->FindField(lookup->ListField);
        for (int row = 0; key && name && row < list->RecordCount(); ++row)
            combo->addItem(list->ValueAt(row, name->Index()).toString(), list->ValueAt(row, key->Index()));
    }
    // A choice is written at once, as a drop-down of a grid does.
    auto *self = const_cast<ListGridDelegate *>(this);
    // Picking an item with the mouse or keyboard commits and closes at once, so the user need not
    // leave the cell for the key to reach the model.
    connect(combo, &QComboBox::activated, self, [self, combo](int) {
        Q_EMIT self->commitData(combo);
        Q_EMIT self->closeEditor(combo);
    });
    return combo;
}

// The item is found by comparing keys as text, so a number key 5 matches an item key "5"; with
// duplicate keys the last match wins, and a null or unknown key leaves no item selected.
void ListGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QVariant key = index.data(Qt::EditRole);
        int found = -1;
        for (int i = 0; i < combo->count() && !key.isNull(); ++i)
            if (combo->itemData(i).toString() == key.toString())
                found = i;
        combo->setCurrentIndex(found);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// Writes the key only when its text differs from the stored value, so closing the drop-down on the
// same choice starts no edit of the row.
void ListGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Only a key of the list is ever written; no choice leaves the cell.
        if (combo->currentIndex() < 0)
            return;
        const QVariant key = combo->currentData();
        if (key.toString() != index.data(Qt::EditRole).toString())
            model->setData(index, key, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// The width cap keeps a combo box's own size hint from stretching it over the neighbouring column.
void ListGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // An editor covers its cell and no more.
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    editor->setMaximumWidth(option.rect.width());
    editor->setGeometry(option.rect);
}

// Tooltips for check cells and other help events are left to the base delegate.
bool ListGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid() || IsCheckCell(index))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The whole text of a cell too narrow to show it.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The margin is the style's horizontal focus-frame margin plus one on each side: a margin
    // metric of 2 gives 6 pixels, so a text of 95 pixels in a cell 100 wide shows its tooltip.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    if (!text.isEmpty() && QFontMetrics(opt.font).horizontalAdvance(text) + margin > option.rect.width()) {
        QToolTip::showText(event->globalPos(), text, view, option.rect);
        return true;
    }
    // A text that fits hides any tooltip still shown and the event is still taken, so the base
    // delegate shows no tooltip of its own.
    QToolTip::hideText();
    event->ignore();
    return true;
}

// --- ListGrid ------------------------------------------------------------------------

ListGrid::ListGrid(QWidget *parent) : QTableView(parent)
{
    // Titles() casts the horizontal header to ListGridHeader and relies on this header being the
    // one installed here.
    setHorizontalHeader(new ListGridHeader(this));
    m_delegate = new ListGridDelegate(this);
    setItemDelegate(m_delegate);
    // Only cells the model flags editable ever open an editor; in every other
    // grid a double click and typing keep their list meaning.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab and Shift+Tab leave the grid for the next control instead of moving between cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    QHeaderView *titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    // Columns are fitted from at most 200 rows, which bounds resizeColumnsToContents on large data
    // sets.
    titles->setResizeContentsPrecision(200);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    // The selected row stays marked while another control has the focus.
    QPalette pal = palette();
    // The inactive highlight colours are set to the active ones.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    connect(titles, &QHeaderView::sectionClicked, this, &ListGrid::TitleClicked);
    // The position arguments are passed on to ColumnMoved; moves made by ApplyColumnOrder are not
    // announced.
    connect(titles, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (!m_ordering)
            Q_EMIT ColumnMoved(from, to);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT RowDoubleClicked(index.row());
    });
    // A resized title (a longer band, a wider column) moves the frozen part.
    connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Only a frozen column's new width is copied to the frozen view, and the frozen part's
        // width follows it.
        if (m_frozen && logical < m_frozenCount) {
            m_frozen->setColumnWidth(logical, size);
            UpdateFrozenGeometry();
        }
    });
}

ListGridHeader *ListGrid::Titles() const
{
    return static_cast<ListGridHeader *>(horizontalHeader());
}

// The old model is disconnected and its error callback cleared, so the model no longer calls into
// this grid.
void ListGrid::SetDataSetModel(DataSetModel *model)
{
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        m_model->OnEditError = nullptr;
    }
    m_model = model;
    // Forgetting the fitted titles makes ModelReset fit the new model's columns again.
    m_sizedTitles.clear();
    m_sizedWithRows = false;
    setModel(model);
    if (m_frozen) {
        // setModel gives the grid a new selection model, so the frozen view must take that one
        // again after it; otherwise the two views would select separately.
        m_frozen->setModel(model);
        m_frozen->setSelectionModel(selectionModel());
    }
    // A null model leaves an empty grid with nothing connected.
    if (!model)
        return;
    // Errors from edits inside the model are reported with this grid as the owner instead of
    // escaping from the view.
    model->OnEditError = [this](const std::exception &e) { ReportWidgetError(this, e); };
    connect(model, &DataSetModel::CurrentRowChanged, this, &ListGrid::FollowCursor);
    connect(model, &QAbstractItemModel::modelReset, this, &ListGrid::ModelReset);
    // Inserted and changed rows only widen columns; a reset goes through ModelReset.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { FitRows(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { FitRows(from.row(), to.row()); });
    ModelReset();
}

// Both the grid and the frozen view get the same fixed row height so their rows stay level; a
// frozen view made later copies these sizes when it is created.
void ListGrid::SetRowHeight(int height)
{
    for (QTableView *view : {static_cast<QTableView *>(this), m_frozen.data()}) {
        if (!view)
            continue;
        view->verticalHeader()->setMinimumSectionSize(height);
        view->verticalHeader()->setDefaultSectionSize(height);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    }
}

void ListGrid::SetTitleHeight(int height)
{
    m_titleHeight = height;
    ApplyTitleHeight();
}

int ListGrid::TitleHeight() const
{
    return horizontalHeader()->height();
}

// With a set height of 20 and two levels the header is 40 high; with no height set and two levels
// it is twice the style's header height; with no height and one level the fixed height is released
// and the style decides.
void ListGrid::ApplyTitleHeight()
{
    const int levels = Titles()->HasTwoLevels() ? 2 : 1;
    const int one = m_titleHeight > 0 ? m_titleHeight : horizontalHeader()->sizeHint().height();
    if (m_titleHeight <= 0 && levels == 1) {
        // No height set and one level: the style's own height.
        horizontalHeader()->setMinimumHeight(0);
        horizontalHeader()->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        horizontalHeader()->setFixedHeight(one * levels);
    }
    if (m_frozen)
        m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    UpdateFrozenGeometry();
}

// Selects the model's current row alone, since FollowCursor clears any other selection.
void ListGrid::ClearMultiSelection()
{
    if (!m_model)
        return;
    FollowCursor(m_model->CurrentRow());
}

void ListGrid::AutoSizeColumns()
{
    // Each column is first fitted to its title and cells, then capped at MaxAutoWidth.
    resizeColumnsToContents();
    // A very long text keeps a readable column; its tooltip shows the rest.
    for (int c = 0; m_model && c < m_model->columnCount(); ++c)
        if (columnWidth(c) > MaxAutoWidth)
            setColumnWidth(c, MaxAutoWidth);
    // A heading over narrow columns ("Kehadiran" over "ID" and "Status")
    // widens the last column of its group until it fits.
    ListGridHeader *titles = Titles();
    const QFontMetrics bold(titles->font());
    for (int c = 0; m_model && c < m_model->columnCount(); ++c) {
        const QRect band = titles->BandRect(c);
        // The band's right() is its left plus width minus one, so a column is the last of its
        // group when its right edge is band.right() + 1.
        if (band.isEmpty() || titles->sectionViewportPosition(c) + columnWidth(c) != band.right() + 1)
            continue; // not the last column of a group
        // The band needs its text's width in the header's font plus 12 pixels: a band of 80 pixels
        // that needs 110 makes its last column 30 pixels wider.
        const int need = bold.horizontalAdvance(titles->TitleParts(c).first) + 12;
        if (band.width() < need)
            setColumnWidth(c, columnWidth(c) + need - band.width());
    }
    SyncFrozen();
}

// Only widens columns to fit the given rows and never narrows them, so a user's wider column
// stays.
void ListGrid::FitRows(int First, int Last)
{
    if (!m_model || First < 0 || Last < First)
        return;
    // A change of many rows at once is a new reading: ModelReset fits those.
    Last = qMin(Last, First + 50);
    bool widened = false;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Hidden columns and columns already at the cap are not measured.
        if (isColumnHidden(c) || columnWidth(c) >= MaxAutoWidth)
            continue;
        int need = 0;
        for (int r = First; r <= Last && r < m_model->rowCount(); ++r)
            need = qMax(need, sizeHintForIndex(m_model->index(r, c)).width() + (showGrid() ? 1 : 0));
        if (need > columnWidth(c)) {
            setColumnWidth(c, qMin(need, MaxAutoWidth));
            widened = true;
        }
    }
    if (widened)
        SyncFrozen();
}

void ListGrid::SetColumnOrder(const QStringList &FieldNames)
{
    m_columnOrder = FieldNames;
    ApplyColumnOrder();
}

// Moves the named columns, in the given order, to the first shown positions: with the order ["b",
// "a"], b goes to position 0 and a to 1. A name the model does not know is skipped and takes no
// position; columns not named keep their relative order after the named ones.
void ListGrid::ApplyColumnOrder()
{
    if (!m_model || m_columnOrder.isEmpty())
        return;
    // The window's own order is no move of the user's: it is not announced.
    m_ordering = true;
    QHeaderView *titles = horizontalHeader();
    int place = 0;
    for (const QString &name : std::as_const(m_columnOrder)) {
        const int column = m_model->ColumnOf(name);
        if (column < 0)
            continue;
        if (titles->visualIndex(column) != place)
            titles->moveSection(titles->visualIndex(column), place);
        ++place;
    }
    // Moves made here are not announced as the user's moves through ColumnMoved.
    m_ordering = false;
}

// Without a model the names are not kept; they must be set again after a model is given.
void ListGrid::SetCheckColumns(const QStringList &FieldNames)
{
    if (m_model)
        m_model->SetCheckFields(FieldNames);
}

// The lookup is kept in the delegate whether or not a model is set; it takes effect when an editor
// for that field is opened.
void ListGrid::SetLookupColumn(const QString &FieldName, DataSet *List, const QString &KeyField,
                               const QString &ListField, std::function<void()> BeforeDropDown)
{
    m_delegate->SetLookup(FieldName, {List, KeyField, ListField, std::move(BeforeDropDown)});
}

// The new delegate takes over each lookup of the old one that it does not already have; its own
// lookup for the same field name wins.
void ListGrid::SetGridDelegate(ListGridDelegate *delegate)
{
    if (!delegate || delegate == m_delegate)
        return;
    for (auto it = m_delegate->m_lookups.cbegin(); it != m_delegate->m_lookups.cend(); ++it)
        if (!delegate->HasLookup(it.key()))
            delegate->SetLookup(it.key(), it.value());
    m_delegate = delegate;
    setItemDelegate(delegate);
    // The frozen view draws with the same delegate, so check cells and lookups look alike on both
    // sides.
    if (m_frozen)
        m_frozen->setItemDelegate(delegate);
}

// A negative count counts as zero; zero removes the frozen view, and the QPointer then holds null.
void ListGrid::SetFrozenColumns(int Count)
{
    m_frozenCount = qMax(0, Count);
    if (m_frozenCount == 0) {
        delete m_frozen.data();
        return;
    }
    if (!m_frozen) {
        // The frozen view is a child of the grid laid over it, not a widget beside it.
        auto *frozen = new QTableView(this);
        m_frozen = frozen;
        frozen->setObjectName(objectName() + QStringLiteral("_frozen"));
        frozen->setHorizontalHeader(new ListGridHeader(frozen));
        frozen->setModel(model());
        frozen->setSelectionModel(selectionModel());
        frozen->setItemDelegate(m_delegate);
        // The frozen view never takes the focus, so keys always go to the grid, which owns the
        // current cell.
        frozen->setFocusPolicy(Qt::NoFocus);
        frozen->verticalHeader()->hide();
        frozen->horizontalHeader()->setFont(horizontalHeader()->font());
        // The frozen view's columns cannot be resized there; their widths come from the grid
        // through SyncFrozen and the sectionResized connection.
        frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen->horizontalHeader()->setHighlightSections(false);
        frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen->setVerticalScrollMode(verticalScrollMode());
        frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
        frozen->setSelectionMode(QAbstractItemView::SingleSelection);
        frozen->setEditTriggers(editTriggers());
        frozen->setWordWrap(wordWrap());
        frozen->setPalette(palette());
        frozen->setFrameShape(QFrame::NoFrame);
        // The frozen part hides the scrolled columns' left edge: draw it above
        // the grid's cells, under its scroll bars.
        viewport()->stackUnder(frozen);
        // The two vertical scroll bars drive each other, so both views scroll their rows together;
        // a value that is already set does not signal again.
        connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // Clicks on frozen titles and cells and double clicks on its rows are passed on as the
        // grid's own signals.
        connect(frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListGrid::TitleClicked);
        connect(frozen, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                Q_EMIT RowDoubleClicked(index.row());
        });
        connect(frozen, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
        // Rows as high as the grid's (SetRowHeight keeps both in step).
        frozen->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
        frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen->show();
    }
    SyncFrozen();
}

// Frozen columns are the first m_frozenCount logical columns; the width counts only the shown
// ones, and with no model it is zero.
int ListGrid::FrozenWidth() const
{
    int width = 0;
    for (int c = 0; m_model && c < qMin(m_frozenCount, m_model->columnCount()); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void ListGrid::SyncFrozen()
{
    if (!m_frozen)
        return;
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        // The frozen view shows only the frozen columns the grid shows, each as wide as in the
        // grid.
        m_frozen->setColumnHidden(c, c >= m_frozenCount || isColumnHidden(c));
        if (c < m_frozenCount)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->setWordWrap(wordWrap());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    UpdateFrozenGeometry();
}

void ListGrid::UpdateFrozenGeometry()
{
    if (!m_frozen)
        return;
    // The overlay starts at the grid's inner frame edge, after the row header when that is
    // visible, and covers the title row and the cell area.
    const int left = (verticalHeader()->isVisible() ? verticalHeader()->width() : 0) + frameWidth();
    m_frozen->setGeometry(left, frameWidth(), FrozenWidth(), viewport()->height() + horizontalHeader()->height());
    // After a move or resize the frozen rows are put back on the grid's scroll position.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

// Resizes and layout changes of the grid move and size the overlay with it.
void ListGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    UpdateFrozenGeometry();
}

void ListGrid::updateGeometries()
{
    QTableView::updateGeometries();
    UpdateFrozenGeometry();
}

// Scrolls the grid as usual and then corrects the horizontal scroll position for the frozen part.
void ListGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozen || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The position across is read before the base call so it can be restored for a frozen cell.
    QScrollBar *bar = horizontalScrollBar();
    const int across = bar->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < m_frozenCount) {
        // A frozen cell is always in sight: only the rows move.
        bar->setValue(across);
        return;
    }
    // A cell under the frozen part is brought out to its right.
    const int hidden = FrozenWidth() - visualRect(index).left();
    if (hidden > 0)
        bar->setValue(bar->value() - hidden);
}

// Shows the model's current row as the view's current and only selected row; m_syncing keeps
// currentChanged from writing this move back to the model.
void ListGrid::FollowCursor(int row)
{
    if (m_syncing || !selectionModel())
        return;
    m_syncing = true;
    // A row outside the model, or a negative one, leaves no row selected.
    if (row < 0 || !m_model || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        // The cursor keeps its column; after the rows were read again (which
        // clears the view's current cell) it returns to the same field, so a
        // key pressed next acts where the user was, not on the first column.
        int column = currentIndex().isValid() ? currentIndex().column() : m_model->ColumnOf(m_currentField);
        if (column < 0 || column >= m_model->columnCount())
            column = 0;
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
}

// Runs after each reset of the model and once when a model is set: column order, title height,
// fitting, the frozen part and the current row, in that order.
void ListGrid::ModelReset()
{
    if (!m_model)
        return;
    const int columns = m_model->columnCount();
    // The order is applied before fitting, so AutoSizeColumns finds each group's members in their
    // final shown order.
    ApplyColumnOrder();
    ApplyTitleHeight();
    // Columns are fitted when they first appear (also when a window gives
    // them their titles and formats just after the query opened), and once
    // more when the first rows arrive after they were fitted to their titles
    // alone. A re-query with the same columns keeps the user's widths.
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << m_model->headerData(c, Qt::Horizontal).toString();
    const bool rows = m_model->rowCount() > 0;
    // Example: a query opens with no rows, so the columns are fitted to their titles; when the
    // same columns later bring rows they are fitted once more; a further re-query with rows and
    // the same titles is not fitted again.
    if (columns > 0 && (titles != m_sizedTitles || (rows && !m_sizedWithRows))) {
        m_sizedTitles = titles;
        m_sizedWithRows = rows;
        AutoSizeColumns();
    }
    SyncFrozen();
    FollowCursor(m_model->CurrentRow());
}

// The field name of the current column is noted even while syncing, so FollowCursor can find the
// same field after a re-read.
void ListGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && m_model)
        if (const DataField *f = m_model->FieldAt(current.column()))
            m_currentField = f->Name();
    // Moves within one row, moves made by FollowCursor, and moves onto the model's current row do
    // not reach the data set.
    if (m_syncing || !m_model || !current.isValid() || current.row() == previous.row())
        return;
    if (current.row() == m_model->CurrentRow())
        return;
    m_syncing = true;
    // RunReported reports what the data set throws with this grid as the owner; its result tells
    // whether the move went through.
    const bool moved = RunReported(this, [&] { m_model->SetCurrentRow(current.row()); });
    m_syncing = false;
    // A move the data set refused (a pending edit that did not post) puts
    // the selection back on the row that is still current.
    if (!moved)
        FollowCursor(m_model->CurrentRow());
}

// The base result is passed on; when the base call throws, the error is reported and false is
// returned, since started keeps its first value.
bool ListGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Editing is started by a user action (or a check box toggled through the
    // delegate), which is an entry from the event loop: nothing may escape.
    bool started = false;
    RunReported(this, [&] { started = QTableView::edit(index, trigger, event); });
    return started;
}

// --- GridFooter ------------------------------------------------------------------------

GridFooter::GridFooter(QWidget *parent) : QWidget(parent)
{
    // The bar keeps its height and stretches across.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const
{
    // The width is only a preferred value; the height is one text line with 3 pixels above and
    // below.
    return QSize(100, fontMetrics().height() + 6);
}

// The footer repaints whenever the grid's columns change size, order or count, or when the grid
// scrolls across, so its panels stay under their columns.
void GridFooter::Attach(QTableView *grid)
{
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = grid;
    if (!grid)
        return;
    auto repaint = [this] { update(); };
    QHeaderView *titles = grid->horizontalHeader();
    connect(titles, &QHeaderView::sectionResized, this, repaint);
    connect(titles, &QHeaderView::sectionMoved, this, repaint);
    connect(titles, &QHeaderView::geometriesChanged, this, repaint);
    connect(titles, &QHeaderView::sectionCountChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    update();
}

int GridFooter::ColumnCount() const
{
    return m_grid && m_grid->model() ? m_grid->model()->columnCount() : 0;
}

// One panel for each column, in logical column order, and one more that fills the space after the
// last column.
int GridFooter::PanelCount() const
{
    return ColumnCount() + 1;
}

// Grows the panel list on demand, so a panel can be set before the grid has that many columns;
// panels beyond the columns are kept and not drawn.
GridFooter::Panel &GridFooter::PanelAt(int panel)
{
    if (panel >= m_panels.size())
        m_panels.resize(panel + 1);
    return m_panels[panel];
}

// A negative panel is ignored by this and the other setters.
void GridFooter::SetPanelText(int panel, const QString &text)
{
    if (panel < 0)
        return;
    PanelAt(panel).text = text;
    update();
}

// A panel never set reads as an empty text, left and vertically centred alignment, and not
// lowered.
QString GridFooter::PanelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel].text : QString();
}

void GridFooter::SetPanelAlignment(int panel, Qt::Alignment alignment)
{
    if (panel < 0)
        return;
    PanelAt(panel).alignment = alignment;
    update();
}

Qt::Alignment GridFooter::PanelAlignment(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel].alignment
                                                  : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GridFooter::SetPanelLowered(int panel, bool lowered)
{
    if (panel < 0)
        return;
    PanelAt(panel).lowered = lowered;
    update();
}

bool GridFooter::PanelLowered(int panel) const
{
    return panel >= 0 && panel < m_panels.size() && m_panels[panel].lowered;
}

void GridFooter::ClearPanels()
{
    m_panels.clear();
    update();
}

void GridFooter::SetSimplePanel(bool simple)
{
    m_simple = simple;
    update();
}

void GridFooter::SetSimpleText(const QString &text)
{
    m_simpleText = text;
    update();
}

// A hidden column's panel, a panel out of range and any panel without a grid give an empty rect,
// which paintEvent skips.
QRect GridFooter::PanelRect(int panel) const
{
    if (!m_grid || panel < 0 || panel >= PanelCount())
        return QRect();
    QHeaderView *titles = m_grid->horizontalHeader();
    // Header positions are relative to the grid's viewport; adding the viewport's left edge lines
    // the panels up with the columns, and the horizontal scroll is already in the section
    // position.
    const int offset = m_grid->viewport()->geometry().left();
    const int columns = ColumnCount();
    if (panel < columns) {
        if (titles->isSectionHidden(panel))
            return QRect();
        const int x = titles->sectionViewportPosition(panel) + offset;
        // A column scrolled partly out of sight gets only the part inside the footer.
        return QRect(x, 0, titles->sectionSize(panel), height()).intersected(rect());
    }
    // The panel after the last column fills the rest of the bar.
    int end = offset;
    for (int c = 0; c < columns; ++c)
        if (!titles->isSectionHidden(c))
            end = qMax(end, titles->sectionViewportPosition(c) + titles->sectionSize(c) + offset);
    // Example: with the right edge of the last shown column at 350 in a footer 400 wide, the last
    // panel runs from 350 and is 50 wide; when the columns fill the footer it has no width and is
    // not drawn.
    return QRect(end, 0, qMax(0, width() - end), height());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    // In simple mode one text is drawn across the whole bar and the panels are not drawn.
    if (m_simple) {
        p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, m_simpleText);
        return;
    }
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect r = PanelRect(i);
        if (r.isEmpty())
            continue;
        if (PanelLowered(i)) {
            QStyleOptionFrame frame;
            frame.initFrom(this);
            // The frame is drawn one pixel inside the panel at the top, bottom and right, so the
            // frames of neighbouring panels do not touch.
            frame.rect = r.adjusted(0, 1, -1, -1);
            frame.state |= QStyle::State_Sunken;
            frame.lineWidth = 1;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
        }
        // A panel's own alignment decides only the horizontal place; the text is always centred
        // vertically.
        p.drawText(r.adjusted(3, 0, -3, 0), int(PanelAlignment(i)) | Qt::AlignVCenter, PanelText(i));
    }
}
