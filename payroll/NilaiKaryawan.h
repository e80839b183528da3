#pragma once

#include <QStringList>
#include <QVariant>

/// The employees' own values of one allowance or deduction, kept in a
/// temporary work table of the connection while the item's window edits
/// them: one row per employee and position (`idkaryawan`, `nik`, `nama`,
/// `idjabatan` and the value columns; NULL: no value yet). The allowance and
/// deduction windows differ only in the names below.
struct TNilaiKaryawan
{
    /// The work table, e.g. "detailtunjangankaryawan".
    QString Tabel;
    /// The kind of the rows of py_itemgaji_detail ("tunjangan", "potongan").
    QString Jenis;
    /// The item table and its id, e.g. "mst_tunjangan", "idtunjangan".
    QString TabelItem;
    QString IdItem;
    /// The value columns (of the work table and of py_itemgaji_detail) and,
    /// at the same places, the item's default value columns.
    QStringList Kolom;
    QStringList KolomItem;

    /// Creates the work table again and fills it with every employee of every
    /// position (main and extra positions) with the stored values of item Id
    /// (none for an invalid Id).
    void Isi(const QVariant &Id) const;
    /// Gives the employees of a position who have no value yet the item's
    /// default values (Defaults, in the order of Kolom).
    void IsiBawaan(const QVariant &IdJabatan, const QStringList &Defaults) const;
    /// Replaces the rows of item Id with rows for the positions Jabatan (the
    /// window's ticked positions): one row per employee with the work table's
    /// values (NULL as 0), one row with employee 0 for a position without
    /// employees. When no employee has all values yet, the ticked positions'
    /// employees first get the item's stored defaults.
    void Simpan(const QVariant &Id, const QList<int> &Jabatan) const;
};
