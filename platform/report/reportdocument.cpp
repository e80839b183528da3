/*
 * Paints one laid-out report page onto any QPainter and lists the report's text in plain form.
 * PaintPage maps each item's millimetre rectangle to pixels with the scale k (pixels per mm) and
 * an origin, fills it, then draws it by kind. FontOf, AlignmentOf, PenOf and PaintFrame turn the
 * optional style fields into Qt values, with a default for each unset field. NeutralText writes
 * the text and check box items of every page in reading order with rounded coordinates.
 */
#include "reportdocument.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

QFont RenderedReport::FontOf(const ReportStyle &style, double pointScale)
{
    QFont font(style.FontFamily.value_or(QStringLiteral("DejaVu Sans")));
    // An unset size means 9 points; the floor of 0.5 keeps a very small zoom from giving a zero or
    // negative point size.
    font.setPointSizeF(std::max(0.5, style.FontSize.value_or(9) * pointScale));
    font.setBold(style.Bold.value_or(false));
    font.setItalic(style.Italic.value_or(false));
    font.setUnderline(style.Underline.value_or(false));
    // Glyph positions must not depend on the zoom, or text wraps differently
    // on screen and on paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int RenderedReport::AlignmentOf(const ReportStyle &style, bool wordWrap)
{
    int flags = 0;
    const QString h = style.HAlign.value_or(QStringLiteral("left")).toLower();
    const QString v = style.VAlign.value_or(QStringLiteral("top")).toLower();
    // Values are compared lower-cased, and any unknown value falls back to left and top.
    flags |= h == "center" ? Qt::AlignHCenter : h == "right" ? Qt::AlignRight
           : h == "justify" ? Qt::AlignJustify : Qt::AlignLeft;
    flags |= v == "center" ? Qt::AlignVCenter : v == "bottom" ? Qt::AlignBottom : Qt::AlignTop;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

namespace {

QRectF Scaled(const QRectF &mm, double k, QPointF origin)
{
    // Example: k = 4, origin (10, 20) and a mm rectangle (5, 5, 20, 10) give pixels (30, 40, 80,
    // 40).
    return QRectF(origin.x() + mm.left() * k, origin.y() + mm.top() * k, mm.width() * k, mm.height() * k);
}

QPen PenOf(const ReportStyle &st, double k)
{
    // The 0.2 mm default width is scaled to pixels but never drawn thinner than 1 pixel, so at k =
    // 2 the 0.4 pixel pen becomes 1.
    const double w = st.FrameWidth.value_or(0.2) * k;
    QPen pen(st.FrameColor.value_or(QColor(Qt::black)));
    pen.setWidthF(std::max(1.0, w));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void PaintFrame(QPainter &p, const QRectF &r, const ReportStyle &st, double k, bool defaultAll)
{
    // defaultAll decides what an unset Frame means: all four sides for rectangles and check boxes,
    // none for texts and pictures. Sides are found by substring, so one value can name several
    // sides.
    const QString frame = st.Frame.value_or(defaultAll ? QStringLiteral("all") : QStringLiteral("none")).toLower();
    if (frame.isEmpty() || frame == "none")
        return;
    const bool all = frame == "all";
    p.setPen(PenOf(st, k));
    if (all || frame.contains("top"))
        p.drawLine(r.topLeft(), r.topRight());
    if (all || frame.contains("bottom"))
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (all || frame.contains("left"))
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (all || frame.contains("right"))
        p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void RenderedReport::PaintPage(QPainter &p, int page, double k, QPointF origin) const
{
    if (page < 0 || page >= Pages.size())
        return;
    // Without a device, 96 dpi is assumed.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96.0;
    // Font sizes are points on paper; the painter's device turns points into
    // pixels with its own resolution, so scale them to our pixels per mm.
    const double pointScale = k * 25.4 / dpi;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const RenderedItem &it : Pages.at(page).Items) {
        const QRectF r = Scaled(it.Rect, k, origin);
        const ReportStyle &st = it.Style;
        // A line's rectangle only carries its two end points, so it is never filled.
        if (it.Kind != ReportObjectKind::Line && st.Fill)
            p.fillRect(r, *st.Fill);
        switch (it.Kind) {
        case ReportObjectKind::Text: {
            p.setFont(FontOf(st, pointScale));
            p.setPen(st.Color.value_or(QColor(Qt::black)));
            // The text is inset by the padding on every side, while the frame is drawn afterwards
            // on the full rectangle so it stays on top of the text.
            const QRectF inner = r.adjusted(PaddingX * k, PaddingY * k, -PaddingX * k, -PaddingY * k);
            p.drawText(inner, AlignmentOf(st, it.WordWrap), it.Text);
            PaintFrame(p, r, st, k, false);
            break;
        }
        case ReportObjectKind::Line:
            p.setPen(PenOf(st, k));
            // The line runs from the top-left to the bottom-right corner of its rectangle.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportObjectKind::Rect:
            PaintFrame(p, r, st, k, true);
            break;
        case ReportObjectKind::CheckBox: {
            // The box is a square of the shorter side centred in the rectangle, always framed on
            // all sides; the tick uses the text colour and 12 percent of that side as pen width.
            const double side = std::min(r.width(), r.height());
            const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            ReportStyle boxStyle = st;
            boxStyle.Frame = QStringLiteral("all");
            PaintFrame(p, box, boxStyle, k, true);
            if (it.Checked) {
                QPen pen = PenOf(st, k);
                pen.setWidthF(std::max(1.0, side * 0.12));
                pen.setColor(st.Color.value_or(QColor(Qt::black)));
                p.setPen(pen);
                QPainterPath tick;
                tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.55);
                tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.78);
                tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.24);
                p.drawPath(tick);
            }
            break;
        }
        case ReportObjectKind::Picture:
            if (!it.Picture.isNull()) {
                QSizeF s = it.Picture.size();
                // The picture is scaled to fit while keeping its aspect ratio, then centred; a
                // null image leaves only the frame.
                s.scale(r.size(), Qt::KeepAspectRatio);
                const QRectF target(r.left() + (r.width() - s.width()) / 2,
                                    r.top() + (r.height() - s.height()) / 2, s.width(), s.height());
                p.drawImage(target, it.Picture);
            }
            PaintFrame(p, r, st, k, false);
            break;
        }
    }
    p.restore();
}

QString RenderedReport::NeutralText() const
{
    QString out;
    for (int i = 0; i < Pages.size(); ++i) {
        out += QStringLiteral("=== page %1 ===\n").arg(i + 1);
        QList<const RenderedItem *> items;
        for (const RenderedItem &it : Pages.at(i).Items)
            if (it.Kind == ReportObjectKind::CheckBox || (it.Kind == ReportObjectKind::Text && !it.Text.isEmpty()))
                items << &it;
        // Items are ordered by rounded top, then rounded left; the stable sort keeps page order
        // for ties.
        std::stable_sort(items.begin(), items.end(), [](const RenderedItem *a, const RenderedItem *b) {
            const long ya = std::lround(a->Rect.top()), yb = std::lround(b->Rect.top());
            if (ya != yb)
                return ya < yb;
            return std::lround(a->Rect.left()) < std::lround(b->Rect.left());
        });
        for (const RenderedItem *it : items) {
            // Newlines are escaped so each item stays on one line, after its top and left padded
            // to three characters.
            QString text = it->Kind == ReportObjectKind::CheckBox ? (it->Checked ? "[x]" : "[ ]") : it->Text;
            text.replace('\n', QLatin1String("\\n"));
            out += QStringLiteral("%1 %2 %3\n")
                       .arg(std::lround(it->Rect.top()), 3)
                       .arg(std::lround(it->Rect.left()), 3)
                       .arg(text);
        }
    }
    return out;
}
