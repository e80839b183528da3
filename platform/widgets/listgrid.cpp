#include "listgrid.h"

#include "datasetmodel.h"
#include "widgeterrors.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFrame>

// --- ListGrid ------------------------------------------------------------------------

ListGrid::ListGrid(QWidget *parent) : QTableView(parent)
{
    // Only cells the model flags editable ever open an editor; in every other
    // grid a double click and typing keep their list meaning.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    QHeaderView *titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setResizeContentsPrecision(200);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    // The selected row stays marked while another control has the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    connect(titles, &QHeaderView::sectionClicked, this, &ListGrid::TitleClicked);
    connect(titles, &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { Q_EMIT ColumnMoved(from, to); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT RowDoubleClicked(index.row());
    });
}

void ListGrid::SetDataSetModel(DataSetModel *model)
{
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        m_model->OnEditError = nullptr;
    }
    m_model = model;
    m_sizedColumns = -1;
    setModel(model);
    if (!model)
        return;
    model->OnEditError = [this](const std::exception &e) { ReportWidgetError(this, e); };
    connect(model, &DataSetModel::CurrentRowChanged, this, &ListGrid::FollowCursor);
    connect(model, &QAbstractItemModel::modelReset, this, &ListGrid::ModelReset);
    ModelReset();
}

void ListGrid::SetRowHeight(int height)
{
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void ListGrid::SetTitleHeight(int height)
{
    horizontalHeader()->setFixedHeight(height);
}

int ListGrid::TitleHeight() const
{
    return horizontalHeader()->height();
}

void ListGrid::ClearMultiSelection()
{
    if (!m_model)
        return;
    FollowCursor(m_model->CurrentRow());
}

void ListGrid::AutoSizeColumns()
{
    resizeColumnsToContents();
}

void ListGrid::FollowCursor(int row)
{
    if (m_syncing || !selectionModel())
        return;
    m_syncing = true;
    if (row < 0 || !m_model || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        if (column >= m_model->columnCount())
            column = 0;
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
}

void ListGrid::ModelReset()
{
    if (!m_model)
        return;
    const int columns = m_model->columnCount();
    if (columns > 0 && columns != m_sizedColumns) {
        m_sizedColumns = columns;
        AutoSizeColumns();
    }
    FollowCursor(m_model->CurrentRow());
}

void ListGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_model || !current.isValid() || current.row() == previous.row())
        return;
    if (current.row() == m_model->CurrentRow())
        return;
    m_syncing = true;
    const bool moved = RunReported(this, [&] { m_model->SetCurrentRow(current.row()); });
    m_syncing = false;
    // A move the data set refused (a pending edit that did not post) puts
    // the selection back on the row that is still current.
    if (!moved)
        FollowCursor(m_model->CurrentRow());
}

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
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 6);
}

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

int GridFooter::PanelCount() const
{
    return ColumnCount() + 1;
}

GridFooter::Panel &GridFooter::PanelAt(int panel)
{
    if (panel >= m_panels.size())
        m_panels.resize(panel + 1);
    return m_panels[panel];
}

void GridFooter::SetPanelText(int panel, const QString &text)
{
    if (panel < 0)
        return;
    PanelAt(panel).text = text;
    update();
}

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

QRect GridFooter::PanelRect(int panel) const
{
    if (!m_grid || panel < 0 || panel >= PanelCount())
        return QRect();
    QHeaderView *titles = m_grid->horizontalHeader();
    const int offset = m_grid->viewport()->geometry().left();
    const int columns = ColumnCount();
    if (panel < columns) {
        if (titles->isSectionHidden(panel))
            return QRect();
        const int x = titles->sectionViewportPosition(panel) + offset;
        return QRect(x, 0, titles->sectionSize(panel), height()).intersected(rect());
    }
    // The panel after the last column fills the rest of the bar.
    int end = offset;
    for (int c = 0; c < columns; ++c)
        if (!titles->isSectionHidden(c))
            end = qMax(end, titles->sectionViewportPosition(c) + titles->sectionSize(c) + offset);
    return QRect(end, 0, qMax(0, width() - end), height());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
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
            frame.rect = r.adjusted(0, 1, -1, -1);
            frame.state |= QStyle::State_Sunken;
            frame.lineWidth = 1;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
        }
        p.drawText(r.adjusted(3, 0, -3, 0), int(PanelAlignment(i)) | Qt::AlignVCenter, PanelText(i));
    }
}
