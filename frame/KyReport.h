#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class DataSet;
class QDialog;
class QWidget;
class RenderedReport;
class ReportDesigner;
class ReportEngine;
class ReportPreview;
struct ReportUiTexts;

/// What Execute does with a report.
enum NShowReport { srPreview = 0, srPrint = 1, srDesign = 2 };

/// The one object through which the program prints. One instance stands for one
/// report use of a window: a template file in the report folder, the master data
/// set and the name (alias) under which the template sees it, further named data
/// sets such as "Company", and the report variables. Prepare loads the template
/// (with "style.fs3" beside it); Execute then shows the report in a modal
/// preview window or embedded in a host widget of the window, prints it at once
/// on the default printer, or opens the report designer on the template.
///
/// Properties are plain members that windows read and write directly. Events
/// are callbacks with the wrapper as sender. Failures (database errors while
/// opening data sets, an unreadable template, no printer) are thrown to the
/// caller; the master data set's controls are enabled again in every case.
///
/// The designer writes the shared template file that every user's report runs:
/// callers open it (ShowFor = srDesign, Design) only for a user who holds the
/// print right of the window's menu id; the wrapper itself checks no right.
class TKyReport : public QObject
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TKyReport *Sender)>;
    using TPrintHandler = std::function<void(const RenderedReport &Report, const QString &DocumentName)>;

    explicit TKyReport(QObject *AOwner = nullptr);
    ~TKyReport() override;

    // --- properties
    /// False: the master data set's controls are disabled while the report runs.
    bool ControlEnable = false;
    NShowReport ShowFor = srPreview;
    /// Full path of the template (".fr3").
    QString FileName;
    /// The master data set; required before Execute.
    QPointer<DataSet> Dataset;
    /// The name under which the template sees the master data set.
    QString Alias;
    /// Kept for the windows that set it; the engine lays out every report the same way.
    bool DotMatrix = false;
    /// Host of an embedded preview; none means a modal preview window.
    QPointer<QWidget> PreviewIn;
    /// Raised by Prepare before the template is loaded: windows set variables
    /// and extra data sets here.
    TNotifyEvent OnPrepare;
    /// Raised after a preview, print or design run, also when nothing was shown.
    TNotifyEvent OnAfterShow;
    /// Raised after an embedded preview has been placed in its host.
    TNotifyEvent OnPreview;
    /// Where srPrint sends the pages; empty: the default printer, without a dialog.
    TPrintHandler PrintHandler;

    // --- variables and data sets
    /// Replaces the variables when both lists have the same, non-zero length;
    /// otherwise nothing changes.
    void SetVariables(const QStringList &Names, const QVariantList &Values);
    QStringList VariableNames() const { return FVarNames; }
    QVariantList VariableValues() const { return FVarValues; }
    /// The value of a variable, found by name without regard to case (the first
    /// match); false and no value for a name that is not among them.
    bool GetVariable(const QString &Name, QVariant &Value) const;

    /// Adds a data set the templates reach by Name (e.g. "Company").
    void AddDataset(DataSet *Data, const QString &Name);
    void ClearDatasets();
    /// The extra data set of that name (without regard to case), or null.
    DataSet *FindDataset(const QString &Name) const;

    // --- operations
    /// Builds the report: OnPrepare, the master data set under Alias, the
    /// template from FileName (a missing file is no error: the report starts
    /// empty), "style.fs3" of its folder when present, the extra data sets
    /// opened.
    void Prepare();
    /// Runs the report according to ShowFor. An open embedded preview or
    /// designer is closed first. Only a master data set with rows is shown,
    /// printed or designed; OnAfterShow is raised in every case.
    void Execute();
    void Preview();
    void Design();
    /// True while an embedded preview is open in PreviewIn or the designer is open.
    bool IsShowing() const;
    void ClosePreview();
    /// Places an embedded preview over the host's client area (windows call it
    /// when the host is resized).
    void FitPreview();
    /// Hands a mouse wheel turned over the window to the embedded preview.
    void MouseWheel(int WheelDelta, bool Horizontal, bool Ctrl);

    /// True while a report run or a preview is being built.
    bool Busy() const { return FBusy; }
    /// The engine, from the first Prepare on (null before).
    ReportEngine *Engine() const { return FEngine.get(); }
    /// The embedded preview now open, or null.
    ReportPreview *EmbeddedPreview() const;
    /// The modal preview window or the designer while they are open, or null.
    QDialog *ModalWindow() const;

    // --- what the window families hand to their templates
    /// "NamaPerusahaan", "AlamatPerusahaan", "TelpPerusahaan", "Judul" (the
    /// window caption) and "NamaUser" (list forms).
    void SetListVariables(const QString &Judul);
    /// The same with the date range: "Tgl1", "Tgl2", "Tanggal1", "Tanggal2" as
    /// days since 30 December 1899 (forms with a date range, report forms).
    void SetRangeVariables(const QString &Judul, const QDateTime &Tgl1, const QDateTime &Tgl2);

    /// The captions of the preview and the designer in the program's language.
    static ReportUiTexts UiTexts();

private:
    void RunReport();
    void ShowEmbedded(const RenderedReport &Report);
    void ReportPreviewPlaced();
    QWidget *DialogParent() const;
    QString DocumentName() const;
    void SetUpPreview(ReportPreview *Preview) const;

    std::unique_ptr<ReportEngine> FEngine;
    bool FBusy = false;
    QStringList FVarNames;
    QVariantList FVarValues;
    QStringList FDataNames;
    QList<QPointer<DataSet>> FDataSets;
    QPointer<ReportPreview> FPreview;
    QPointer<QDialog> FPreviewDialog;
    QPointer<ReportDesigner> FDesigner;
};

/// Columns of a "Company" data set: each column's name and its value. A QDate
/// value becomes a SQL date column; every other value a text column.
using TCompanyColumns = QList<QPair<QString, QVariant>>;

/// `NamaPerusahaan`, `AlamatPerusahaan`, `TelpPerusahaan` with the company's
/// current settings (list forms; the query adds `Logo`).
TCompanyColumns CompanyListColumns();
/// The list columns and `Judul`, `NamaLaporan`, `Tgl1`, `Tgl2`, `NamaUser`
/// (report forms; the query adds `Logo`).
TCompanyColumns CompanyReportColumns(const QString &Judul, const QString &NamaLaporan, const QDate &Tgl1,
                                     const QDate &Tgl2);

/// Runs a window's "Company" query with the given columns and, last, `Logo`
/// (`nilai` of the `setting` row "logo"), so the data set has one row when that
/// row exists and none otherwise. The values are bound as parameters, never
/// written into the statement. Query is created at the first call, read-only on
/// the program's connection and owned by Owner; later calls run it again with
/// the values given then. Returns Query.
DataSet *OpenCompanyQuery(DataSet *&Query, QObject *Owner, const TCompanyColumns &Columns);
