/*
 * Implements the shared helpers of the attendance windows: a slot for the department pick routine,
 * a hook that writes a DBComboBox's choice in lower case, a grid builder for caption/control rows,
 * a department combo that re-reads its list before it drops down, and a per-line transaction
 * holder. The only state they share is the function-local static routine. TTransaksiBaris expects
 * Mulai first; Selesai or Batal then ends the transaction, and a later call of either does
 * nothing.
 */
#include "AttendanceControls.h"

#include "KyDBModule.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "widgeterrors.h"

#include <QGridLayout>
#include <QLabel>

namespace {
// The slot is created on its first use, so setting and reading it works from any unit's start-up
// code; it stays empty until SetPilihDepartemenRoutine stores a routine.
TPilihDepartemenRoutine &pilihDepartemen()
{
    static TPilihDepartemenRoutine routine;
    return routine;
}
} // namespace

void SetPilihDepartemenRoutine(TPilihDepartemenRoutine Routine)
{
    pilihDepartemen() = std::move(Routine);
}

TPilihDepartemenRoutine PilihDepartemenRoutine()
{
    // Returns a copy of the stored routine, which is empty when none was set.
    return pilihDepartemen();
}

// --- lists over lower-case enum values --------------------------------------------------

void ShowStoredLowerCase(DBComboBox *Combo)
{
    Combo->SetMatchIgnoringCase(true);
    // A picked item is written back lower-cased, so "Scan Awal" is stored as "scan awal". The
    // write happens only while the field's data set is editing or inserting and the field holds a
    // value, so moving through records writes nothing.
    QObject::connect(Combo, &DBComboBox::Changed, Combo, [Combo] {
        DataField *field = Combo->Field();
        if (field && field->Owner()->State() != DataSetState::Browse && !field->IsNull())
            RunReported(Combo, [&] { Combo->Link()->Write(field->AsString().toLower()); });
    });
}

// --- detail rows ------------------------------------------------------------------------

TFieldRows::TFieldRows(QWidget *Panel) : m_panel(Panel), m_grid(new QGridLayout(Panel))
{
    m_grid->setContentsMargins(8, 8, 8, 8);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(6);
    // Only column 1, the controls, takes extra width; captions in column 0 and extras in column 2
    // keep their natural width.
    m_grid->setColumnStretch(1, 1);
}

QLabel *TFieldRows::Add(const QString &Name, const QString &Caption, QWidget *Control, QWidget *Extra)
{
    auto *label = new QLabel(Caption, m_panel);
    label->setObjectName(Name);
    // The buddy lets the caption's mnemonic move focus to its control.
    label->setBuddy(Control);
    m_grid->addWidget(label, m_row, 0, Qt::AlignLeft | Qt::AlignTop);
    // With an extra, the control takes column 1 and the extra column 2; without one, the control
    // spans both columns so its right edge lines up with the rows that have extras.
    if (Extra) {
        m_grid->addWidget(Control, m_row, 1);
        m_grid->addWidget(Extra, m_row, 2);
    } else {
        m_grid->addWidget(Control, m_row, 1, 1, 2);
    }
    // Each Add takes the next row, so after the last Add m_row is the first empty row, which
    // Finish uses.
    ++m_row;
    return label;
}

void TFieldRows::Finish()
{
    // The stretch on the row below the last one keeps every row at the top of the panel.
    m_grid->setRowStretch(m_row, 1);
}

// --- department lookup ------------------------------------------------------------------

TDepartemenCombo::TDepartemenCombo(DataSet *List, QWidget *Parent) : QComboBox(Parent), m_list(List)
{
    setObjectName(QStringLiteral("cbbdepartemen"));
}

void TDepartemenCombo::Isi()
{
    // The chosen key is saved before clear() resets the index. findData restores it, or gives -1
    // when nothing was chosen or the department is gone from the list.
    const QVariant chosen = currentIndex() < 0 ? QVariant() : currentData();
    // The blocker keeps clear, addItem and setCurrentIndex from emitting change signals, so a
    // refill never looks like a user's choice.
    QSignalBlocker block(this);
    clear();
    if (!m_list->Active())
        m_list->Open();
    const int id = m_list->FieldByName(QStringLiteral("iddepartemen"))->Index();
    const int nama = m_list->FieldByName(QStringLiteral("namadepartemen"))->Index();
    for (int r = 0; r < m_list->RecordCount(); ++r)
        addItem(m_list->ValueAt(r, nama).toString(), m_list->ValueAt(r, id));
    setCurrentIndex(chosen.isNull() ? -1 : findData(chosen));
}

void TDepartemenCombo::Muat()
{
    // Closing before opening forces a fresh read from the server instead of reusing the rows
    // already held.
    m_list->Close();
    m_list->Open();
    Isi();
}

void TDepartemenCombo::showPopup()
{
    // Opening the list is a user action: a failing read is reported and the
    // list shows what it held.
    RunReported(this, [this] { Muat(); });
    QComboBox::showPopup();
}

// --- one transaction per written line ---------------------------------------------------

void TTransaksiBaris::Mulai()
{
    // From here, Aktif is true until Selesai or Batal.
    m_transaksi = std::make_unique<TKyTransaction>();
}

void TTransaksiBaris::Selesai()
{
    // Moving the pointer out first empties m_transaksi before Commit, so Aktif turns false even if
    // Commit throws, and a second Selesai or Batal does nothing.
    if (const auto t = std::move(m_transaksi))
        t->Commit();
}

void TTransaksiBaris::Batal()
{
    if (const auto t = std::move(m_transaksi))
        t->Rollback();
}
