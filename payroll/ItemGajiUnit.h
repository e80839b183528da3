#pragma once

#include "PenerimaJabatan.h"

class DBComboBox;
class DBMemo;

/// The pay items ("Item Gaji", menu 14): each item's name, its "macam" and the
/// positions whose employees the payroll run pays it to (rows of kind
/// "penerimaan", employee 0). The five items the payroll run computes by id
/// are written back on every opening and keep their names.
class TfrmItemGaji : public TfrmPenerimaJabatan
{
    Q_OBJECT
public:
    explicit TfrmItemGaji(QWidget *parent = nullptr, QObject *owner = qApp);

    DBMemo *edtNama = nullptr;
    DBComboBox *cbxMacam = nullptr;

    /// Restores the built-in items, puts the id counter one above the highest
    /// id and opens the list on its first row.
    void OpenData() override;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void SimpanPenerima(const QVariant &Id) override;
    QString NamaCaption() const override { return QStringLiteral("Nama Item"); }
};

/// The pay-item window, one instance in the main window.
bool TampilItemGaji();
