#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

/// The education levels: a short name ("S1") and its description
/// ("Sarjana"), which the table requires. Opened only as a pick list, under
/// the employees' menu id; a level that employees hold is kept by the server's
/// foreign key.
class TfrmPendidikan : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmPendidikan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtNama = nullptr;
    DBEdit *edtKeterangan = nullptr;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void dsDaftarStateChange() override;

private:
    TColumnDefaults FDefaults{QStringLiteral("mst_pendidikan")};
    bool FWasEditing = false;
};

/// Picks an education level; the result holds `idpddkn`, `nama` and `keterangan`.
TPilihan PilihPendidikan(const QString &Cari);
