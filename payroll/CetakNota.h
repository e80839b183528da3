#pragma once

#include "KyReport.h"

#include <QDate>
#include <QString>

/// Printing of the payroll's slips and tax reports.
///
/// CetakNota prints one of the five payroll reports (kind 1 pay slip 12 cm,
/// 2 pay slip 21 cm, 3 income-tax worksheet, 4 monthly tax per employee,
/// 5 allowance totals) from the payroll work tables through TKyReport: the
/// kind's query becomes the master data set "Nota", the template is the kind's
/// entry of NotaTemplates in the report folder, the company header is handed
/// over as the variables "NamaPerusahaan", "AlamatPerusahaan", "TelpPerusahaan",
/// "hitung" and as the data set "Company". Mode 0 previews, 1 prints on the
/// default printer (or hands the pages to PrintHandler when one is given), 2
/// opens the designer. Where is the caller's WHERE text for kinds 1 to 3, built
/// by the program from integer keys; kinds 4 and 5 ignore it. A kind without a
/// query shows "Setting nota belum tersedia"; an empty result (except in the
/// designer) shows "Data tidak ditemukan". Database errors are thrown.
void CetakNota(int Kind, const QString &Where, int Mode, const TKyReport::TPrintHandler &PrintHandler = {});

/// The query of a report kind with Where placed in it; empty for another kind.
QString GetSQLNota(int Kind, const QString &Where);

/// Builds `daftargajikaryawan21cm` from `daftargajikaryawan`: per slip key
/// (`kunci`) the i-th earning and the i-th deduction side by side in one row,
/// as many rows as the longer of the two lists; every row carries the period.
void SlipGaji21cm(const QDate &Mulai, const QDate &Selesai);
