#pragma once

#include "PenerimaJabatan.h"

#include <QPointer>

class DBComboBox;
class DBEdit;
class QPushButton;

/// The allowances ("Tunjangan", menu 18): each allowance's name, default
/// amount, whether it is paid per pay period or per attended shift, the
/// months of service it needs, the positions it applies to and each employee's
/// amount in those positions (rows of kind "tunjangan"). The employees'
/// amounts of the current row live in the temporary work table
/// detailtunjangankaryawan (one row per employee and position; NULL: none
/// yet). The ten built-in allowances are written back on every opening.
class TfrmTunjangan : public TfrmPenerimaJabatan
{
    Q_OBJECT
public:
    explicit TfrmTunjangan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtNamaTunjangan = nullptr;
    DBEdit *edtNilai = nullptr;
    DBComboBox *cbxTerima = nullptr;
    DBEdit *edtMinMasaKerja = nullptr;
    QPushButton *btnDetail = nullptr;

    void OpenData() override;
    /// Rebuilds the work table of the employees' amounts of the current row.
    void IsiDetailTunjangan();
    /// "Detail Tunjangan Karyawan": the amounts of the selector's position.
    void btnDetailClick();

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void SetelahPilihJabatan() override { IsiDetailTunjangan(); }
    void SimpanPenerima(const QVariant &Id) override;
    void AturPilihJabatan() override;
    QString NamaCaption() const override { return QStringLiteral("Nama Tunjangan"); }
};

/// The allowance window, one instance in the main window.
bool TampilTunjangan();
