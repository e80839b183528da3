#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "dataset.h"
#include "datasetmodel.h"

/// The column titles of a ListGrid. A title written "Upper|Lower" is drawn
/// on two levels: the lower part over its own column, the upper part once
/// across all neighbouring columns (in their shown order) whose titles share
/// it, such as "Jadwal|Masuk" and "Jadwal|Pulang" under one "Jadwal". Titles
/// without "|" take the full height. A column is as wide as its lower part
/// needs.
class ListGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit ListGridHeader(QWidget *parent = nullptr);

    /// Whether any title has two levels.
    bool HasTwoLevels() const;
    /// The upper band of a two-level title in the header's coordinates: it
    /// spans every neighbouring column with the same upper part; empty for a
    /// one-level title.
    QRect BandRect(int logicalIndex) const;
    /// The upper and lower parts of a column's title (the upper one empty
    /// for a one-level title).
    QPair<QString, QString> TitleParts(int logicalIndex) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    void PaintPart(QPainter *painter, const QRect &rect, const QString &text, int logicalIndex) const;
};

/// The cell delegate of a ListGrid: check-box columns drawn as a centred box
/// without text, drop-down (lookup) editors that show a list's names and
/// write its key, text editors that take no more characters than the field
/// holds, and a tooltip with the whole text of a cell too narrow for it.
/// Windows that colour their rows derive from it and call its paint.
class ListGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ListGridDelegate(QObject *parent = nullptr);

    /// A drop-down over the rows of List: it shows ListField, writes KeyField.
    /// BeforeDropDown (may be empty) runs before the list is read, for a
    /// window that narrows the list to the current row.
    struct Lookup
    {
        QPointer<DataSet> List;
        QString KeyField;
        QString ListField;
        std::function<void()> BeforeDropDown;
    };
    void SetLookup(const QString &FieldName, const Lookup &lookup);
    bool HasLookup(const QString &FieldName) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    friend class ListGrid;
    QHash<QString, Lookup> m_lookups; // by lower-case field name
};

/// The list grid of the list windows, over a DataSetModel: whole-row
/// selection that follows the data set's cursor both ways, bold titles that
/// the user can click (TitleClicked) and drag to move a column, fixed row and
/// title heights, and the selection kept visible when the grid loses focus.
/// Column widths are fitted to titles and contents when the columns first
/// appear, up to a limit past which the cell's tooltip shows the whole text;
/// later re-queries keep the widths the user left. Titles may have two
/// levels (ListGridHeader). Leading columns can be frozen: they stay at the
/// left while the others scroll under them. Cells are read-only except in
/// the columns the model names editable, which open an editor on a double
/// click, F2 or typing: a drop-down for a lookup column, a check box for a
/// check column; a change the data set refuses goes to the widget error
/// handler.
class ListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    void SetDataSetModel(DataSetModel *model);
    DataSetModel *GetDataSetModel() const { return m_model; }

    void SetRowHeight(int height);
    /// The height of one title level; two-level titles take twice as much.
    void SetTitleHeight(int height);
    int TitleHeight() const;

    /// Leaves only the current row selected.
    void ClearMultiSelection();
    /// Fits every column to its title and contents, up to MaxAutoWidth.
    void AutoSizeColumns();
    static constexpr int MaxAutoWidth = 320;

    /// Keeps the first Count columns at the left while the grid scrolls
    /// sideways; 0 frees them.
    void SetFrozenColumns(int Count);
    int FrozenColumns() const { return m_frozenCount; }
    /// The view that draws the frozen columns over the grid (null when none).
    QTableView *FrozenView() const { return m_frozen; }

    /// Shows the named columns first, in this order, whatever the order of
    /// the query's fields; kept through later re-queries.
    void SetColumnOrder(const QStringList &FieldNames);

    /// Integer (0/1) or Boolean fields shown as check boxes.
    void SetCheckColumns(const QStringList &FieldNames);
    /// A drop-down editor for an editable column (see ListGridDelegate).
    void SetLookupColumn(const QString &FieldName, DataSet *List, const QString &KeyField,
                         const QString &ListField, std::function<void()> BeforeDropDown = {});
    /// Puts a window's own delegate (derived from ListGridDelegate) in place,
    /// keeping the lookups set so far.
    void SetGridDelegate(ListGridDelegate *delegate);

    ListGridHeader *Titles() const;

    /// Brings a cell into sight; a cell right of the frozen columns is never
    /// left under them.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void TitleClicked(int column);
    /// A column was dragged from one visual position to another.
    void ColumnMoved(int fromIndex, int toIndex);
    /// A double click on a row (not on a title or empty space).
    void RowDoubleClicked(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void FollowCursor(int row);
    void ModelReset();
    /// Widens the columns (never narrows them, up to MaxAutoWidth) whose
    /// texts in rows First to Last need more room: a row added or edited in
    /// a list fitted to fewer or shorter texts shows whole, as it would on
    /// the next opening.
    void FitRows(int First, int Last);
    void ApplyTitleHeight();
    void ApplyColumnOrder();
    void SyncFrozen();
    void UpdateFrozenGeometry();
    int FrozenWidth() const;

    QPointer<DataSetModel> m_model;
    ListGridDelegate *m_delegate = nullptr;
    QPointer<QTableView> m_frozen;
    int m_frozenCount = 0;
    QStringList m_columnOrder;
    bool m_ordering = false;
    int m_titleHeight = 0;
    bool m_syncing = false;
    QString m_currentField; // the field of the current cell, kept while the rows are read again
    QStringList m_sizedTitles; // the titles the columns were last fitted to
    bool m_sizedWithRows = false;
};

/// The status bar under a list grid: one panel per column of the grid, plus
/// one after the last, each as wide as its column and placed under it while
/// columns are resized, moved or scrolled. A panel belongs to its column, so
/// its text moves with the column. In simple mode one text spans the bar.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(QWidget *parent = nullptr);

    /// Follows the grid's columns from now on.
    void Attach(QTableView *grid);
    QTableView *Grid() const { return m_grid; }

    /// Column panels plus the one after the last column.
    int PanelCount() const;
    void SetPanelText(int panel, const QString &text);
    QString PanelText(int panel) const;
    void SetPanelAlignment(int panel, Qt::Alignment alignment);
    Qt::Alignment PanelAlignment(int panel) const;
    /// A lowered (sunken) frame around the panel, or none.
    void SetPanelLowered(int panel, bool lowered);
    bool PanelLowered(int panel) const;
    /// Clears every panel's text, alignment and frame.
    void ClearPanels();
    /// Where a panel is drawn, in the footer's coordinates (empty when its
    /// column is hidden or out of sight).
    QRect PanelRect(int panel) const;

    void SetSimplePanel(bool simple);
    void SetSimpleText(const QString &text);
    QString SimpleText() const { return m_simpleText; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Panel
    {
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        bool lowered = false;
    };
    Panel &PanelAt(int panel);
    int ColumnCount() const;

    QPointer<QTableView> m_grid;
    QList<Panel> m_panels;
    bool m_simple = false;
    QString m_simpleText;
};
