/*
 * Implements TKyReport, which feeds a report engine a master data set, named extra data sets and
 * named variables, then previews the result (in a modal dialog or embedded in a host widget),
 * prints it, or opens the layout designer. Execute is the entry point: it closes anything still
 * shown, calls Prepare to build the engine and bind data, opens the master, and runs RunReport
 * only when the master has rows. While a dialog, designer or embedded preview is open, its pointer
 * is kept so that ClosePreview, MouseWheel and FitPreview can reach it. The file also builds the
 * one-row Company query that carries company and user texts as parameters.
 */
#include "KyReport.h"

#include "FileDialogService.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "TypeUnit.h"
#include "dataset.h"
#include "datasetsource.h"
#include "dateserial.h"
#include "reportdesigner.h"
#include "reportengine.h"
#include "reportexport.h"
#include "reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <stdexcept>

namespace {

/// The date names the program's own formatter uses (Indonesian once the main
/// window is up), Sunday first as the engine counts.
ReportNames ProgramDateNames()
{
    ReportNames names;
    for (int m = 1; m <= 12; ++m) {
        names.LongMonths << LongMonthName(m);
        names.ShortMonths << ShortMonthName(m);
    }
    // 4 January 1970 was a Sunday.
    for (int d = 0; d < 7; ++d) {
        // d from 0 to 6 gives Sunday to Saturday, so index 0 of the day lists is Sunday.
        const QDate day(1970, 1, 4 + d);
        names.LongDays << FormatDT(QStringLiteral("dddd"), day);
        names.ShortDays << FormatDT(QStringLiteral("ddd"), day);
    }
    return names;
}

/// A text variable or column: a text that was never set counts as empty, not as null.
QVariant Text(const QString &s)
{
    // A null QString is replaced by an empty, non-null one, so the engine sees text and not a
    // missing value.
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
}

} // namespace

TKyReport::TKyReport(QObject *AOwner) : QObject(AOwner)
{
}

TKyReport::~TKyReport()
{
    ClosePreview();
    ClearDatasets();
}

// --- variables and data sets ---------------------------------------------------------

void TKyReport::SetVariables(const QStringList &Names, const QVariantList &Values)
{
    // An empty list, or lists of different lengths, are ignored, and the variables set before are
    // kept.
    if (Names.isEmpty() || Names.size() != Values.size())
        return;
    FVarNames = Names;
    FVarValues = Values;
}

bool TKyReport::GetVariable(const QString &Name, QVariant &Value) const
{
    // Names are compared without case and the first match wins, so a later duplicate name is never
    // read.
    for (int i = 0; i < FVarNames.size(); ++i)
        if (FVarNames.at(i).compare(Name, Qt::CaseInsensitive) == 0) {
            Value = FVarValues.at(i);
            return true;
        }
    return false;
}

void TKyReport::AddDataset(DataSet *Data, const QString &Name)
{
    // Duplicate names are not checked, and a null data set is accepted; Prepare skips null
    // entries. The lists only point to the data sets, and ClearDatasets deletes none of them.
    FDataNames << Name;
    FDataSets << Data;
}

void TKyReport::ClearDatasets()
{
    FDataNames.clear();
    FDataSets.clear();
    // The engine's own sources are dropped as well, so no later render can reach data sets that
    // were removed here.
    if (FEngine)
        FEngine->ClearDataSources();
}

DataSet *TKyReport::FindDataset(const QString &Name) const
{
    for (int i = 0; i < FDataNames.size(); ++i)
        if (FDataNames.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return FDataSets.at(i);
    return nullptr;
}

void TKyReport::SetListVariables(const QString &Judul)
{
    SetVariables({QStringLiteral("NamaPerusahaan"), QStringLiteral("AlamatPerusahaan"),
                  QStringLiteral("TelpPerusahaan"), QStringLiteral("Judul"), QStringLiteral("NamaUser")},
                 {Text(CompanyInfo[cpNama]), Text(CompanyInfo[cpAlamat]), Text(CompanyInfo[cpTelp]), Text(Judul),
                  Text(UserLogin.Nama)});
}

void TKyReport::SetRangeVariables(const QString &Judul, const QDateTime &Tgl1, const QDateTime &Tgl2)
{
    // Each date goes to the engine as a DateSerial number, under two names each.
    const double t1 = DateSerial::FromDateTime(Tgl1);
    const double t2 = DateSerial::FromDateTime(Tgl2);
    SetVariables({QStringLiteral("NamaPerusahaan"), QStringLiteral("AlamatPerusahaan"),
                  QStringLiteral("TelpPerusahaan"), QStringLiteral("Judul"), QStringLiteral("Tgl1"),
                  QStringLiteral("Tgl2"), QStringLiteral("Tanggal1"), QStringLiteral("Tanggal2"),
                  QStringLiteral("NamaUser")},
                 {Text(CompanyInfo[cpNama]), Text(CompanyInfo[cpAlamat]), Text(CompanyInfo[cpTelp]), Text(Judul), t1,
                  t2, t1, t2, Text(UserLogin.Nama)});
}

// --- building and running ----------------------------------------------------------------

void TKyReport::Prepare()
{
    // The engine is made on the first Prepare and reused by every later run.
    if (!FEngine)
        FEngine = std::make_unique<ReportEngine>();
    // OnPrepare runs before anything is bound, so it can still change Dataset, Alias, FileName or
    // the data sets.
    if (OnPrepare)
        OnPrepare(this);

    // Without a master data set, the engine gets a null master source.
    FEngine->SetMasterDataSource(Dataset ? std::make_shared<DataSetSource>(Dataset.data(), Alias) : nullptr,
                                 Alias);
    ReportFormatter &fmt = FEngine->Formatter();
    // The separators are fixed here instead of following the system locale.
    fmt.SetSeparators(QLatin1Char('.'), QLatin1Char(','));
    fmt.SetNames(ProgramDateNames());
    // An unknown variable gives an invalid QVariant. The lambda captures this; the engine is owned
    // by the report, so it does not outlive it.
    FEngine->SetGetValue([this](const QString &name) {
        QVariant value;
        GetVariable(name, value);
        return value;
    });

    // A template that does not exist leaves an empty report; "style.fs3" of
    // the template's folder is read when it is there. The user's saved copy
    // of a shipped template is used in its place, with the shipped style file.
    const QString file = TemplateFile(FileName);
    FEngine->LoadTemplate(file);
    // The two names differ only when TemplateFile returned a user's copy; the style file is then
    // read from the shipped template's folder.
    if (file != FileName) {
        const QString style =
            QFileInfo(FileName).absoluteDir().filePath(QLatin1String(ReportEngine::StyleFileName));
        if (QFileInfo(style).isFile())
            FEngine->Template().SheetStyles = ReportTemplate::LoadStyleSheet(style);
    }

    // Clearing first keeps repeated Prepare calls from binding a source twice. Data sets not yet
    // open are opened here, so a failing open ends the Execute.
    FEngine->ClearDataSources();
    for (int i = 0; i < FDataSets.size(); ++i) {
        DataSet *ds = FDataSets.at(i);
        if (!ds)
            continue;
        if (!ds->Active())
            ds->Open();
        FEngine->AddDataSource(std::make_shared<DataSetSource>(ds, FDataNames.at(i)), FDataNames.at(i));
    }
}

void TKyReport::Execute()
{
    // An open preview or designer is closed first, so at most one of them is shown at a time.
    if (IsShowing())
        ClosePreview();
    if (!Dataset)
        throw std::logic_error("TKyReport::Execute: the report has no master data set");

    // A QPointer becomes null if the master is deleted during a modal preview or designer; the
    // guard and the final First() check it before touching it.
    QPointer<DataSet> master = Dataset;
    const bool disable = !ControlEnable;
    FBusy = true;
    // With ControlEnable false, controls bound to the master do not follow the engine as it walks
    // the rows; the guard turns them back on even when something throws.
    if (disable)
        master->DisableControls();
    const auto restore = qScopeGuard([&] {
        FBusy = false;
        if (disable && master)
            master->EnableControls();
    });
    Prepare();
    if (!master->Active())
        master->Open();
    // An empty master gives no preview, no print and no designer, but OnAfterShow still runs.
    if (!master->IsEmpty())
        RunReport();
    if (OnAfterShow)
        OnAfterShow(this);
    FBusy = false;
    // The master is left on its first row after the run.
    if (master && master->Active())
        master->First();
}

void TKyReport::RunReport()
{
    switch (ShowFor) {
    case srPreview: {
        const RenderedReport report = FEngine->Render();
        // With a host widget the preview is embedded and RunReport returns at once; the preview
        // stays until ClosePreview.
        if (PreviewIn) {
            ShowEmbedded(report);
            break;
        }
        ReportPreviewDialog dialog(report, DialogParent(), UiTexts());
        SetUpPreview(dialog.Preview());
        dialog.setWindowTitle(UiTexts().PreviewTitle);
        // The pointer refers to a dialog on the stack and is valid only during exec(); it is reset
        // afterwards so nothing reaches the destroyed dialog.
        FPreviewDialog = &dialog;
        dialog.exec();
        FPreviewDialog = nullptr;
        break;
    }
    case srPrint: {
        const RenderedReport report = FEngine->Render();
        // A PrintHandler, when set, takes the place of printing to the default printer.
        if (PrintHandler)
            PrintHandler(report, DocumentName());
        else
            ReportExport::PrintToDefault(report, DocumentName());
        break;
    }
    case srDesign: {
        // A shipped template is saved as the user's own copy; the installed
        // file stays as it is.
        const QString target = UserTemplateFile(FileName);
        // When the target is the user's own copy, its folder is created so that saving from the
        // designer can write it.
        if (target != FileName)
            QDir().mkpath(QFileInfo(target).absolutePath());
        FEngine->SetFileName(target);
        ReportDesigner designer(*FEngine, DialogParent(), UiTexts());
        designer.SetErrorHandler([](const QString &text) { ErrorMsg(text); });
        designer.SetAskSaveHandler([](const QString &text) {
            // The save question defaults to "Ya", and the answer maps to Save or Discard.
            return ConfirmMsg(text, true) ? QMessageBox::Save : QMessageBox::Discard;
        });
        designer.SetPictureFileHandler([&designer, this] {
            // The picture dialog opens in the template's folder.
            return AskOpenPicture(&designer, UiTexts().AddPicture, QFileInfo(FileName).absolutePath());
        });
        SetUpPreview(designer.Preview());
        FDesigner = &designer;
        designer.exec();
        FDesigner = nullptr;
        break;
    }
    }
}

void TKyReport::ShowEmbedded(const RenderedReport &Report)
{
    // The preview is a child of PreviewIn, so it lives as long as the host unless ClosePreview
    // deletes it first.
    auto *preview = new ReportPreview(PreviewIn, UiTexts());
    preview->setObjectName(QStringLiteral("KyReportPreview"));
    preview->setWindowFlags(Qt::Widget); // no border of its own inside the host
    SetUpPreview(preview);
    preview->SetReport(Report);
    FPreview = preview;
    ReportPreviewPlaced();
}

void TKyReport::ReportPreviewPlaced()
{
    // Only an embedded preview that exists and has a host is fitted and shown.
    if (ShowFor != srPreview || !PreviewIn || !FPreview)
        return;
    FitPreview();
    FPreview->show();
    FPreview->raise();
    if (OnPreview)
        OnPreview(this);
}

void TKyReport::SetUpPreview(ReportPreview *Preview) const
{
    Preview->SetDocumentName(DocumentName());
    // The callback captures the preview's pointer and is only used while that preview exists.
    Preview->SetFileNameHandler([Preview](const QString &filter, const QString &suggested) {
        return AskSaveFile(Preview, UiTexts().Export, filter, suggested);
    });
    Preview->SetErrorHandler([](const QString &text) { ErrorMsg(text); });
}

QString TKyReport::DocumentName() const
{
    // completeBaseName drops the folder and the last extension only: "a/rekap.x.y" gives
    // "rekap.x".
    const QString base = QFileInfo(FileName).completeBaseName();
    return base.isEmpty() ? QStringLiteral("Laporan") : base;
}

QWidget *TKyReport::DialogParent() const
{
    // Without a host, the window of the nearest widget among the parents is used, and failing that
    // the active window, which may be null.
    if (PreviewIn)
        return PreviewIn->window();
    for (QObject *o = parent(); o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget *>(o)->window();
    return QApplication::activeWindow();
}

void TKyReport::Preview()
{
    ShowFor = srPreview;
    Execute();
}

void TKyReport::Design()
{
    ShowFor = srDesign;
    Execute();
}

// --- the preview and the designer while they are open --------------------------------

bool TKyReport::IsShowing() const
{
    if (!FEngine)
        return false;
    // Before the first Prepare there is no engine and nothing counts as shown; the expression
    // counts an embedded preview with a host, or the designer.
    return (PreviewIn && FPreview) || FDesigner;
}

void TKyReport::ClosePreview()
{
    if (FPreview) {
        // Deleted later: the close may come from an event the preview is handling.
        ReportPreview *preview = FPreview;
        FPreview = nullptr;
        preview->hide();
        preview->deleteLater();
    }
    if (FPreviewDialog) {
        // reject() ends the dialog's exec() loop; RunReport then resets its pointer and the dialog
        // is destroyed.
        FPreviewDialog->reject();
        FPreviewDialog = nullptr;
    }
    if (FDesigner) {
        FDesigner->reject();
        FDesigner = nullptr;
    }
}

void TKyReport::FitPreview()
{
    if (PreviewIn && FPreview)
        FPreview->setGeometry(PreviewIn->contentsRect());
}

void TKyReport::MouseWheel(int WheelDelta, bool Horizontal, bool Ctrl)
{
    if (FPreview)
        FPreview->MouseWheel(WheelDelta, Horizontal, Ctrl);
}

ReportPreview *TKyReport::EmbeddedPreview() const
{
    return FPreview;
}

QDialog *TKyReport::ModalWindow() const
{
    if (FDesigner)
        return FDesigner;
    return FPreviewDialog;
}

ReportUiTexts TKyReport::UiTexts()
{
    // The texts are built anew on each call, and every caller gets its own copy.
    ReportUiTexts t;
    t.First = QStringLiteral("Halaman pertama");
    t.Prior = QStringLiteral("Halaman sebelumnya");
    t.Next = QStringLiteral("Halaman berikutnya");
    t.Last = QStringLiteral("Halaman terakhir");
    t.PageOf = QStringLiteral("dari %1");
    t.FitWidth = QStringLiteral("Lebar halaman");
    t.FitPage = QStringLiteral("Satu halaman");
    t.Print = QStringLiteral("Cetak");
    t.Export = QStringLiteral("Ekspor");
    t.PreviewTitle = QStringLiteral("Pratinjau");
    t.DesignerTitle = QStringLiteral("Layout Laporan");
    t.Page = QStringLiteral("Halaman");
    t.AddText = QStringLiteral("Tambah teks");
    t.AddLine = QStringLiteral("Tambah garis");
    t.Delete = QStringLiteral("Hapus");
    t.Save = QStringLiteral("Simpan");
    t.Close = QStringLiteral("Tutup");
    t.Left = QStringLiteral("Kiri (mm)");
    t.Top = QStringLiteral("Atas (mm)");
    t.Width = QStringLiteral("Lebar (mm)");
    t.Height = QStringLiteral("Tinggi (mm)");
    t.Text = QStringLiteral("Teks");
    t.Style = QStringLiteral("Gaya");
    t.Format = QStringLiteral("Format");
    t.Font = QStringLiteral("Huruf");
    t.Size = QStringLiteral("Ukuran");
    t.Bold = QStringLiteral("Tebal");
    t.Align = QStringLiteral("Perataan");
    t.Frame = QStringLiteral("Bingkai");
    t.DataSet = QStringLiteral("Data");
    t.Condition = QStringLiteral("Kelompok menurut");
    t.PaperSize = QStringLiteral("Kertas");
    t.Landscape = QStringLiteral("Mendatar");
    t.Margins = QStringLiteral("Margin (mm)");
    t.AddBand = QStringLiteral("Tambah pita");
    t.AddMemo = QStringLiteral("Tambah memo");
    t.AddPicture = QStringLiteral("Tambah gambar");
    t.AddRect = QStringLiteral("Tambah kotak");
    t.AddCheckBox = QStringLiteral("Tambah kotak centang");
    t.Undo = QStringLiteral("Batalkan");
    t.Italic = QStringLiteral("Miring");
    t.Underline = QStringLiteral("Garis bawah");
    t.Stretch = QStringLiteral("Tinggi mengikuti isi");
    t.PictureFile = QStringLiteral("File gambar");
    t.Layout = QStringLiteral("Layout");
    t.PictureFilter = QStringLiteral("Gambar (*.png *.jpg *.jpeg *.bmp)");
    t.AskSave = QStringLiteral("Simpan perubahan layout %1?");
    t.BandNames = {QStringLiteral("Judul"), QStringLiteral("Kepala halaman"), QStringLiteral("Kepala kolom"),
                   QStringLiteral("Kepala kelompok"), QStringLiteral("Data utama"), QStringLiteral("Data rincian"),
                   QStringLiteral("Kaki kelompok"), QStringLiteral("Ringkasan"), QStringLiteral("Kaki halaman")};
    return t;
}

// --- the "Company" data set -------------------------------------------------------------

TCompanyColumns CompanyListColumns()
{
    return {{QStringLiteral("NamaPerusahaan"), Text(CompanyInfo[cpNama])},
            {QStringLiteral("AlamatPerusahaan"), Text(CompanyInfo[cpAlamat])},
            {QStringLiteral("TelpPerusahaan"), Text(CompanyInfo[cpTelp])}};
}

TCompanyColumns CompanyReportColumns(const QString &Judul, const QString &NamaLaporan, const QDate &Tgl1,
                                     const QDate &Tgl2)
{
    TCompanyColumns c = CompanyListColumns();
    // The dates are kept as QDate, so OpenCompanyQuery casts them to DATE and not to text.
    c << qMakePair(QStringLiteral("Judul"), Text(Judul)) << qMakePair(QStringLiteral("NamaLaporan"), Text(NamaLaporan))
      << qMakePair(QStringLiteral("Tgl1"), QVariant(Tgl1)) << qMakePair(QStringLiteral("Tgl2"), QVariant(Tgl2))
      << qMakePair(QStringLiteral("NamaUser"), Text(UserLogin.Nama));
    return c;
}

DataSet *OpenCompanyQuery(DataSet *&Query, QObject *Owner, const TCompanyColumns &Columns)
{
    // A letter or underscore, then letters, digits or underscores: "Tgl1" passes, while "Tgl 1"
    // raises invalid_argument.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList select;
    for (const auto &col : Columns) {
        // Column names come from the program, never from a user; still, only
        // plain names may become part of the statement.
        if (!identifier.match(col.first).hasMatch())
            throw std::invalid_argument("OpenCompanyQuery: not a column name: " + col.first.toStdString());
        // A bare parameter in the select list has no length the client can
        // size its buffer by (the row would not fetch), so texts are cast to
        // their own length.
        if (col.second.typeId() == QMetaType::QDate)
            select << QStringLiteral("CAST(:%1 AS DATE) AS `%1`").arg(col.first);
        else
            select << QStringLiteral("CAST(:%1 AS CHAR(%2)) AS `%1`")
                          .arg(col.first)
                          .arg(qMax<qsizetype>(1, col.second.toString().size()));
    }
    select << QStringLiteral("nilai AS `Logo`");
    // Without a setting row named 'logo', the query returns no row at all.
    const QString sql = QStringLiteral("SELECT %1 FROM setting WHERE nama = 'logo'").arg(select.join(QLatin1String(", ")));

    // The query is made once and then reused: each later call closes it and sets the new statement
    // and parameters.
    if (!Query) {
        if (!KyDB)
            throw std::logic_error("OpenCompanyQuery: the data module does not exist");
        // With empty SQL the query is made but not opened, so that it can be set up first.
        Query = KyDB->GetROQuery(QString());
        if (!Query)
            throw std::logic_error("OpenCompanyQuery: the program has no database connection");
        Query->setParent(Owner);
        Query->setObjectName(QStringLiteral("Company"));
    }
    // Closing first makes the new statement and parameters take effect when Open runs again.
    Query->Close();
    Query->SetSQL(sql);
    for (const auto &col : Columns) {
        // Dates are passed as "yyyy-MM-dd" text for the CAST AS DATE; every other value goes as
        // text, as its CHAR cast expects.
        const QVariant v = col.second.typeId() == QMetaType::QDate
            ? QVariant(col.second.toDate().toString(QStringLiteral("yyyy-MM-dd")))
            : Text(col.second.toString());
        Query->SetParam(col.first, v);
    }
    Query->Open();
    return Query;
}
