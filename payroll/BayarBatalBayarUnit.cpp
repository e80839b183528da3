#include "BayarBatalBayarUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "PembayaranUnit.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "dbconnection.h"
#include "dberror.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

namespace {

constexpr int kMenuGaji = 15;
QPointer<TfrmBayarBatalBayar> gForm;

enum Kolom { kNik, kNama, kJabatan, kTakeHomePay, kDibayarkan, kTglBayar, kKolom };

// ",0": the whole rupiah with thousands separators, from the decimal text.
QString Ribuan(const QString &Decimal)
{
    QString s = Decimal.section(QLatin1Char('.'), 0, 0);
    const bool negatif = s.startsWith(QLatin1Char('-'));
    if (negatif)
        s.remove(0, 1);
    for (int i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char('.'));
    return negatif ? QLatin1Char('-') + s : s;
}

} // namespace

TfrmBayarBatalBayar::TfrmBayarBatalBayar(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmBayarBatalBayar"));
    setWindowTitle(QStringLiteral("frmBayarBatalBayar"));
    resize(900, 460);

    auto *row = qobject_cast<QHBoxLayout *>(pnlTitle->layout());
    const auto add = [&](QWidget *w) {
        if (row)
            row->insertWidget(row->count() - 1, w);
    };
    // The caption is painted at the panel's left: the controls start after it.
    if (row)
        row->insertSpacing(row->count() - 1, 290);
    add(new QLabel(QStringLiteral("Jabatan"), pnlTitle));
    cbJabatan = new QComboBox(pnlTitle);
    cbJabatan->setObjectName(QStringLiteral("cbJabatan"));
    cbJabatan->setMaxVisibleItems(30);
    cbJabatan->setMinimumWidth(180);
    add(cbJabatan);
    btncari = new QPushButton(QStringLiteral("Cari"), pnlTitle);
    btncari->setObjectName(QStringLiteral("btncari"));
    add(btncari);
    add(new QLabel(QStringLiteral("Tgl Dibayarkan"), pnlTitle));
    dtpTglBayar = new QDateEdit(pnlTitle);
    dtpTglBayar->setObjectName(QStringLiteral("dtpTglBayar"));
    dtpTglBayar->setCalendarPopup(true);
    dtpTglBayar->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    add(dtpTglBayar);

    dbgDaftar = new QTableWidget(0, kKolom, this);
    dbgDaftar->setObjectName(QStringLiteral("dbgDaftar"));
    dbgDaftar->setHorizontalHeaderLabels({QStringLiteral("NIK"), QStringLiteral("Nama"), QStringLiteral("Jabatan"),
                                          QStringLiteral("Take Home Pay"), QStringLiteral("Dibayarkan"),
                                          QStringLiteral("Tgl Pembayaran")});
    dbgDaftar->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDaftar->verticalHeader()->hide();
    dbgDaftar->horizontalHeader()->setStretchLastSection(true);
    FormLayout()->addWidget(dbgDaftar, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSimpan = new QPushButton(QStringLiteral("Simpan"), this);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    btnTutup = new QPushButton(QStringLiteral("Batal"), this);
    btnTutup->setObjectName(QStringLiteral("btnTutup"));
    buttons->addWidget(btnSimpan);
    buttons->addWidget(btnTutup);
    FormLayout()->addLayout(buttons);

    GuardedConnect(btncari, &QPushButton::clicked, this, [this](bool) { btncariClick(); });
    GuardedConnect(btnSimpan, &QPushButton::clicked, this, [this](bool) { btnSimpanClick(); });
    GuardedConnect(btnTutup, &QPushButton::clicked, this, [this](bool) { btnTutupClick(); });
}

void TfrmBayarBatalBayar::FormCreate()
{
    TfrmBase::FormCreate();
    SetJudul(pnlTitle, QStringLiteral("DAFTAR GAJI BELUM DIBAYARKAN"), nullptr, 0);
    SetGlyph(btnSimpan, 8);
    SetGlyph(btnTutup, 9);
}

void TfrmBayarBatalBayar::Siapkan(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai)
{
    FMode = Mode;
    FMulai = Mulai;
    FSelesai = Selesai;
    dtpTglBayar->setDate(Selesai.addDays(1));

    cbJabatan->clear();
    QSqlQuery q(KyDB->FDBCon->Db());
    const QString sql = QStringLiteral("select idjabatan, nama from mst_jabatan order by nama");
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    while (q.next())
        cbJabatan->addItem(q.value(1).toString(), q.value(0).toInt());
    cbJabatan->setCurrentIndex(cbJabatan->findData(IdJabatan));
    btncariClick();
}

void TfrmBayarBatalBayar::btncariClick()
{
    dbgDaftar->setRowCount(0);
    QSqlQuery q(KyDB->FDBCon->Db());
    const QString sql = QStringLiteral(
        "SELECT MAX(idkaryawan), MAX(nikkaryawan), MAX(namakaryawan), MAX(jabatan), "
        "CAST(sum(if(jenis = 'potongan', -1*nominalshift, nominalshift)) AS CHAR) AS takehomepay, "
        "MAX(statusdibayarkan), MAX(tanggalpembayaran), MAX(idjabatan) FROM daftargajikaryawan "
        "where statusdibayarkan = :mode and idjabatan = :jab group by kunci ORDER BY MAX(jabatan), MAX(namakaryawan)");
    q.prepare(sql);
    q.bindValue(QStringLiteral(":mode"), FMode);
    q.bindValue(QStringLiteral(":jab"), cbJabatan->currentData().isValid() ? cbJabatan->currentData().toInt() : 0);
    if (!q.exec())
        ThrowSqlError(q.lastError(), sql);
    while (q.next()) {
        const int r = dbgDaftar->rowCount();
        dbgDaftar->insertRow(r);
        const auto cell = [&](int col, const QString &text, Qt::Alignment align = Qt::AlignLeft) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(align | Qt::AlignVCenter);
            dbgDaftar->setItem(r, col, item);
            return item;
        };
        cell(kNik, q.value(1).toString())->setData(Qt::UserRole, q.value(0).toInt());
        cell(kNama, q.value(2).toString());
        cell(kJabatan, q.value(3).toString())->setData(Qt::UserRole, q.value(7).toInt());
        cell(kTakeHomePay, Ribuan(q.value(4).toString()), Qt::AlignRight);
        QTableWidgetItem *tick = cell(kDibayarkan, QString(), Qt::AlignCenter);
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(q.value(5).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
        cell(kTglBayar, q.value(6).isNull() ? QString() : q.value(6).toDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
}

void TfrmBayarBatalBayar::btnSimpanClick()
{
    QList<TBayarBaris> rows;
    for (int r = 0; r < dbgDaftar->rowCount(); ++r)
        rows.append({dbgDaftar->item(r, kNik)->data(Qt::UserRole).toInt(),
                     dbgDaftar->item(r, kJabatan)->data(Qt::UserRole).toInt(),
                     dbgDaftar->item(r, kDibayarkan)->checkState() == Qt::Checked});
    SimpanBayarBatalBayar(FMode, rows, FMulai, FSelesai, dtpTglBayar->date());
    btncariClick();
}

void TfrmBayarBatalBayar::btnTutupClick()
{
    close();
}

TfrmBayarBatalBayar *BuatBayarBatalBayar(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai)
{
    if (!CekHakAkses(kMenuGaji, haStatus))
        ErrorMsg(MsgTidakBerhak, true);
    if (!gForm) {
        gForm = CreateForm<TfrmBayarBatalBayar>();
        gForm->setAttribute(Qt::WA_DeleteOnClose);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = gForm->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            gForm->move(frame.topLeft());
        }
    }
    gForm->Siapkan(Mode, IdJabatan, Mulai, Selesai);
    return gForm;
}

void TampilBayarBatalBayar(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai)
{
    BuatBayarBatalBayar(Mode, IdJabatan, Mulai, Selesai)->exec();
}
