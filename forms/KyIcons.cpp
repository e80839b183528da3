#include "KyIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every symbol is drawn on a 32 x 32 grid and scaled to the requested size.
struct Pen
{
    QPainter &p;
    QColor c;
    void line(double x1, double y1, double x2, double y2, double w = 2.5)
    {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void rect(double x, double y, double w, double h, bool fill = false, double pw = 2.0, double r = 2)
    {
        p.setPen(QPen(c, pw));
        p.setBrush(fill ? QBrush(c) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(x, y, w, h), r, r);
    }
    void circle(double cx, double cy, double r, bool fill = false, double pw = 2.0)
    {
        p.setPen(QPen(c, pw));
        p.setBrush(fill ? QBrush(c) : Qt::NoBrush);
        p.drawEllipse(QPointF(cx, cy), r, r);
    }
    void poly(std::initializer_list<QPointF> pts, bool fill = true)
    {
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill ? QBrush(c) : Qt::NoBrush);
        p.drawPolygon(QPolygonF(QList<QPointF>(pts)));
    }
    void arc(double x, double y, double w, double h, int start, int span, double pw = 2.5)
    {
        p.setPen(QPen(c, pw, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(x, y, w, h), start * 16, span * 16);
    }
    void person(double cx, double top, double s = 1.0)
    {
        circle(cx, top + 5 * s, 4.5 * s, true);
        QPainterPath body;
        body.moveTo(cx - 9 * s, top + 22 * s);
        body.cubicTo(cx - 9 * s, top + 11 * s, cx + 9 * s, top + 11 * s, cx + 9 * s, top + 22 * s);
        body.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(body);
    }
    void page(double x, double y, double w, double h)
    {
        poly({{x, y}, {x + w - 6, y}, {x + w, y + 6}, {x + w, y + h}, {x, y + h}}, false);
    }
    void text(const QString &t, const QRectF &r, int px)
    {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(px);
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, t);
    }
};

void paintSymbol(QPainter &p, NIcon icon, QColor c)
{
    Pen d{p, c};
    const QColor accent(214, 120, 24);
    Pen a{p, accent};
    switch (icon) {
    case NIcon::Close: d.line(9, 9, 23, 23, 3.5); d.line(23, 9, 9, 23, 3.5); break;
    case NIcon::Add: case NIcon::Plus: d.line(16, 6, 16, 26, 4); d.line(6, 16, 26, 16, 4); break;
    case NIcon::Minus: d.line(6, 16, 26, 16, 4); break;
    case NIcon::Edit:
        d.poly({{7, 25}, {8, 19}, {21, 6}, {26, 11}, {13, 24}});
        d.line(5, 28, 27, 28, 2);
        break;
    case NIcon::Delete:
        d.rect(9, 10, 14, 17, false, 2.5, 2);
        d.line(6, 8, 26, 8, 2.5); d.line(13, 5, 19, 5, 2.5);
        d.line(13.5, 14, 13.5, 23, 2); d.line(18.5, 14, 18.5, 23, 2);
        break;
    case NIcon::Refresh:
        d.arc(7, 7, 18, 18, 40, 280, 3);
        d.poly({{20, 4}, {27, 9}, {19, 13}});
        break;
    case NIcon::Filter: d.poly({{5, 6}, {27, 6}, {19, 16}, {19, 26}, {13, 23}, {13, 16}}); break;
    case NIcon::Print:
        d.rect(9, 4, 14, 8); d.rect(4, 12, 24, 11, true); d.rect(9, 19, 14, 9);
        break;
    case NIcon::Save:
        d.rect(5, 5, 22, 22, true, 2, 2);
        p.setBrush(Qt::white); p.setPen(Qt::NoPen);
        p.drawRect(QRectF(10, 7, 12, 7)); p.drawRect(QRectF(9, 18, 14, 8));
        break;
    case NIcon::Ok: d.line(6, 17, 13, 24, 4); d.line(13, 24, 26, 8, 4); break;
    case NIcon::Cancel: d.circle(16, 16, 11, false, 3); d.line(8.5, 8.5, 23.5, 23.5, 3); break;
    case NIcon::Export:
        d.page(6, 4, 16, 24); d.line(14, 16, 28, 16, 3); d.poly({{28, 16}, {23, 11}, {23, 21}});
        break;
    case NIcon::Search: d.circle(13, 13, 8, false, 3); d.line(19, 19, 27, 27, 4); break;
    case NIcon::Layout:
        d.page(6, 4, 20, 24); d.line(10, 11, 22, 11, 2); d.line(10, 16, 22, 16, 2); d.line(10, 21, 17, 21, 2);
        break;
    case NIcon::First: d.line(8, 7, 8, 25, 3); d.poly({{24, 7}, {24, 25}, {11, 16}}); break;
    case NIcon::Prior: d.poly({{21, 7}, {21, 25}, {9, 16}}); break;
    case NIcon::Next: d.poly({{11, 7}, {11, 25}, {23, 16}}); break;
    case NIcon::Last: d.line(24, 7, 24, 25, 3); d.poly({{8, 7}, {8, 25}, {21, 16}}); break;
    case NIcon::Calendar: case NIcon::Period:
        d.rect(5, 7, 22, 20, false, 2.5); d.rect(5, 7, 22, 6, true);
        d.line(11, 4, 11, 9, 3); d.line(21, 4, 21, 9, 3);
        if (icon == NIcon::Period) { a.line(10, 20, 22, 20, 3); a.poly({{22, 16}, {26, 20}, {22, 24}}); }
        else for (int r = 0; r < 2; ++r) for (int k = 0; k < 3; ++k) d.rect(9 + k * 6, 16 + r * 5, 3, 3, true, 1, 0);
        break;
    case NIcon::User: d.person(16, 4, 1.15); break;
    case NIcon::Users: d.person(11, 6, 0.9); d.person(21, 4, 1.05); break;
    case NIcon::Folder:
        d.poly({{4, 9}, {12, 9}, {15, 12}, {28, 12}, {28, 26}, {4, 26}});
        break;
    case NIcon::Sheet:
        d.rect(5, 5, 22, 22, false, 2.5, 1);
        d.line(5, 12, 27, 12, 2); d.line(5, 19, 27, 19, 2); d.line(13, 5, 13, 27, 2);
        break;
    case NIcon::Import: case NIcon::FileImport:
        d.page(10, 4, 16, 24); d.line(2, 16, 16, 16, 3); d.poly({{17, 16}, {12, 11}, {12, 21}});
        break;
    case NIcon::Lock:
        d.arc(10, 4, 12, 14, 0, 180, 3); d.line(10, 11, 10, 15, 3); d.line(22, 11, 22, 15, 3);
        d.rect(7, 14, 18, 14, true);
        break;
    case NIcon::Info: d.circle(16, 16, 12, true); p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 15), QPointF(16, 23)); p.drawPoint(QPointF(16, 10)); break;
    case NIcon::Key:
        d.circle(10, 12, 6, false, 3.5); d.line(14.5, 16.5, 26, 28, 3.5); d.line(21, 23, 25, 19, 3);
        break;
    case NIcon::Login:
        d.rect(15, 4, 12, 24, false, 2.5); a.line(3, 16, 17, 16, 3.5); a.poly({{19, 16}, {13, 10}, {13, 22}});
        break;
    case NIcon::Logout:
        d.rect(5, 4, 12, 24, false, 2.5); a.line(11, 16, 25, 16, 3.5); a.poly({{29, 16}, {23, 10}, {23, 22}});
        break;
    case NIcon::Gear:
        for (int k = 0; k < 8; ++k) {
            const double ang = k * M_PI / 4;
            d.line(16 + 8 * qCos(ang), 16 + 8 * qSin(ang), 16 + 13 * qCos(ang), 16 + 13 * qSin(ang), 4.5);
        }
        d.circle(16, 16, 8.5, false, 4); break;
    case NIcon::Database: case NIcon::Connection:
        p.setPen(QPen(c, 2.5)); p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(6, 4, 20, 7));
        d.line(6, 7.5, 6, 24.5, 2.5); d.line(26, 7.5, 26, 24.5, 2.5);
        d.arc(6, 21, 20, 7, 180, 180); d.arc(6, 12, 20, 7, 180, 180, 2); d.arc(6, 16.5, 20, 7, 180, 180, 2);
        break;
    case NIcon::Exit:
        d.arc(6, 6, 20, 20, 120, 300, 3.5); d.line(16, 3, 16, 15, 3.5); break;
    case NIcon::Building:
        d.rect(7, 5, 18, 23, false, 2.5, 1);
        for (int r = 0; r < 3; ++r) { d.rect(11, 9 + r * 5, 3, 3, true, 1, 0); d.rect(18, 9 + r * 5, 3, 3, true, 1, 0); }
        d.rect(14, 23, 4, 5, true, 1, 0); break;
    case NIcon::Badge:
        d.rect(5, 7, 22, 18, false, 2.5); d.circle(12, 14, 3, true); d.line(8, 21, 16, 21, 2.5);
        d.line(19, 13, 24, 13, 2); d.line(19, 18, 24, 18, 2); break;
    case NIcon::Clock: case NIcon::Shift:
        d.circle(16, 16, 12, false, 3); d.line(16, 16, 16, 9, 3); d.line(16, 16, 21, 19, 3);
        if (icon == NIcon::Shift) { a.arc(1, 1, 30, 30, 20, 60, 3); }
        break;
    case NIcon::Attendance:
        d.rect(6, 5, 20, 23, false, 2.5); d.line(11, 4, 21, 4, 3);
        a.line(10, 17, 14, 21, 3); a.line(14, 21, 22, 12, 3); break;
    case NIcon::Leave:
        d.line(16, 28, 16, 12, 2.5);
        d.poly({{3, 13}, {16, 4}, {29, 13}}); break;
    case NIcon::Device:
        d.rect(8, 3, 16, 26, false, 2.5, 3); d.rect(11, 6, 10, 7, true, 1, 1);
        for (int k = 0; k < 3; ++k) d.circle(12 + k * 4, 21, 1.3, true, 1);
        break;
    case NIcon::Holiday:
        d.circle(16, 16, 5, true);
        for (int k = 0; k < 8; ++k) {
            const double ang = k * M_PI / 4;
            a.line(16 + 8 * qCos(ang), 16 + 8 * qSin(ang), 16 + 12 * qCos(ang), 16 + 12 * qSin(ang), 2.5);
        }
        break;
    case NIcon::Schedule:
        d.rect(4, 6, 24, 21, false, 2.5); d.line(4, 12, 28, 12, 2.5);
        for (int k = 0; k < 3; ++k) { d.line(8, 16 + k * 4, 12, 16 + k * 4, 2); a.line(15, 16 + k * 4, 24, 16 + k * 4, 2); }
        break;
    case NIcon::Scan:
        d.line(5, 10, 5, 5); d.line(5, 5, 10, 5); d.line(22, 5, 27, 5); d.line(27, 5, 27, 10);
        d.line(5, 22, 5, 27); d.line(5, 27, 10, 27); d.line(22, 27, 27, 27); d.line(27, 27, 27, 22);
        a.line(8, 16, 24, 16, 3); break;
    case NIcon::Report:
        d.page(6, 3, 20, 26);
        a.rect(10, 18, 3, 7, true, 1, 0); a.rect(15, 13, 3, 12, true, 1, 0); a.rect(20, 15, 3, 10, true, 1, 0);
        break;
    case NIcon::Money:
        d.rect(3, 8, 26, 16, false, 2.5); d.circle(16, 16, 4.5, false, 2.5);
        d.circle(7.5, 16, 1.5, true, 1); d.circle(24.5, 16, 1.5, true, 1); break;
    case NIcon::Salary:
        d.rect(3, 10, 22, 14, false, 2.5); d.text(QStringLiteral("Rp"), QRectF(3, 10, 22, 14), 9);
        a.circle(25, 9, 5, true); break;
    case NIcon::Payroll:
        d.person(11, 6, 0.85); a.rect(18, 14, 12, 12, false, 2.5); a.text(QStringLiteral("Rp"), QRectF(18, 14, 12, 12), 6);
        break;
    case NIcon::Finger:
        for (int k = 0; k < 4; ++k)
            d.arc(16 - 3 - 3 * k, 6 + 4 - 3 * k + 3, 6 + 6 * k, 6 + 6 * k + 6, 0, 180, 2.2);
        d.line(7, 16, 7, 24, 2.2); d.line(25, 16, 25, 22, 2.2); d.line(13, 16, 13, 27, 2.2); d.line(19, 16, 19, 27, 2.2);
        break;
    }
}

} // namespace

QImage DrawIcon(NIcon icon, QSize size, QColor color)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size.width() / 32.0, size.height() / 32.0);
    paintSymbol(p, icon, color);
    p.end();
    return img;
}
