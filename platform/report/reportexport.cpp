/*
 * Turns a RenderedReport into files or printed pages. PDF, JPEG and printing paint each page
 * through RenderedReport::PaintPage at a device scale of pixels per millimetre. The spreadsheet,
 * OpenDocument, RTF and CSV writers first call Rows, which turns positioned text items into rows
 * of column-indexed cells; these cells point into the report's items, so the report must outlive
 * the rows. Every failure is thrown as a ReportError carrying the file name.
 */
#include "reportexport.h"

#include "reportformat.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace {

[[noreturn]] void Fail(const QString &fileName, const QString &what)
{
    throw ReportError(QStringLiteral("%1: %2").arg(fileName, what));
}

QPageSize PageSizeOf(const RenderedPage &page)
{
    // ExactMatch keeps the page at the rendered millimetre size instead of snapping it to the
    // nearest standard paper size.
    return QPageSize(page.Size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void WriteAll(const QString &fileName, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        Fail(fileName, f.errorString());
}

bool IsBold(const RenderedItem &it)
{
    return it.Style.Bold.value_or(false);
}

} // namespace

QList<ReportExport::Kind> ReportExport::Kinds()
{
    return {Kind::Pdf, Kind::Xlsx, Kind::Odt, Kind::Rtf, Kind::Csv, Kind::Jpeg};
}

QString ReportExport::Suffix(Kind kind)
{
    switch (kind) {
    case Kind::Pdf: return "pdf";
    case Kind::Xlsx: return "xlsx";
    case Kind::Odt: return "odt";
    case Kind::Rtf: return "rtf";
    case Kind::Csv: return "csv";
    case Kind::Jpeg: return "jpg";
    }
    // Reached only for a value outside the enumeration; it yields an empty suffix.
    return QString();
}

QString ReportExport::Filter(Kind kind)
{
    switch (kind) {
    case Kind::Pdf: return "PDF (*.pdf)";
    case Kind::Xlsx: return "Excel (*.xlsx)";
    case Kind::Odt: return "OpenDocument (*.odt)";
    case Kind::Rtf: return "RTF (*.rtf)";
    case Kind::Csv: return "CSV (*.csv)";
    case Kind::Jpeg: return "JPEG (*.jpg *.jpeg)";
    }
    return QString();
}

QStringList ReportExport::Write(Kind kind, const RenderedReport &report, const QString &fileName)
{
    switch (kind) {
    case Kind::Pdf: ToPdf(report, fileName); break;
    case Kind::Xlsx: ToXlsx(report, fileName); break;
    case Kind::Odt: ToOdt(report, fileName); break;
    case Kind::Rtf: ToRtf(report, fileName); break;
    case Kind::Csv: ToCsv(report, fileName); break;
    // JPEG returns its own list, because it writes one file per page under derived names; every
    // other kind writes exactly fileName.
    case Kind::Jpeg: return ToJpeg(report, fileName);
    }
    return {fileName};
}

QList<ReportExport::Row> ReportExport::Rows(const RenderedReport &report, QList<double> *columnLefts)
{
    // Columns: the distinct left edges (to the millimetre) of all texts.
    QList<long> lefts;
    for (const RenderedPage &page : report.Pages)
        for (const RenderedItem &it : page.Items)
            if (it.Kind == ReportObjectKind::Text && !it.Text.isEmpty())
                lefts << std::lround(it.Rect.left());
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    // The sorted, distinct lefts are handed back so callers can size columns or set tab stops.
    if (columnLefts) {
        columnLefts->clear();
        for (long l : lefts)
            columnLefts->append(double(l));
    }

    QList<Row> rows;
    for (int p = 0; p < report.Pages.size(); ++p) {
        // Rows: per printed band, one row per distinct top edge, top to bottom.
        QMap<QPair<long, int>, Row> byLine;
        for (const RenderedItem &it : report.Pages.at(p).Items) {
            if (it.Kind != ReportObjectKind::Text || it.Text.isEmpty())
                continue;
            const long top = std::lround(it.Rect.top());
            Row &row = byLine[qMakePair(top, it.BandInstance)];
            row.Page = p;
            const long left = std::lround(it.Rect.left());
            // Every text left was added to lefts above, so lower_bound finds its exact position
            // and the index is that column's number.
            const int column = int(std::lower_bound(lefts.begin(), lefts.end(), left) - lefts.begin());
            row.Cells << Cell{column, &it};
        }
        for (Row &row : byLine) {
            // stable_sort keeps the page's drawing order among cells that share a column.
            std::stable_sort(row.Cells.begin(), row.Cells.end(),
                             [](const Cell &a, const Cell &b) { return a.Column < b.Column; });
            rows << row;
        }
    }
    return rows;
}

void ReportExport::ToPdf(const RenderedReport &report, const QString &fileName, const QString &title)
{
    if (report.Pages.isEmpty())
        Fail(fileName, QStringLiteral("the report has no pages"));
    {
        QPdfWriter writer(fileName);
        // Painting is done at 600 dots per inch, so k is about 23.6 device pixels per millimetre.
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(PageSizeOf(report.Pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            Fail(fileName, QStringLiteral("the file cannot be written"));
        const double k = writer.resolution() / 25.4;
        for (int i = 0; i < report.PageCount(); ++i) {
            if (i > 0) {
                // The page size is set before newPage so that the next page takes its own size;
                // the first page's size was set before painting began.
                writer.setPageSize(PageSizeOf(report.Pages.at(i)));
                if (!writer.newPage())
                    Fail(fileName, QStringLiteral("a new page cannot be started"));
            }
            report.PaintPage(painter, i, k);
        }
        if (!painter.end())
            Fail(fileName, QStringLiteral("the file cannot be finished"));
    }
    // The writer is closed by the end of the block above, so the file size is final here; an empty
    // file counts as a failure.
    if (QFileInfo(fileName).size() <= 0)
        Fail(fileName, QStringLiteral("nothing was written"));
}

void ReportExport::ToXlsx(const RenderedReport &report, const QString &fileName)
{
    QList<double> lefts;
    const QList<Row> rows = Rows(report, &lefts);
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        Fail(fileName, QStringLiteral("the workbook cannot be created"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    if (!ws) {
        workbook_close(wb);
        Fail(fileName, QStringLiteral("the worksheet cannot be created"));
    }
    for (int c = 0; c < lefts.size(); ++c) {
        // A column is as wide as the gap to the next column's left edge, and the last one is 30
        // mm. Millimetres are divided by 1.9 with a floor of 2: lefts 10 and 40 give the first
        // column 30 / 1.9 ≈ 15.8.
        const double width = c + 1 < lefts.size() ? lefts.at(c + 1) - lefts.at(c) : 30.0;
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(2.0, width / 1.9), nullptr);
    }
    // One cell format per (number pattern, bold) pair.
    QMap<QPair<QString, bool>, lxw_format *> formats;
    // Formats belong to the workbook and are freed with it; the cache makes each distinct
    // (pattern, bold) pair create one format. Plain cells with no pattern and no bold get none.
    auto formatOf = [&](const QString &pattern, bool bold) -> lxw_format * {
        if (pattern.isEmpty() && !bold)
            return nullptr;
        auto key = qMakePair(pattern, bold);
        auto it = formats.find(key);
        if (it != formats.end())
            return *it;
        lxw_format *f = workbook_add_format(wb);
        if (!pattern.isEmpty())
            format_set_num_format(f, pattern.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        return *formats.insert(key, f);
    };
    lxw_error err = LXW_NO_ERROR;
    for (int r = 0; r < rows.size() && err == LXW_NO_ERROR; ++r) {
        int lastColumn = -1;
        for (const Cell &cell : rows.at(r).Cells) {
            // Two texts starting in one column share the cell.
            const int column = std::max(cell.Column, lastColumn + 1);
            lastColumn = column;
            const RenderedItem &it = *cell.Item;
            double number = 0;
            // Strings and dates are kept out of this test; only other values that convert to a
            // number count as numeric.
            const bool numeric = it.Value.isValid() && it.Value.metaType().id() != QMetaType::QString
                && it.Value.metaType().id() != QMetaType::QDate && it.Value.metaType().id() != QMetaType::QDateTime
                && ReportFormatter::ToNumber(it.Value, &number);
            const bool numberPattern = ReportFormatter::IsNumberPattern(it.Format);
            // A text value is written as a number only when its format is a number pattern and the
            // text converts.
            const bool decimalText = it.Value.metaType().id() == QMetaType::QString && numberPattern
                && ReportFormatter::ToNumber(it.Value, &number);
            // Numbers with another, non-number format, such as a date pattern, are written as
            // their formatted text instead.
            if ((numeric && (numberPattern || it.Format.isEmpty())) || decimalText)
                err = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(column), number,
                                             formatOf(numberPattern ? it.Format : QString(), IsBold(it)));
            else
                err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(column), it.Text.toUtf8().constData(),
                                             formatOf(QString(), IsBold(it)));
        }
    }
    // The workbook is always closed, which also writes it, before either error is thrown; a write
    // error is reported ahead of a close error.
    const lxw_error closed = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        Fail(fileName, QString::fromUtf8(lxw_strerror(err)));
    if (closed != LXW_NO_ERROR)
        Fail(fileName, QString::fromUtf8(lxw_strerror(closed)));
}

void ReportExport::ToOdt(const RenderedReport &report, const QString &fileName)
{
    QList<double> lefts;
    const QList<Row> rows = Rows(report, &lefts);
    QString html = QStringLiteral("<html><body>");
    int page = -1;
    for (const Row &row : rows) {
        // Each page gets its own table, with a forced page break between tables.
        if (row.Page != page) {
            if (page >= 0)
                html += QStringLiteral("</table><p style=\"page-break-after:always\"></p>");
            html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
            page = row.Page;
        }
        html += QStringLiteral("<tr>");
        int column = 0;
        for (const Cell &cell : row.Cells) {
            // Columns without a text get empty cells, so cells stay aligned across rows; after a
            // cell the count moves one past its column.
            for (; column < cell.Column; ++column)
                html += QStringLiteral("<td></td>");
            const RenderedItem &it = *cell.Item;
            // The horizontal alignment text is used unchanged as the cell's align attribute, with
            // left when it is not set.
            const QString align = it.Style.HAlign.value_or("left");
            QString text = it.Text.toHtmlEscaped().replace('\n', QLatin1String("<br/>"));
            if (IsBold(it))
                text = QStringLiteral("<b>%1</b>").arg(text);
            html += QStringLiteral("<td align=\"%1\">%2</td>").arg(align, text);
            column = cell.Column + 1;
        }
        html += QStringLiteral("</tr>");
    }
    if (page >= 0)
        html += QStringLiteral("</table>");
    html += QStringLiteral("</body></html>");
    QTextDocument doc;
    doc.setHtml(html);
    QTextDocumentWriter writer(fileName, "odf");
    if (!writer.write(&doc))
        Fail(fileName, writer.device() ? writer.device()->errorString() : QStringLiteral("cannot be written"));
}

namespace {

QByteArray RtfText(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(u);
        } else if (c == '\n') {
            out += "\\line ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

int Twips(double mm)
{
    // 1440 twips per inch: 10 mm gives 567 twips and A4's 210 mm gives 11906.
    return int(std::lround(mm * 1440.0 / 25.4));
}

} // namespace

void ReportExport::ToRtf(const RenderedReport &report, const QString &fileName)
{
    QList<double> lefts;
    const QList<Row> rows = Rows(report, &lefts);
    // The first column's left edge becomes the left margin, so tab stops are measured from it.
    // With no texts the margin is 10 mm, and with no pages the paper is 210 x 297 mm.
    const double origin = lefts.isEmpty() ? 10.0 : lefts.first();
    const QSizeF paper = report.Pages.isEmpty() ? QSizeF(210, 297) : report.Pages.first().Size;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n";
    rtf += "\\paperw" + QByteArray::number(Twips(paper.width())) + "\\paperh"
        + QByteArray::number(Twips(paper.height())) + "\\margl" + QByteArray::number(Twips(origin))
        + "\\margr" + QByteArray::number(Twips(10)) + "\\margt" + QByteArray::number(Twips(10))
        + "\\margb" + QByteArray::number(Twips(10)) + "\n";
    // One paragraph per row with a tab stop at every column.
    QByteArray tabs;
    // Column 0 sits at the margin and needs no tab stop, so stops begin at column 1.
    for (int c = 1; c < lefts.size(); ++c)
        tabs += "\\tx" + QByteArray::number(Twips(lefts.at(c) - origin));
    int page = -1;
    for (const Row &row : rows) {
        if (page >= 0 && row.Page != page)
            rtf += "\\page\n";
        page = row.Page;
        // Every row starts a fresh paragraph with the base font at 9 pt (18 half-points) and the
        // shared tab stops.
        rtf += "\\pard\\plain\\f0\\fs18" + tabs + ' ';
        int column = 0;
        for (const Cell &cell : row.Cells) {
            // One \tab moves to the next stop. Cells in columns 0 and 2 get no tab and then two,
            // and a second cell in the same column gets none.
            for (; column < cell.Column; ++column)
                rtf += "\\tab ";
            const RenderedItem &it = *cell.Item;
            // RTF font sizes are in half-points; 9 pt is assumed when the style has no size, and
            // 10.5 pt becomes 21.
            const int halfPoints = int(std::lround(it.Style.FontSize.value_or(9) * 2));
            rtf += "{\\fs" + QByteArray::number(halfPoints) + (IsBold(it) ? "\\b " : " ")
                + RtfText(it.Text) + '}';
            column = cell.Column;
        }
        rtf += "\\par\n";
    }
    rtf += "}\n";
    WriteAll(fileName, rtf);
}

void ReportExport::ToCsv(const RenderedReport &report, const QString &fileName, QChar separator)
{
    const QList<Row> rows = Rows(report, nullptr);
    QString out;
    for (const Row &row : rows) {
        QStringList cells;
        for (const Cell &cell : row.Cells) {
            QString t = cell.Item->Text;
            // A text holding the separator, a quote or a line break is wrapped in quotes with
            // inner quotes doubled: a"b becomes "a""b".
            if (t.contains(separator) || t.contains('"') || t.contains('\n') || t.contains('\r'))
                t = '"' + t.replace('"', QLatin1String("\"\"")) + '"';
            cells << t;
        }
        // Rows end with CRLF, and the file is written as UTF-8.
        out += cells.join(separator) + QStringLiteral("\r\n");
    }
    WriteAll(fileName, out.toUtf8());
}

QStringList ReportExport::ToJpeg(const RenderedReport &report, const QString &fileName, int dpi)
{
    if (report.Pages.isEmpty())
        Fail(fileName, QStringLiteral("the report has no pages"));
    const QFileInfo info(fileName);
    QString base = info.path() + '/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    const double k = dpi / 25.4;
    QStringList written;
    for (int i = 0; i < report.PageCount(); ++i) {
        const QSizeF mm = report.Pages.at(i).Size;
        // The image size is rounded up to whole pixels: 210 mm at 150 dpi is 210 × 5.906 ≈ 1240.2,
        // so 1241 pixels.
        QImage image(int(std::ceil(mm.width() * k)), int(std::ceil(mm.height() * k)), QImage::Format_RGB32);
        // The resolution is stored in dots per metre, so the file records the same dpi it was
        // drawn at.
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            report.PaintPage(painter, i, k);
        }
        // "out.jpg" gives out_1.jpg, out_2.jpg and so on, in the file's folder; without a suffix,
        // jpg is used.
        const QString name = QStringLiteral("%1_%2.%3").arg(base).arg(i + 1).arg(suffix);
        // The picture is always encoded as JPEG at quality 90, whatever the suffix.
        if (!image.save(name, "JPG", 90))
            Fail(name, QStringLiteral("the picture cannot be written"));
        written << name;
    }
    return written;
}

void ReportExport::Print(const RenderedReport &report, QPrinter &printer)
{
    if (report.Pages.isEmpty())
        throw ReportError(QStringLiteral("the report has no pages"));
    // Full-page mode with zero margins puts the painter's origin at the paper corner, matching the
    // item positions measured from the paper's top left.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageSize(PageSizeOf(report.Pages.first()));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("printer \"%1\" cannot be used").arg(printer.printerName()));
    const double k = printer.resolution() / 25.4;
    for (int i = 0; i < report.PageCount(); ++i) {
        if (i > 0) {
            printer.setPageSize(PageSizeOf(report.Pages.at(i)));
            if (!printer.newPage())
                throw ReportError(QStringLiteral("printer \"%1\": a new page cannot be started").arg(printer.printerName()));
        }
        report.PaintPage(painter, i, k);
    }
    // The printer's state is checked as well, so an error it holds after painting is also thrown.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("printer \"%1\" reported an error").arg(printer.printerName()));
}

void ReportExport::PrintToDefault(const RenderedReport &report, const QString &documentName)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw ReportError(QStringLiteral("no default printer is set up"));
    // High resolution makes the printer's resolution, and so k in Print, follow the device.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    Print(report, printer);
}
