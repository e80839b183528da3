#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

/// The employee grades ("I A" to "II C" at the start). Opened only as a pick
/// list, under the employees' menu id; a grade that employees hold is kept by
/// the server's foreign key.
class TfrmGolongan : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmGolongan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtNama = nullptr;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void dsDaftarStateChange() override;

private:
    TColumnDefaults FDefaults{QStringLiteral("mst_golongan")};
    bool FWasEditing = false;
};

/// Picks a grade; the result holds `idgolongan` and `nama`.
TPilihan PilihGolongan(const QString &Cari);
