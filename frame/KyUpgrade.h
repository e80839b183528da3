#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// One step of the schema's history: what a database made by an earlier
/// release lacks, or a change of its rows, brought up to date. Every step is
/// recorded in `upgrade_langkah` under its name once it has been done.
struct TUpgradeLangkah
{
    /// The name recorded in upgrade_langkah (never changed once released).
    QString Nama;
    /// The tables the step adds: an older database (and its backup) may lack them.
    QStringList Tabel;
    /// The columns the step adds, as "table.column": an older backup may lack them.
    QStringList Kolom;
    /// Runs once per database: skipped once recorded. The other steps look
    /// at the database each time and change nothing when their work is done.
    bool Sekali = false;
    /// Changes the structure only (tables, columns, indexes), no rows of
    /// the user's.
    bool Struktur = false;
    std::function<void()> Jalankan;
};

/// The schema's history, oldest first. The login runs it after every
/// successful login; a restore runs it on the backup's rows before they
/// replace the live database's.
const QList<TUpgradeLangkah> &UpgradeLangkah();

/// Runs every step in order over the data module's connection, recording
/// each one done. Returns the names of the once-only steps that ran now.
QStringList JalankanUpgrade();

/// Runs only the steps that change the structure, recording nothing: a
/// restore makes its fresh database hold every column and index a backup
/// may bring before it takes the backup's rows.
void JalankanUpgradeSkema();

/// The name of the once-only step that gives the attendance reports' right
/// (menu 13) to the levels that may open the schedules (menu 10).
extern const QString kLangkahHakLaporanPresensi;

/// The tables (lower case) that a step of the history adds: a backup of an
/// earlier release may lack them.
QStringList TabelDariUpgrade();
/// The columns ("table.column", lower case) that a step of the history adds.
QStringList KolomDariUpgrade();
