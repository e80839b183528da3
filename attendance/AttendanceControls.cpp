#include "AttendanceControls.h"

#include "datacontrols.h"
#include "datafield.h"
#include "widgeterrors.h"

#include <QGridLayout>
#include <QLabel>

namespace {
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
    return pilihDepartemen();
}

// --- lists over lower-case enum values --------------------------------------------------

void ShowStoredLowerCase(DBComboBox *Combo)
{
    Combo->SetMatchIgnoringCase(true);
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
    m_grid->setColumnStretch(1, 1);
}

QLabel *TFieldRows::Add(const QString &Name, const QString &Caption, QWidget *Control, QWidget *Extra)
{
    auto *label = new QLabel(Caption, m_panel);
    label->setObjectName(Name);
    label->setBuddy(Control);
    m_grid->addWidget(label, m_row, 0, Qt::AlignLeft | Qt::AlignTop);
    if (Extra) {
        m_grid->addWidget(Control, m_row, 1);
        m_grid->addWidget(Extra, m_row, 2);
    } else {
        m_grid->addWidget(Control, m_row, 1, 1, 2);
    }
    ++m_row;
    return label;
}

void TFieldRows::Finish()
{
    m_grid->setRowStretch(m_row, 1);
}
