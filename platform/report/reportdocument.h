#pragma once

#include "reporttemplate.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

/// One element placed on a rendered page, in millimetres from the paper's top
/// left, with its look fully resolved. Items printed by the same band on the
/// same page share a BandInstance number (exports use it to form rows).
struct RenderedItem
{
    ReportObjectKind Kind = ReportObjectKind::Text;
    QRectF Rect;
    QString Text;
    QVariant Value;   // the value when the whole text is one expression
    QString Format;
    ReportStyle Style;
    bool WordWrap = true;
    bool Checked = false;
    QImage Picture;
    int BandInstance = 0;
    ReportBandKind Band = ReportBandKind::MasterData;
};

struct RenderedPage
{
    QSizeF Size; // mm
    QList<RenderedItem> Items;
};

/// The pages of a finished report as a list of draw operations. It paints onto
/// any QPainter (screen, printer, PDF writer, image) at any scale, and gives a
/// neutral text form for comparisons in tests.
class RenderedReport
{
public:
    QList<RenderedPage> Pages;
    /// Problems met while rendering (unknown fields, bad expressions, missing
    /// pictures); the report is still produced.
    QStringList Warnings;

    int PageCount() const { return int(Pages.size()); }
    /// Paints a page with its top left at `origin` (device pixels) and
    /// `pixelsPerMm` device pixels per millimetre.
    void PaintPage(QPainter &painter, int page, double pixelsPerMm, QPointF origin = QPointF()) const;
    /// Every page's texts and check boxes in reading order, one per line as
    /// "<top mm> <left mm> <text>".
    QString NeutralText() const;

    static QFont FontOf(const ReportStyle &style, double pointScale = 1.0);
    static int AlignmentOf(const ReportStyle &style, bool wordWrap);
    /// Inner padding of text objects, mm.
    static constexpr double PaddingX = 0.5;
    static constexpr double PaddingY = 0.2;
};
