/*
 * Shows the program settings as a two-page dialog: company values with the logo and the automatic
 * attendance flag on one page, the numbering prefixes of the tempnomor rows in an editable grid on
 * the other. The constructor builds the widgets, the data set and its update SQL. FormCreate opens
 * the query and labels its columns. Each show that is not spontaneous fills the fields from
 * CompanyInfo and LogoStream and snapshots them in FLoaded. FLogo carries the logo bytes between
 * ShowLogo, ShownValues and btnOKClick, and Changed compares the snapshot to decide whether Escape
 * asks first.
 */
#include "SettingProgramUnit.h"

#include "DataForm.h"

#include "FileDialogService.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dberror.h"
#include "listgrid.h"
#include "updatesql.h"
#include "widgeterrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Puts the caption in column 0, aligned to the top so it stays beside the first line of the taller
// address box, and the control in column 1 of the same row; the buddy ties the label to its
// control.
QLabel *addCaption(QGridLayout *grid, QWidget *parent, int row, const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(control);
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(control, row, 1);
    return label;
}

/// The hourglass and a disabled button for as long as a save runs.
class TBusy
{
public:
    // Pushes a wait cursor onto the application's override stack; the destructor pops exactly that
    // one.
    explicit TBusy(QPushButton *button) : m_button(button)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_button->setEnabled(false);
    }
    // Runs on every exit from the save's scope, including by exception, so the cursor stack is
    // always popped; the QPointer skips re-enabling a button that was destroyed meanwhile.
    ~TBusy()
    {
        if (m_button)
            m_button->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    // Copying would pop the override cursor twice and enable the button from two owners.
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    QPointer<QPushButton> m_button;
};

} // namespace

// Builds the widgets only; the query is opened in FormCreate and the fields are filled on each
// show.
TfrmSettingProgram::TfrmSettingProgram(QWidget *parent) : TfrmDialog(parent)
{
    setObjectName(QStringLiteral("frmSettingProgram"));
    setWindowTitle(QStringLiteral("Setting Program"));
    resize(560, 360);
    btnOK->setText(QStringLiteral("Simpan"));
    SetWidgetErrorHandler([](QObject *sender, const std::exception &e) { HandleAppException(sender, e); });

    pgcSetting = new QTabWidget(pnlData);
    pgcSetting->setObjectName(QStringLiteral("pgcSetting"));
    auto *page = new QVBoxLayout(pnlData);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(pgcSetting);

    // Page "Perusahaan": the company values and the logo.
    tsPerusahaan = new QWidget;
    tsPerusahaan->setObjectName(QStringLiteral("tsPerusahaan"));
    pgcSetting->addTab(tsPerusahaan, QStringLiteral("Perusahaan"));
    auto *grid = new QGridLayout(tsPerusahaan);
    edtNama = new QLineEdit(tsPerusahaan);
    edtNama->setObjectName(QStringLiteral("edtNama"));
    mmoAlamat = new QPlainTextEdit(tsPerusahaan);
    mmoAlamat->setObjectName(QStringLiteral("mmoAlamat"));
    mmoAlamat->setTabChangesFocus(true);
    mmoAlamat->setFixedHeight(64);
    edtTelp = new QLineEdit(tsPerusahaan);
    edtTelp->setObjectName(QStringLiteral("edtTelp"));
    edtFax = new QLineEdit(tsPerusahaan);
    edtFax->setObjectName(QStringLiteral("edtFax"));
    addCaption(grid, tsPerusahaan, 0, QStringLiteral("Nama Perusahaan"), edtNama);
    addCaption(grid, tsPerusahaan, 1, QStringLiteral("Alamat"), mmoAlamat);
    addCaption(grid, tsPerusahaan, 2, QStringLiteral("Telp"), edtTelp);
    addCaption(grid, tsPerusahaan, 3, QStringLiteral("Fax"), edtFax);

    auto *logo = new QVBoxLayout;
    imgLogo = new QLabel(tsPerusahaan);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(140, 110);
    imgLogo->setFrameShape(QFrame::StyledPanel);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setCursor(Qt::PointingHandCursor);
    lblLogo = new QLabel(QStringLiteral("Klik disini \r\nuntuk mengganti logo"), tsPerusahaan);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    lblLogo->setAlignment(Qt::AlignCenter);
    lblLogo->setCursor(Qt::PointingHandCursor);
    btnHapusLogo = new QPushButton(QStringLiteral("Hapus logo"), tsPerusahaan);
    btnHapusLogo->setObjectName(QStringLiteral("btnHapusLogo"));
    btnHapusLogo->setAutoDefault(false);
    logo->addWidget(imgLogo, 0, Qt::AlignHCenter);
    logo->addWidget(lblLogo);
    logo->addWidget(btnHapusLogo);
    logo->addStretch();
    // The logo column sits in column 2 and spans rows 0 to 4, beside all the fields and the check
    // box.
    grid->addLayout(logo, 0, 2, 5, 1);

    chkHitungOtomatis = new QCheckBox(QStringLiteral("PROSES HITUNG ABSENSI OTOMATIS"), tsPerusahaan);
    chkHitungOtomatis->setObjectName(QStringLiteral("chkHitungOtomatis"));
    grid->addWidget(chkHitungOtomatis, 4, 1);
    // The fields in reading order, the logo's button after them: Enter on
    // the last field stores the settings instead of landing on "Hapus logo".
    setTabOrder(edtFax, chkHitungOtomatis);
    // Row 5 absorbs spare height so the fields stay at the top; column 1 absorbs spare width so
    // the fields widen.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);

    // Page "Nota": the numbering rows; only the prefix is edited here.
    tsNota = new QWidget;
    tsNota->setObjectName(QStringLiteral("tsNota"));
    pgcSetting->addTab(tsNota, QStringLiteral("Nota"));
    // Keyed by idnomor so that an update can locate its row by the old key value.
    qryNota = new DataSet(nullptr, this);
    qryNota->setObjectName(QStringLiteral("qryNota"));
    qryNota->SetSQL(QStringLiteral("select idnomor, tabel, noakhir, prefix from tempnomor order by idnomor"));
    qryNota->SetKeyFields(QStringLiteral("idnomor"));
    auto *upd = new UpdateSql(this);
    upd->setObjectName(QStringLiteral("updNota"));
    // Only the prefix is written: the counter may have moved on meanwhile.
    upd->SetModifySQL(QStringLiteral("update tempnomor set prefix = :prefix where idnomor = :OLD_idnomor"));
    qryNota->SetUpdateObject(upd);
    // The grid cannot append rows: every insert is aborted before it starts.
    qryNota->BeforeInsert = [](DataSet &) { Abort(); };
    // A failed post is reported through the data module, then aborted so the failure does not
    // propagate further.
    qryNota->OnPostError = [this](DataSet &, const EDatabaseError &e) {
        KyDB->HandleDBError(this, e);
        Abort();
    };
    // Only the prefix is edited in the cell; the value goes into the row's
    // edit buffer, which the data set posts when the grid leaves the row. A
    // value typed again unchanged leaves the row as it is.
    dsNota = new DataSetModel(qryNota, this);
    dsNota->setObjectName(QStringLiteral("dsNota"));
    dsNota->SetEditableFields({QStringLiteral("prefix")});
    dsNota->OnFieldEdited = [](DataField &field, const QVariant &value) { return field.AsVariant() != value; };
    dbgNota = new ListGrid(tsNota);
    dbgNota->setObjectName(QStringLiteral("dbgNota"));
    dbgNota->SetDataSetModel(dsNota);
    dbgNota->SetRowHeight(20);
    dbgNota->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key typed on a cell starts editing it, besides double click and the edit key.
    dbgNota->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    auto *notaPage = new QVBoxLayout(tsNota);
    notaPage->addWidget(dbgNota);

    // Both the picture and its caption react to a left click through eventFilter.
    imgLogo->installEventFilter(this);
    lblLogo->installEventFilter(this);
    GuardedConnect(btnHapusLogo, &QPushButton::clicked, this, [this](bool) { btnHapusLogoClick(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
}

// Clears the logo and FLogo before any settings are read, and runs InitNomorNota before the query
// opens, so the grid shows the rows as that call leaves them.
void TfrmSettingProgram::FormCreate()
{
    TfrmDialog::FormCreate();
    if (frmMenuUtama)
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_Setting")))
            SetJudulAction(action);
    ShowLogo(QByteArray());
    InitNomorNota();
    qryNota->SetConnection(KyDB->FDBCon);
    qryNota->Open();
    const std::pair<const char *, const char *> columns[] = {
        {"tabel", "Nama Nota"}, {"noakhir", "Nomor Nota"}, {"prefix", "Awalan Nota"}};
    // The key stays in the data set for updates but is hidden; the three columns selected by the
    // SQL get their shown captions.
    qryNota->FieldByName(QStringLiteral("idnomor"))->SetVisible(false);
    for (const auto &[name, label] : columns)
        qryNota->FieldByName(QLatin1String(name))->SetDisplayLabel(QLatin1String(label));
    dbgNota->AutoSizeColumns();
}

void TfrmSettingProgram::showEvent(QShowEvent *event)
{
    TfrmDialog::showEvent(event);
    // Only a programmatic show reloads, so restoring the window from the window system does not
    // overwrite what was typed.
    if (!event->spontaneous())
        Guarded(this, [this] { FormShow(); });
}

void TfrmSettingProgram::FormShow()
{
    pgcSetting->setCurrentIndex(0);
    LoadSetting();
    edtNama->setText(CompanyInfo[cpNama]);
    mmoAlamat->setPlainText(CompanyInfo[cpAlamat]);
    edtTelp->setText(CompanyInfo[cpTelp]);
    edtFax->setText(CompanyInfo[cpFax]);
    // Only the stored value "1" ticks the box; any other value, including an empty one, leaves it
    // unticked.
    chkHitungOtomatis->setChecked(CompanyInfo[cpHitungOtomatis] == QLatin1String("1"));
    ShowLogo(LogoStream ? *LogoStream : QByteArray());
    // The snapshot is taken after every field and the logo are set, so Changed reports false until
    // the user edits something.
    FLoaded = ShownValues();
    edtNama->setFocus();
}

// Values are in a fixed order and in their stored forms: the flag as "1" or "0" and the logo bytes
// as Base64 text, so a plain list comparison detects any change.
QStringList TfrmSettingProgram::ShownValues() const
{
    return {edtNama->text(), mmoAlamat->toPlainText(), edtTelp->text(), edtFax->text(),
            chkHitungOtomatis->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
            QString::fromLatin1(FLogo.toBase64())};
}

bool TfrmSettingProgram::Changed() const
{
    // A prefix posted or still edited in the open query also counts as a change.
    return ShownValues() != FLoaded || (qryNota->Active() && qryNota->Modified());
}

bool TfrmSettingProgram::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    // Escape with no modifier except the keypad one asks only when something changed; answering no
    // consumes the key so the dialog stays open.
    if (Key->key() == Qt::Key_Escape && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Changed()
        && !ConfirmMsg(MsgBatalkanPerubahan))
        return true;
    return TfrmDialog::FormKeyPress(Target, Key);
}

// FLogo takes the bytes before they are checked, so bytes that fail to decode are still what
// ShownValues and the save see.
void TfrmSettingProgram::ShowLogo(const QByteArray &Bytes)
{
    FLogo = Bytes;
    QImage image;
    if (Bytes.isEmpty() || !image.loadFromData(Bytes)) {
        // Bytes that are no picture stay as they are: nothing is shown, and
        // saving keeps them unless the logo is removed or replaced.
        imgLogo->clear();
        return;
    }
    // Scaled to the label minus 4 pixels for its frame, keeping the aspect ratio: at 140 by 110 a
    // 400 by 200 picture becomes 136 by 68.
    imgLogo->setPixmap(QPixmap::fromImage(
        image.scaled(imgLogo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TfrmSettingProgram::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == imgLogo || watched == lblLogo) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Guarded(this, [this] { imgLogoClick(); });
        return true;
    }
    return TfrmDialog::eventFilter(watched, event);
}

void TfrmSettingProgram::imgLogoClick()
{
    IFileDialogService::Request request;
    request.kind = IFileDialogService::OpenPicture;
    request.title = QStringLiteral("Logo");
    request.filter = LogoFilter;
    const QString path = FileDialogService().Ask(this, request);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ErrorMsg(QStringLiteral("File tidak dapat dibuka : ") + path + QStringLiteral("\r\n") + file.errorString(),
                 true);
    const QByteArray bytes = file.readAll();
    QImage probe;
    // The probe decodes with the JPEG format only, so a PNG fails this check although ShowLogo
    // itself would display it.
    if (!probe.loadFromData(bytes, "JPEG"))
        ErrorMsg(QStringLiteral("File bukan gambar JPEG : ") + path, true);
    ShowLogo(bytes);
}

// An empty FLogo makes the save reset LogoStream, so the stored logo is removed.
void TfrmSettingProgram::btnHapusLogoClick()
{
    ShowLogo(QByteArray());
}

void TfrmSettingProgram::btnOKClick()
{
    // Both values are trimmed for the check, so a name or address of only spaces counts as empty.
    RequireField(edtNama, QStringLiteral("Nama perusahaan"), edtNama->text().trimmed().isEmpty());
    RequireField(mmoAlamat, QStringLiteral("Alamat Kantor"), mmoAlamat->toPlainText().trimmed().isEmpty());
    TBusy busy(btnOK);
    // A prefix still being edited is saved with the rest, not dropped.
    qryNota->CheckBrowseMode();
    CompanyInfo[cpNama] = edtNama->text();
    // Lines of the address are kept as the stored format writes them.
    QString alamat = mmoAlamat->toPlainText();
    // Normalizing to "\n" first avoids doubling: "a\r\nb\nc" becomes "a\nb\nc", then
    // "a\r\nb\r\nc".
    alamat.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    CompanyInfo[cpAlamat] = alamat;
    CompanyInfo[cpTelp] = edtTelp->text();
    CompanyInfo[cpFax] = edtFax->text();
    CompanyInfo[cpHitungOtomatis] = chkHitungOtomatis->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // No bytes means no logo at all; any bytes, even ones that are no picture, are stored as they
    // are.
    if (FLogo.isEmpty())
        LogoStream.reset();
    else
        LogoStream = FLogo;
    SaveSetting();
    // The dialog is accepted only once SaveSetting has returned.
    accept();
}

// Returns false without showing anything when CekHakTampil refuses the menu's rights; otherwise
// true only for an accepted dialog. The QPointer becomes null if the form is destroyed while exec
// runs, so deleteLater is called only on a form that still exists.
bool TampilSettingProgram()
{
    if (!CekHakTampil(TfrmSettingProgram::IdMenu))
        return false;
    QPointer<TfrmSettingProgram> form = CreateForm<TfrmSettingProgram>();
    const int result = form->exec();
    if (form)
        form->deleteLater();
    return result == QDialog::Accepted;
}
