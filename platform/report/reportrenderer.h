#pragma once

#include "reportdatasource.h"
#include "reportdocument.h"
#include "reportexpression.h"
#include "reportformat.h"
#include "reporttemplate.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>

/// Everything a report run reads besides the template: the data sets under the
/// names the template uses, the master data set's name, the variables (stored
/// ones first, then the caller's callback), the formatter, the clock behind
/// [Date] and [Time], and the folder that picture files are relative to.
struct ReportRenderInput
{
    QList<QPair<QString, std::shared_ptr<const ReportDataSource>>> DataSets;
    QString MasterName;
    QList<QPair<QString, QVariant>> Variables;
    std::function<QVariant(const QString &)> GetValue;
    ReportFormatter Formatter;
    QDateTime Now;
    QString BaseFolder;
};

/// Lays out the pages of a report. Bands are kept whole: a band that does not
/// fit above the page footer starts a new page, which repeats the page header,
/// the column header and the group headers marked to repeat. Groups follow the
/// master data rows in their given order (a group changes when its condition's
/// value changes). [TotalPages] is filled in once all pages are known.
/// Aggregates run over the master rows of the band's scope: its group in a
/// group header or footer, the page in the page footer, the whole report in the
/// title and summary, and the rows so far of the innermost group in a data band.
class ReportRenderer : private ReportExpressionContext
{
public:
    ReportRenderer(const ReportTemplate &tmpl, const ReportRenderInput &input);
    RenderedReport Render();

private:
    struct Range { int From = 0; int To = 0; };
    struct GroupLevel { int Header = -1; int Footer = -1; };

    // ReportExpressionContext
    QVariant FieldValue(const QString &dataSet, const QString &field) override;
    QVariant Variable(const QString &name) override;
    QVariant Aggregate(const QString &function, const ReportExpr &arg) override;
    const ReportFormatter &Formatter() const override { return m_in.Formatter; }

    const ReportDataSource *Source(const QString &name) const;
    int CurrentRow(const ReportDataSource *source) const;
    void Warn(const QString &text);
    const QList<ReportTextPart> &Parsed(const QString &text);
    QVariant EvalCondition(const QString &condition);

    QList<RenderedItem> BuildItems(const ReportBand &band, double *height);
    double MeasureText(const RenderedItem &item) const;
    QImage Picture(const ReportObject &object);
    bool Place(int bandIndex, Range scope, bool allowBreak = true, double keepWithNext = 0);
    void NewPage();
    void StartPage();
    void FinishPage();
    int FindBand(ReportBandKind kind) const;

    const ReportTemplate &m_t;
    const ReportRenderInput &m_in;
    RenderedReport m_out;
    QHash<QString, QList<ReportTextPart>> m_parsed;
    QStringList m_dataSetNames;
    QSet<QString> m_warned;

    const ReportDataSource *m_master = nullptr;
    int m_masterRow = 0;
    const ReportDataSource *m_detail = nullptr;
    int m_detailRow = 0;
    Range m_scope;
    bool m_inAggregate = false;

    int m_pageNo = 0;
    double m_y = 0;
    double m_contentBottom = 0;
    bool m_pageHasData = false;
    int m_bandInstance = 0;
    int m_pageFirstRow = 0;
    int m_lastRowPrinted = -1;
    int m_lineInGroup = 0;
    QList<GroupLevel> m_groups;
    QList<Range> m_openGroups; // ranges of the groups open now, outermost first
    bool m_inDataSection = false;
};
