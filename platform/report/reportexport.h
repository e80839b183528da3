#pragma once

#include "reportdocument.h"

#include <QString>
#include <QStringList>

class QPrinter;

/// Writes rendered pages out: PDF (text stays text), spreadsheet (.xlsx, the
/// text objects placed in rows and columns by their positions), OpenDocument
/// text, RTF, CSV (the text objects of each printed band as one row) and JPEG
/// (one picture per page, "name_1.jpg", "name_2.jpg", ...). Also prints to a
/// printer. Every failure throws ReportError; nothing is reported as done that
/// was not done.
class ReportExport
{
public:
    enum class Kind { Pdf, Xlsx, Odt, Rtf, Csv, Jpeg };

    static QList<Kind> Kinds();
    static QString Suffix(Kind kind);
    /// The file-dialog filter of a kind, e.g. "PDF (*.pdf)".
    static QString Filter(Kind kind);

    /// Writes the report; returns the files written (several for JPEG).
    static QStringList Write(Kind kind, const RenderedReport &report, const QString &fileName);

    static void ToPdf(const RenderedReport &report, const QString &fileName, const QString &title = QString());
    static void ToXlsx(const RenderedReport &report, const QString &fileName);
    static void ToOdt(const RenderedReport &report, const QString &fileName);
    static void ToRtf(const RenderedReport &report, const QString &fileName);
    static void ToCsv(const RenderedReport &report, const QString &fileName, QChar separator = ',');
    static QStringList ToJpeg(const RenderedReport &report, const QString &fileName, int dpi = 150);

    /// Prints every page on the printer as it is set up (page size per page).
    static void Print(const RenderedReport &report, QPrinter &printer);
    /// Prints on the system's default printer without asking; throws when
    /// there is no printer.
    static void PrintToDefault(const RenderedReport &report, const QString &documentName);

    /// The printed text objects arranged as rows of cells (exports share it).
    struct Cell
    {
        int Column = 0;
        const RenderedItem *Item = nullptr;
    };
    struct Row
    {
        int Page = 0;
        QList<Cell> Cells;
    };
    static QList<Row> Rows(const RenderedReport &report, QList<double> *columnLefts);
};
