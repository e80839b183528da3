#include "rolloutpanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

/// The caption bar: draws the caption across (expanded) or upwards (collapsed)
/// and toggles its panel when clicked.
class RollOutCaption : public QWidget
{
public:
    explicit RollOutCaption(RollOutPanel *panel) : QWidget(panel), m_panel(panel)
    {
        setObjectName(QStringLiteral("captionBar"));
        setCursor(Qt::PointingHandCursor);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_panel->Toggle();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::ButtonText));
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        if (m_panel->Collapsed()) {
            p.translate(0, height());
            p.rotate(-90);
            p.drawText(QRect(4, 0, height() - 8, width()), Qt::AlignLeft | Qt::AlignVCenter, m_panel->Caption());
        } else {
            // A caption wider than the panel wraps; the bar is as high as it needs.
            p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       m_panel->Caption());
        }
    }

private:
    RollOutPanel *m_panel;
};

RollOutPanel::RollOutPanel(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_bar = new RollOutCaption(this);
    // Contents taller than the window scroll instead of being cut off.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(QStringLiteral("content"));
    m_scroll->setWidget(m_content);
    m_layout->addWidget(m_bar);
    m_layout->addWidget(m_scroll, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    Relayout();
}

void RollOutPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    setToolTip(caption);
    Relayout();
}

void RollOutPanel::SetWidths(int expanded, int collapsed)
{
    m_expandedWidth = expanded;
    m_collapsedWidth = collapsed;
    Relayout();
}

void RollOutPanel::SetCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    Relayout();
    Q_EMIT CollapsedChanged(collapsed);
}

void RollOutPanel::Relayout()
{
    m_scroll->setVisible(!m_collapsed);
    // Collapsed, the bar takes the whole height; expanded, one line.
    const int line = m_collapsedWidth;
    if (m_collapsed) {
        m_bar->setMinimumHeight(0);
        m_bar->setMaximumHeight(QWIDGETSIZE_MAX);
        m_layout->setStretchFactor(m_bar, 1);
    } else {
        QFont bold = m_bar->font();
        bold.setBold(true);
        const QRect room(0, 0, m_expandedWidth - 8, QWIDGETSIZE_MAX);
        const int text = QFontMetrics(bold).boundingRect(room, Qt::TextWordWrap, m_caption).height();
        m_bar->setFixedHeight(qMax(line, text + 4));
        m_layout->setStretchFactor(m_bar, 0);
    }
    setFixedWidth(m_collapsed ? m_collapsedWidth : m_expandedWidth);
    m_bar->update();
}
