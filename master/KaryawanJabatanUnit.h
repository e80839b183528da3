#pragma once

#include "BaseForm.h"

class DataSet;
class QComboBox;
class QPushButton;

/// Up to two extra positions of one employee ("Jabatan Ke - 2" and "Jabatan
/// Ke - 3"), kept in mst_karyawanjabatan apart from the main position. It is
/// a small top-level window that saves on its own, whatever state the
/// employee row is in; "Simpan" replaces the employee's extra positions in
/// one transaction and closes the window.
class TfrmKaryawanJabatan : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmKaryawanJabatan(QWidget *parent = nullptr);

    DataSet *qryJabatan = nullptr; // every position, for both lists
    QComboBox *cbxJabatan2 = nullptr;
    QComboBox *cbxJabatan3 = nullptr;
    QPushButton *btnSimpan = nullptr;
    QString FIdKaryawan;
    QString FIdJabatanUtama;

    /// Fills both lists and preselects the employee's stored extra positions.
    void Buka(const QString &IdKaryawan, const QString &IdJabatanUtama);
    void btnSimpanClick();

private:
    static QString Pilihan(const QComboBox *List);
};

/// Opens the extra positions of an employee (menu 4). A window that is
/// already open is only brought forward, still for the employee it was
/// opened for.
void TampilKaryawanJabatan(const QString &IdKaryawan, const QString &IdJabatanUtama);
