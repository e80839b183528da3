#include "AttendanceControls.h"

#include "datacontrols.h"
#include "datafield.h"
#include "widgeterrors.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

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

// --- DBTimeEdit ------------------------------------------------------------------------

DBTimeEdit::DBTimeEdit(QWidget *parent) : QTimeEdit(parent), m_link(new FieldLink(this))
{
    setDisplayFormat(QStringLiteral("HH:mm"));
    m_link->SetBrowseReadOnly(true);
    m_link->OnLoad = [this] { Reload(); };
    connect(this, &QTimeEdit::timeChanged, this, &DBTimeEdit::UserChanged);
}

void DBTimeEdit::SetDataSet(DataSet *dataSet)
{
    m_link->SetDataSet(dataSet);
}

void DBTimeEdit::SetDataField(const QString &name)
{
    m_link->SetFieldName(name);
}

DataField *DBTimeEdit::Field() const
{
    return m_link->Field();
}

void DBTimeEdit::Reload()
{
    m_loading = true;
    const QSignalBlocker block(this);
    DataField *field = Field();
    m_empty = !field || field->IsNull();
    setTime(m_empty ? QTime(0, 0) : field->AsDateTime().time());
    lineEdit()->setText(textFromDateTime(dateTime()));
    m_loading = false;
}

QString DBTimeEdit::textFromDateTime(const QDateTime &dateTime) const
{
    return m_empty ? QString() : QTimeEdit::textFromDateTime(dateTime);
}

// The first keystroke or step into an empty box shows a time to change.
void DBTimeEdit::Fill()
{
    if (!m_empty || isReadOnly())
        return;
    m_empty = false;
    lineEdit()->setText(textFromDateTime(dateTime()));
    UserChanged(time());
}

void DBTimeEdit::keyPressEvent(QKeyEvent *event)
{
    if (!event->text().isEmpty() || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        Fill();
    QTimeEdit::keyPressEvent(event);
}

void DBTimeEdit::stepBy(int steps)
{
    Fill();
    QTimeEdit::stepBy(steps);
}

void DBTimeEdit::UserChanged(const QTime &time)
{
    if (m_loading || !Field())
        return;
    m_empty = false;
    if (!RunReported(this, [&] { m_link->Write(time); }))
        Reload();
    Q_EMIT Changed();
}

// --- lists over lower-case enum values --------------------------------------------------

void ShowStoredLowerCase(DBComboBox *Combo)
{
    FieldLink *link = Combo->Link();
    auto load = link->OnLoad;
    link->OnLoad = [Combo, load] {
        if (load)
            load();
        DataField *field = Combo->Field();
        if (Combo->currentIndex() >= 0 || !field || field->IsNull())
            return;
        const QSignalBlocker block(Combo);
        Combo->setCurrentIndex(Combo->findText(field->AsString(), Qt::MatchFixedString));
    };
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
