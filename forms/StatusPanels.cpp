/*
 * Paints the five status panels itself instead of using child widgets. Texts live in m_texts and
 * icons in m_ilStat, in panel order. Each paint lays the panels out left to right from PanelWidth,
 * so a longer text pushes the later panels along.
 */
#include "StatusPanels.h"

#include "KyIcons.h"

#include <QPainter>
#include <QStyleOption>

TStatusPanels::TStatusPanels(QWidget *parent) : QStatusBar(parent), m_ilStat(QSize(16, 16))
{
    setObjectName(QStringLiteral("statMain"));
    setSizeGripEnabled(false);
    setMinimumHeight(24);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    // One empty string per panel keeps m_texts.at(index) valid for every index below PanelCount.
    for (int i = 0; i < PanelCount; ++i)
        m_texts << QString();
    const NIcon icons[PanelCount] = {NIcon::Connection, NIcon::Info, NIcon::Calendar, NIcon::Clock, NIcon::User};
    for (int i = 0; i < PanelCount; ++i) {
        // Panel 3 has no colour of its own, so its icon is drawn in dark grey.
        const QColor c = PanelColor(i).isValid() ? PanelColor(i) : QColor(60, 60, 60);
        m_ilStat.Add(DrawIcon(icons[i], m_ilStat.Size(), c));
    }
}

void TStatusPanels::SetPanelText(int index, const QString &text)
{
    // Indices outside 0..4 are ignored, and an unchanged text skips the repaint.
    if (index < 0 || index >= PanelCount || m_texts.at(index) == text)
        return;
    m_texts[index] = text;
    // A longer text may widen its panel and move the ones after it.
    update();
}

QColor TStatusPanels::PanelColor(int index)
{
    switch (index) {
    case 0: return QColor(0, 0, 128);
    case 1:
    case 2: return QColor(47, 136, 167);
    case 4: return QColor(41, 71, 95);
    default: return QColor();
    }
}

int TStatusPanels::PanelWidth(int index) const
{
    // A zero base width with no text hides the panel entirely; this is how panel 1 disappears
    // while it has no message.
    if (Widths[index] == 0 && m_texts.at(index).isEmpty())
        return 0;
    QStringList longest{m_texts.at(index)};
    if (index == 0)
        longest << QStringLiteral("Terhubung") << QStringLiteral("Terputus");
    else if (index == 2)
        longest << QStringLiteral("30 September 2026") << QStringLiteral("30 Desember 2026");
    else if (index == 3)
        longest << QStringLiteral("00:00");
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int text = 0;
    for (const QString &t : std::as_const(longest))
        text = qMax(text, metrics.horizontalAdvance(t));
    // Icon at 2, the text 2 after it, and room before the panel's edge.
    return qMax(Widths[index], 2 + m_ilStat.Size().width() + 2 + text + 6);
}

QRect TStatusPanels::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i) {
        const int w = PanelWidth(i);
        // Each panel with a width is followed by a 2-pixel gap, so a zero-width panel leaves
        // neither. If no panel grows and panel 1 is empty, panel 4 starts at 85+2+135+2+65+2 =
        // 291.
        left += w + (w > 0 ? 2 : 0);
    }
    // As in the usual status bar, the last panel reaches to the bar's right edge.
    const int w = index == PanelCount - 1 ? qMax(PanelWidth(index), width() - left) : PanelWidth(index);
    return QRect(left, 0, w, height());
}

void TStatusPanels::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (int i = 0; i < PanelCount; ++i) {
        // Two pixels off the top and one off the bottom leave a margin inside the bar.
        const QRect r = PanelRect(i).adjusted(0, 2, 0, -1);
        if (r.width() <= 0)
            continue;
        p.fillRect(r, palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::Mid));
        // The separator sits one pixel past the panel's right edge, inside the gap that PanelRect
        // leaves.
        p.drawLine(r.topRight() + QPoint(1, 0), r.bottomRight() + QPoint(1, 0));
        p.save();
        // Clipping keeps a text too long for its panel from spilling over the next panel.
        p.setClipRect(r);
        const QImage icon = m_ilStat.Image(i);
        const int iconTop = r.top() + (r.height() - icon.height()) / 2;
        p.drawImage(QPoint(r.left() + 2, iconTop), icon);
        const QColor c = PanelColor(i).isValid() ? PanelColor(i) : palette().color(QPalette::WindowText);
        p.setPen(c);
        p.drawText(r.adjusted(2 + icon.width() + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_texts.at(i));
        p.restore();
    }
}
