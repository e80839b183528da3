#pragma once

#include "reportdocument.h"
#include "reportformat.h"
#include "reportrenderer.h"
#include "reporttemplate.h"

#include <QDateTime>
#include <functional>
#include <memory>

/// The report engine a caller works with: it loads a template file together
/// with the style file "style.fs3" beside it, holds the master data set under
/// its alias, further named data sets and variables, and renders the pages.
/// Variables are looked up by name without regard to case: first those stored
/// with SetVariable, then the GetValue callback, then the built-in ones (Page,
/// TotalPages, Date, Time, Line, LineThrough).
class ReportEngine
{
public:
    static constexpr const char *StyleFileName = "style.fs3";

    ReportEngine();

    /// Loads a template and the style file of its folder. A template file that
    /// does not exist leaves an empty template and returns false; a file that
    /// cannot be parsed throws ReportError. A missing style file is skipped.
    bool LoadTemplate(const QString &fileName);
    /// Writes the template (without the style file's styles) back to FileName().
    void SaveTemplate() const;
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    ReportTemplate &Template() { return m_template; }
    const ReportTemplate &Template() const { return m_template; }
    void SetTemplate(const ReportTemplate &tmpl) { m_template = tmpl; }

    void SetMasterDataSource(std::shared_ptr<const ReportDataSource> source, const QString &alias);
    void AddDataSource(std::shared_ptr<const ReportDataSource> source, const QString &name);
    void ClearDataSources();
    QString MasterAlias() const { return m_alias; }

    void SetVariable(const QString &name, const QVariant &value);
    void SetGetValue(std::function<QVariant(const QString &)> getValue) { m_getValue = std::move(getValue); }

    ReportFormatter &Formatter() { return m_formatter; }
    const ReportFormatter &Formatter() const { return m_formatter; }
    /// The clock behind [Date] and [Time]; the current time when not set.
    void SetNow(const QDateTime &now) { m_now = now; }

    RenderedReport Render() const;

private:
    ReportTemplate m_template;
    QString m_fileName;
    std::shared_ptr<const ReportDataSource> m_master;
    QString m_alias;
    QList<QPair<QString, std::shared_ptr<const ReportDataSource>>> m_extra;
    QList<QPair<QString, QVariant>> m_variables;
    std::function<QVariant(const QString &)> m_getValue;
    ReportFormatter m_formatter;
    QDateTime m_now;
};
