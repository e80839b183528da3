#pragma once

#include <QPointer>
#include <QTableView>

#include "dataset.h"
#include "datasetmodel.h"

/// The list grid of the list windows, over a DataSetModel: whole-row
/// selection that follows the data set's cursor both ways, bold titles that
/// the user can click (TitleClicked) and drag to move a column, fixed row and
/// title heights, and the selection kept visible when the grid loses focus.
/// Column widths are fitted to the contents when the columns first appear;
/// later re-queries keep the widths the user left. Cells are read-only except
/// in the columns the model names editable, which open an editor on a double
/// click, F2 or typing (a check box column toggles); a change the data set
/// refuses goes to the widget error handler.
class ListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    void SetDataSetModel(DataSetModel *model);
    DataSetModel *GetDataSetModel() const { return m_model; }

    void SetRowHeight(int height);
    void SetTitleHeight(int height);
    int TitleHeight() const;

    /// Leaves only the current row selected.
    void ClearMultiSelection();
    /// Fits every column to its title and the rows on screen.
    void AutoSizeColumns();

Q_SIGNALS:
    void TitleClicked(int column);
    /// A column was dragged from one visual position to another.
    void ColumnMoved(int fromIndex, int toIndex);
    /// A double click on a row (not on a title or empty space).
    void RowDoubleClicked(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void FollowCursor(int row);
    void ModelReset();

    QPointer<DataSetModel> m_model;
    bool m_syncing = false;
    int m_sizedColumns = -1;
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
    bool SimplePanel() const { return m_simple; }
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
