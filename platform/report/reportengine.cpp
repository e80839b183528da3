/*
 * Implements the engine's bookkeeping around ReportRenderer. LoadTemplate and SaveTemplate move
 * the template between memory and the stored file name, with the folder's style file read only on
 * load. The setters gather data sets, variables, the value callback, the formatter and the clock.
 * Render copies all of these into one ReportRenderInput and hands it to ReportRenderer together
 * with the template.
 */
#include "reportengine.h"

#include <QDir>
#include <QFileInfo>

ReportEngine::ReportEngine() = default;

bool ReportEngine::LoadTemplate(const QString &fileName)
{
    m_fileName = fileName;
    // The template is reset first, so a missing file leaves an empty template rather than the
    // previous one; the style file beside it is still read in that case.
    m_template = ReportTemplate();
    const QFileInfo info(fileName);
    const bool exists = info.isFile();
    if (exists)
        m_template = ReportTemplate::LoadFile(fileName);
    const QString styleFile = info.absoluteDir().filePath(QLatin1String(StyleFileName));
    if (QFileInfo(styleFile).isFile())
        m_template.SheetStyles = ReportTemplate::LoadStyleSheet(styleFile);
    return exists;
}

void ReportEngine::SaveTemplate() const
{
    if (m_fileName.isEmpty())
        throw ReportError(QStringLiteral("the template has no file name"));
    m_template.SaveFile(m_fileName);
}

void ReportEngine::SetMasterDataSource(std::shared_ptr<const ReportDataSource> source, const QString &alias)
{
    m_master = std::move(source);
    m_alias = alias;
}

void ReportEngine::AddDataSource(std::shared_ptr<const ReportDataSource> source, const QString &name)
{
    m_extra.append({name, std::move(source)});
}

void ReportEngine::ClearDataSources()
{
    m_extra.clear();
}

void ReportEngine::SetVariable(const QString &name, const QVariant &value)
{
    for (auto &v : m_variables)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
            v.second = value;
            return;
        }
    m_variables.append({name, value});
}

RenderedReport ReportEngine::Render() const
{
    ReportRenderInput in;
    if (m_master)
        in.DataSets.append({m_alias.isEmpty() ? m_master->Name() : m_alias, m_master});
    in.DataSets << m_extra;
    // MasterName stays empty when no master is set, because the first data set would then be one
    // of the extra ones.
    in.MasterName = in.DataSets.isEmpty() || !m_master ? QString() : in.DataSets.first().first;
    in.Variables = m_variables;
    in.GetValue = m_getValue;
    in.Formatter = m_formatter;
    in.Now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    in.BaseFolder = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath();
    return ReportRenderer(m_template, in).Render();
}
