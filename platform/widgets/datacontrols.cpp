/*
 * Binds Qt editing widgets to one field of a DataSet and adds keyboard entry of dates and times.
 * Each data control owns a FieldLink that listens to the set's DataChanged, Reset and StateChanged
 * signals and calls the control's OnLoad hook, which is always its Reload, to show the field. User
 * changes go back through FieldLink::Write, which may switch the set to edit state first. Reloads
 * are kept from being written back by an m_loading flag or a QSignalBlocker, and a write is kept
 * from reloading its own control by m_writing. Date and time editors collect typed keys in a
 * TypedEntry, parse them with ParseTypedDate or ParseTypedTime, and commit them on Tab, Enter,
 * focus loss or a step; failed writes are reported through RunReported or ReportWidgetError
 * instead of escaping the slot.
 */
#include "datacontrols.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "datafield.h"
#include "dataset.h"
#include "widgeterrors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QValidator>

// --- FieldLink -------------------------------------------------------------------------

FieldLink::FieldLink(QWidget *control) : QObject(control), m_control(control) {}

// Cuts every connection from the previous set to this link before wiring the new one, so the
// control never reacts to a set it is no longer bound to; the final Load shows the new set at
// once, or empties the control when dataSet is null.
void FieldLink::SetDataSet(DataSet *dataSet)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        // A null field stands for a change of every field; a named field reloads only a link bound
        // to that name, compared without case. Echoes of this link's own write are skipped.
        connect(dataSet, &DataSet::DataChanged, this, [this](DataField *field) {
            if (m_writing)
                return;
            if (!field || field->Name().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                Load();
        });
        connect(dataSet, &DataSet::Reset, this, &FieldLink::Load);
        // A state change reloads, so an edit shows the editable text and browse shows the display
        // text; it also re-applies read-only when browse read-only is on, then calls OnState.
        connect(dataSet, &DataSet::StateChanged, this, [this] {
            if (!m_writing)
                Load();
            if (m_browseReadOnly)
                ApplyReadOnly();
            if (OnState)
                OnState();
        });
    }
    Load();
}

void FieldLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    Load();
}

// Null without a set, with an inactive set or with no field name; otherwise whatever FindField
// returns, so callers still check for null.
DataField *FieldLink::Field() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_fieldName.isEmpty())
        return nullptr;
    return m_dataSet->FindField(m_fieldName);
}

bool FieldLink::Editing() const
{
    return m_dataSet
           && (m_dataSet->State() == DataSetState::Edit || m_dataSet->State() == DataSetState::Insert);
}

// Turning it off leaves the control's current read-only setting as it is; only turning it on
// applies it.
void FieldLink::SetBrowseReadOnly(bool on)
{
    m_browseReadOnly = on;
    if (on)
        ApplyReadOnly();
}

void FieldLink::ApplyReadOnly()
{
    // A control without a read-only state (a check box) is disabled instead.
    if (m_control->metaObject()->indexOfProperty("readOnly") >= 0)
        m_control->setProperty("readOnly", StateReadOnly());
    else
        m_control->setEnabled(!StateReadOnly());
}

// Without a field nothing happens. In browse state the value is written only when AutoEdit is set
// and the set has rows, after Edit switches it to edit state.
void FieldLink::Write(const QVariant &value)
{
    DataField *field = Field();
    if (!field)
        return;
    if (!Editing() && (!AutoEdit || m_dataSet->IsEmpty()))
        return;
    // The control already shows what the user made: neither the switch to
    // edit state nor the field's echo may overwrite it.
    m_writing = true;
    // m_writing is cleared on both paths, so an exception from Edit or SetValue (such as the
    // invalid_argument DBEdit expects from half-typed text) does not leave the link ignoring later
    // changes.
    try {
        if (!Editing())
            m_dataSet->Edit();
        field->SetValue(value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

// Only forwards to OnLoad, so a link whose control set no hook shows nothing.
void FieldLink::Load()
{
    if (OnLoad)
        OnLoad();
}

// --- DBEdit ----------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    m_link->OnLoad = [this] { Reload(); };
    connect(this, &QLineEdit::textEdited, this, &DBEdit::UserEdited);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::Finished);
}

// A load replaces any half-typed text, so nothing is left pending.
void DBEdit::Reload()
{
    m_pending = false;
    DataField *field = Field();
    // A text column takes no more typed characters than it holds. A paste
    // is taken whole (PasteWhole) and refused by the post, naming the field.
    const int limit = field && field->Type() == FieldType::String && field->Size() > 0 ? field->Size() : 32767;
    if (maxLength() != limit)
        setMaxLength(limit);
    if (!field) {
        setText(QString());
        return;
    }
    // In edit or insert state the editable AsString form is shown, in browse state the DisplayText
    // form.
    setText(m_link->Editing() ? field->AsString() : field->DisplayText());
}

// Saves the selection first; selectionStart is -1 when nothing is selected, and then only the
// cursor is put back, so the paste still lands where the user left it.
void DBEdit::PasteWhole()
{
    // Until the next load of the field; a new limit drops the selection.
    const int start = selectionStart(), length = int(selectedText().size()), cursor = cursorPosition();
    setMaxLength(32767);
    if (start >= 0)
        setSelection(start, length);
    else
        setCursorPosition(cursor);
    paste();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // Comparing the event with QKeySequence::Paste matches whatever the platform binds to paste. A
    // read-only edit goes to the standard handler.
    if (event == QKeySequence::Paste && !isReadOnly()) {
        PasteWhole();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The standard menu's paste action is found by its object name, cut from the line edit's own
    // paste and routed to PasteWhole, so both ways of pasting lift the limit; if no such action
    // exists the menu pastes as usual.
    if (QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &DBEdit::PasteWhole);
    }
    menu->exec(event->globalPos());
    // The menu is built anew for each event, so it is deleted once exec returns.
    delete menu;
}

// Example: "" in an Integer field gives a null QVariant, "" in a String field gives an empty
// string, and any other text goes in as text for the field's SetValue to convert.
static QVariant TypedValue(const DataField *field, const QString &text)
{
    // An emptied edit of anything but a text leaves the field empty (null).
    if (text.isEmpty() && field->Type() != FieldType::String)
        return QVariant();
    return text;
}

// Writes on every keystroke so the field follows the edit as typed. Changed is emitted in every
// case, even without a field.
void DBEdit::UserEdited(const QString &text)
{
    if (DataField *field = Field()) {
        try {
            m_link->Write(TypedValue(field, text));
            m_pending = false;
        } catch (const std::invalid_argument &) {
            // Half-typed ("-", "1,"): written again when the user leaves.
            m_pending = true;
        } catch (const std::exception &e) {
            ReportWidgetError(this, e);
        }
    }
    Q_EMIT Changed();
}

// Only a text refused while typing is written again on leaving, now with its error reported; a
// failure keeps it pending for the next finish.
void DBEdit::Finished()
{
    if (!m_pending)
        return;
    DataField *field = Field();
    if (!field)
        return;
    if (RunReported(this, [&] { m_link->Write(TypedValue(field, text())); }))
        m_pending = false;
}

// --- DBMemo ----------------------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new FieldLink(this))
{
    // Tab moves on to the next control, as in every other field.
    setTabChangesFocus(true);
    m_link->OnLoad = [this] { Reload(); };
    // m_loading keeps the setPlainText of Reload from being written back as if the user had typed
    // it.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        RunReported(this, [&] { m_link->Write(toPlainText()); });
        Q_EMIT Changed();
    });
}

void DBMemo::Reload()
{
    m_loading = true;
    DataField *field = Field();
    setPlainText(field ? field->AsString() : QString());
    m_loading = false;
}

// --- DBCheckBox ------------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(new FieldLink(this))
{
    m_link->OnLoad = [this] { Reload(); };
    // clicked comes only from the user, never from setChecked. A Boolean field takes the bool, any
    // other type takes ValueChecked or ValueUnchecked; a refused write reloads the box to the
    // field's value.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        DataField *field = Field();
        if (field) {
            QVariant value = checked ? ValueChecked : ValueUnchecked;
            if (field->Type() == FieldType::Boolean)
                value = checked;
            if (!RunReported(this, [&] { m_link->Write(value); }))
                Reload();
        }
        Q_EMIT Changed();
    });
}

// The blocker silences the box's own signals while it follows the field.
void DBCheckBox::Reload()
{
    const QSignalBlocker block(this);
    DataField *field = Field();
    if (!field || field->IsNull()) {
        setChecked(false);
        return;
    }
    // A non-Boolean field shows checked only when its text equals ValueChecked's text; any other
    // value, ValueUnchecked or not, shows unchecked.
    if (field->Type() == FieldType::Boolean)
        setChecked(field->AsBoolean());
    else
        setChecked(field->AsString() == ValueChecked.toString());
}

// --- combo boxes -----------------------------------------------------------------------

void ReadOnlyCombo::SetReadOnly(bool readOnly)
{
    // A non-editable box has no line edit; for it the popup, key and wheel guards below keep the
    // value fixed.
    m_readOnly = readOnly;
    if (isEditable())
        lineEdit()->setReadOnly(readOnly);
}

void ReadOnlyCombo::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

// An ignored key goes on to the parent widget instead of changing the value.
void ReadOnlyCombo::keyPressEvent(QKeyEvent *event)
{
    if (m_readOnly) {
        // Moving the focus on stays possible; nothing may change the value.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
            QComboBox::keyPressEvent(event);
        else
            event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ReadOnlyCombo::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly)
        event->ignore();
    else
        QComboBox::wheelEvent(event);
}

DBComboBox::DBComboBox(QWidget *parent) : ReadOnlyCombo(parent), m_link(new FieldLink(this))
{
    m_link->OnLoad = [this] { Reload(); };
    // Writes the picked item's text; m_loading skips picks made during Reload.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        RunReported(this, [&] { m_link->Write(itemText(index)); });
        Q_EMIT Changed();
    });
    // The focus check also keeps setEditText calls from code out of the field.
    connect(this, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // Only the typed text of an editable box; a picked item came through activated.
        if (m_loading || !isEditable() || !lineEdit()->hasFocus() || findText(text) >= 0)
            return;
        RunReported(this, [&] { m_link->Write(text); });
        Q_EMIT Changed();
    });
}

// Reloads at once so the shown item follows the new rule.
void DBComboBox::SetMatchIgnoringCase(bool on)
{
    m_matchIgnoringCase = on;
    Reload();
}

// Example: field "jakarta" with item "Jakarta": the exact search fails, the case-free search finds
// the item, and the edit text is left as the list spells it. With no item at all the index is -1
// and an editable box shows the field's raw text.
void DBComboBox::Reload()
{
    m_loading = true;
    const QSignalBlocker block(this);
    DataField *field = Field();
    const QString text = field ? field->AsString() : QString();
    int index = findText(text);
    // An item found only without regard to case is shown as the list spells it.
    bool spelledByItem = false;
    if (index < 0 && m_matchIgnoringCase && field && !field->IsNull()) {
        index = findText(text, Qt::MatchFixedString);
        spelledByItem = index >= 0;
    }
    setCurrentIndex(index);
    if (isEditable() && !spelledByItem)
        setEditText(text);
    m_loading = false;
}

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : ReadOnlyCombo(parent), m_link(new FieldLink(this))
{
    m_link->OnLoad = [this] { Reload(); };
    // Writes the item's data, the key value, not the shown text; a refused write reloads the box
    // to the field's key.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        if (!RunReported(this, [&] { m_link->Write(itemData(index)); }))
            Reload();
        Q_EMIT Changed();
    });
}

// Any reset, insert, removal or change of a list row rebuilds the whole item list.
void DBLookupComboBox::SetListSource(DataSet *list, const QString &keyField, const QString &listField)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (list) {
        connect(list, &DataSet::Reset, this, &DBLookupComboBox::Rebuild);
        connect(list, &DataSet::RowInserted, this, &DBLookupComboBox::Rebuild);
        connect(list, &DataSet::RowRemoved, this, &DBLookupComboBox::Rebuild);
        connect(list, &DataSet::RowChanged, this, &DBLookupComboBox::Rebuild);
    }
    Rebuild();
}

// Each list row becomes one item showing the list field's text with the key field's value as data;
// without an active list or either field the box stays empty. The closing Reload selects the item
// of the bound field's current key.
void DBLookupComboBox::Rebuild()
{
    m_loading = true;
    {
        const QSignalBlocker block(this);
        clear();
        DataField *key = m_list && m_list->Active() ? m_list->FindField(m_keyField) : nullptr;
        DataField *shown = m_list && m_list->Active() ? m_list->FindField(m_listField) : nullptr;
        if (key && shown) {
            for (int row = 0; row < m_list->RecordCount(); ++row)
                addItem(DataField::TextOf(shown->Type(), m_list->ValueAt(row, shown->Index())),
                        m_list->ValueAt(row, key->Index()));
        }
    }
    m_loading = false;
    Reload();
}

// Invalid when no item is selected.
QVariant DBLookupComboBox::KeyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

// Keys are compared as strings and the first match wins; a null field or an unknown key selects
// nothing (-1).
void DBLookupComboBox::Reload()
{
    m_loading = true;
    const QSignalBlocker block(this);
    DataField *field = Field();
    int found = -1;
    if (field && !field->IsNull()) {
        const QString key = field->AsString();
        for (int i = 0; i < count() && found < 0; ++i)
            if (itemData(i).isValid() && itemData(i).toString() == key)
                found = i;
    }
    setCurrentIndex(found);
    m_loading = false;
}

// --- typed dates and times --------------------------------------------------------------

namespace {

// Four digits are taken as they stand; two digits land in the century of referenceYear unless that
// is more than 20 years ahead. Example, reference 2024: "44" gives 2044, "50" gives 2050 > 2044
// and so 1950. Other lengths give -1; callers pass only two or four digits.
int yearOf(const QString &digits, int referenceYear)
{
    if (digits.size() == 4)
        return digits.toInt();
    if (digits.size() != 2)
        return -1;
    int year = referenceYear / 100 * 100 + digits.toInt();
    if (year > referenceYear + 20)
        year -= 100;
    return year;
}

// Up, Down and their Ctrl forms in a date or time editor: move to the
// previous or next control, or step the section under the cursor.
bool arrowKey(QAbstractSpinBox *box, const QKeyEvent *event, const std::function<void(bool)> &move)
{
    // Returns true when the key was used. The keypad flag is masked so keypad arrows count; other
    // modifiers go to the spin box.
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        move(key == Qt::Key_Down);
        return true;
    }
    if (mods == Qt::ControlModifier) {
        if (!box->isReadOnly())
            box->stepBy(key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    return false;
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Moves the focus from a date or time editor to the next or previous field
// of its window (what Tab does in any other field).
void moveFocus(QWidget *from, bool next)
{
    // Walks the focus chain, skipping parts of the editor itself (its line edit), disabled or
    // hidden widgets, other windows and widgets with a focus proxy; coming back round to from ends
    // the walk without a move.
    QWidget *top = from->window();
    QWidget *w = from;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && w->window() == top
            && !from->isAncestorOf(w) && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Tab and Shift+Tab leave a date or time editor as they leave any other
// field, instead of walking through its day, month and year (the spin box
// turns them into section moves before its key handler sees them).
class LeaveOnTab : public QObject
{
public:
    using QObject::QObject;

protected:
    // Ctrl and Alt forms are left to others. The typed text is committed before the focus moves,
    // and the event is consumed so the spin box never sees it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (auto *picker = qobject_cast<DatePicker *>(watched))
            picker->CommitTyping();
        else if (auto *time = qobject_cast<TimeEdit *>(watched))
            time->CommitTyping();
        moveFocus(static_cast<QWidget *>(watched),
                  key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
};

// The keys an editor takes once a typed text is read: the arrows (above),
// and an Enter that ended typing, which the window then sees as well.
bool afterTyping(QAbstractSpinBox *box, QKeyEvent *event, bool typed)
{
    // The arrows are handled with or without typing.
    if (arrowKey(box, event, [box](bool next) { moveFocus(box, next); })) {
        event->accept();
        return true;
    }
    // editingFinished is emitted by hand because the spin box's own key handler, which would emit
    // it, is skipped; the ignored event travels on to the window.
    if (typed && isEnterKey(event)) {
        event->ignore();
        Q_EMIT box->editingFinished();
        return true;
    }
    return false;
}

// A typed text that cannot grow into another value: a full date with a
// four-digit year, a time with both digits of its minutes. Such a text is
// taken at once, so that a button that takes no focus (Simpan) finds it.
bool completeDate(const QString &text)
{
    // Example: "14122024", "1/2/2024" and "14-12-2024" are complete; "14/12/24" is not, as it
    // could still gain two year digits.
    static const QRegularExpression full(QStringLiteral("^(\\d{8}|\\d{1,2}[/.\\- ]\\d{1,2}[/.\\- ]\\d{4})$"));
    return full.match(text).hasMatch();
}

bool completeTime(const QString &text)
{
    // Example: "0930" and "9:30" are complete; "930" is not yet.
    static const QRegularExpression full(QStringLiteral("^(\\d{4}|\\d{1,2}[:.]\\d{2})$"));
    return full.match(text).hasMatch();
}

// Puts a text into an editor's line as it stands: the spin box neither
// hears of it nor lets its validator rewrite it ("7:" would become "07:").
void showText(QLineEdit *line, const QString &text)
{
    // The validator is removed only for the setText and restored at once; the blocker keeps
    // textChanged from reaching the spin box.
    const QSignalBlocker block(line);
    const QValidator *validator = line->validator();
    line->setValidator(nullptr);
    line->setText(text);
    line->setValidator(validator);
}

} // namespace

// Day comes first, then month, then year; missing parts come from reference. Example, reference
// 15/03/2024: "14" gives 14/03/2024, "1412" and "14/12" give 14/12/2024, "141224" gives
// 14/12/2024, "31/02" gives an invalid date, and digit runs of 3, 5, 7 or more than 8 are refused.
QDate ParseTypedDate(const QString &text, const QDate &reference)
{
    const QString t = text.trimmed();
    static const QRegularExpression split(QStringLiteral("^(\\d{1,2})[/.\\- ](\\d{1,2})(?:[/.\\- ](\\d{2}|\\d{4}))?$"));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    int d = -1, m = reference.month(), y = reference.year();
    if (const QRegularExpressionMatch match = split.match(t); match.hasMatch()) {
        d = match.captured(1).toInt();
        m = match.captured(2).toInt();
        if (match.hasCaptured(3))
            y = yearOf(match.captured(3), reference.year());
    } else if (digits.match(t).hasMatch()) {
        switch (t.size()) {
        case 1:
        case 2:
            d = t.toInt();
            break;
        case 4:
            d = t.left(2).toInt();
            m = t.mid(2, 2).toInt();
            break;
        case 6:
        case 8:
            d = t.left(2).toInt();
            m = t.mid(2, 2).toInt();
            y = yearOf(t.mid(4), reference.year());
            break;
        default:
            return QDate();
        }
    } else {
        return QDate();
    }
    return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

// Example: "9" gives 09:00, "930" and "9.30" give 09:30, "0930" gives 09:30; "25", "960" and an
// empty text give an invalid time.
QTime ParseTypedTime(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression split(QStringLiteral("^(\\d{1,2})[:.](\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    int h = -1, m = 0;
    if (const QRegularExpressionMatch match = split.match(t); match.hasMatch()) {
        h = match.captured(1).toInt();
        m = match.captured(2).toInt();
    } else if (digits.match(t).hasMatch()) {
        if (t.size() <= 2) {
            h = t.toInt();
        } else {
            h = t.left(t.size() - 2).toInt();
            m = t.right(2).toInt();
        }
    }
    return QTime::isValid(h, m, 0) ? QTime(h, m) : QTime();
}

bool TypedEntry::Key(QLineEdit *line, const QKeyEvent *event, const QString &separators)
{
    // Shift is ignored so shifted separators count; any other modifier leaves the key to the spin
    // box.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier)
        return false;
    const QString text = event->text();
    // Backspace down to nothing keeps typing active with an empty text.
    if (event->key() == Qt::Key_Backspace && m_active) {
        m_text.chop(1);
    } else if (text.size() == 1 && (text.at(0).isDigit() || (m_active && separators.contains(text.at(0))))) {
        if (m_text.size() >= 10)
            return true;
        if (!m_active)
            m_text.clear();
        m_active = true;
        m_text += text;
    } else {
        return false;
    }
    // The typed text is the editor's own until it is read: the spin box does
    // not interpret it on the way.
    showText(line, m_text);
    return true;
}

// Returns the typed text only while typing is active and ends typing, so a second Take gives an
// empty text.
QString TypedEntry::Take()
{
    const QString text = m_active ? m_text : QString();
    m_active = false;
    m_text.clear();
    return text;
}

// --- TimeEdit ----------------------------------------------------------------------------

TimeEdit::TimeEdit(QWidget *parent) : QTimeEdit(parent)
{
    // Only hours and minutes are shown, matching what ParseTypedTime reads.
    setDisplayFormat(QStringLiteral("HH:mm"));
    installEventFilter(new LeaveOnTab(this));
}

void TimeEdit::CommitTyping()
{
    if (m_typing.Active())
        ApplyTyped(true);
}

// While typing (leaving false) a readable time is applied yet the typed text stays shown; on
// leaving, typing ends, an unreadable text beeps and the line shows the editor's value. Example:
// leaving on "2599" beeps and the previous time returns.
void TimeEdit::ApplyTyped(bool leaving)
{
    const QString text = leaving ? m_typing.Take() : m_typing.Text();
    const QTime time = ParseTypedTime(text);
    if (time.isValid())
        TypedTime(time);
    if (!leaving) {
        showText(lineEdit(), text);
        return;
    }
    if (!time.isValid())
        QApplication::beep();
    ShowValue();
}

void TimeEdit::TypedTime(const QTime &time)
{
    setTime(time);
}

void TimeEdit::ShowValue()
{
    showText(lineEdit(), textFromDateTime(dateTime()));
}

void TimeEdit::keyPressEvent(QKeyEvent *event)
{
    // A key taken as typing never reaches the spin box; a complete time is applied at once.
    if (!isReadOnly() && m_typing.Key(lineEdit(), event, QStringLiteral(":."))) {
        if (completeTime(m_typing.Text()))
            ApplyTyped(false);
        event->accept();
        return;
    }
    // Any other key first commits typing in progress, and Enter commits even without it.
    const bool typed = m_typing.Active();
    if (typed || isEnterKey(event))
        CommitTyping();
    if (!afterTyping(this, event, typed))
        QTimeEdit::keyPressEvent(event);
}

void TimeEdit::focusOutEvent(QFocusEvent *event)
{
    CommitTyping();
    QTimeEdit::focusOutEvent(event);
}

void TimeEdit::stepBy(int steps)
{
    // Committing first makes the step start from the typed time.
    CommitTyping();
    QTimeEdit::stepBy(steps);
}

// --- date pickers ----------------------------------------------------------------------

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    installEventFilter(new LeaveOnTab(this));
    setDate(QDate::currentDate());
    // UserChanged leaves out changes made by SetDateSilently.
    connect(this, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (!m_silent)
            Q_EMIT UserChanged(date);
    });
}

void DatePicker::SetLongDateFormat(const QString &format, const QLocale &names)
{
    setLocale(names);
    setDisplayFormat(format);
}

// Drops typing in progress, so a load wins over half-typed text.
void DatePicker::SetDateSilently(const QDate &date)
{
    m_typing.Take();
    m_silent = true;
    setDate(date);
    m_silent = false;
    ShowValue();
}

void DatePicker::AllowBlank()
{
    // The special value text is shown whenever the date sits at the minimum, so this lowest date
    // reads as a blank; the filter on the calendar handles its Show event.
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" "));
    if (QCalendarWidget *calendar = calendarWidget())
        calendar->installEventFilter(this);
}

bool DatePicker::IsBlank() const
{
    // Blank only after AllowBlank, which sets a non-empty special text.
    return !specialValueText().isEmpty() && date() == minimumDate();
}

void DatePicker::ShowCalendar()
{
    if (!calendarPopup() || isReadOnly() || !isEnabled())
        return;
    CommitTyping();
    // The calendar opens from a press on the arrow part of the box.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (!arrow.isValid() || !rect().contains(arrow.center()))
        arrow = QRect(width() - 8, 0, 8, height());
    const QPoint at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
}

void DatePicker::CommitTyping()
{
    if (m_typing.Active())
        ApplyTyped(true);
}

void DatePicker::ApplyTyped(bool leaving)
{
    const QString text = leaving ? m_typing.Take() : m_typing.Text();
    const QDate typed = ParseTypedDate(text, m_reference);
    // The date must be after the minimum, so typing the blank date itself is refused.
    const bool valid = typed.isValid() && typed > minimumDate() && typed <= maximumDate();
    if (valid)
        setDate(typed);
    if (!leaving) {
        showText(lineEdit(), text);
        return;
    }
    if (!valid)
        QApplication::beep();
    ShowValue();
}

void DatePicker::ShowValue()
{
    showText(lineEdit(), IsBlank() ? specialValueText() : textFromDateTime(dateTime()));
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // F4 or Alt+Down opens the calendar.
    if ((event->key() == Qt::Key_F4 && mods == Qt::NoModifier)
        || (event->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
        ShowCalendar();
        event->accept();
        return;
    }
    // Short forms ("14", "1412") are read against the date shown when typing began.
    const QDate reference = m_typing.Active() ? m_reference : IsBlank() ? QDate::currentDate() : date();
    if (!isReadOnly() && m_typing.Key(lineEdit(), event, QStringLiteral("/-. "))) {
        m_reference = reference;
        if (completeDate(m_typing.Text()))
            ApplyTyped(false);
        event->accept();
        return;
    }
    const bool typed = m_typing.Active();
    if (typed || isEnterKey(event))
        CommitTyping();
    if (!afterTyping(this, event, typed))
        QDateEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    CommitTyping();
    QDateEdit::focusOutEvent(event);
}

void DatePicker::stepBy(int steps)
{
    CommitTyping();
    QDateEdit::stepBy(steps);
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    // A blank date would open the calendar in December 1899.
    if (event->type() == QEvent::Show && watched == calendarWidget() && IsBlank()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

QVariant DateWithTimeOf(const QVariant &old, const QDate &picked, bool dateTimeField)
{
    // Example: a Date field gets the picked date; a date-time field whose old value is 15/03/2024
    // 13:45 and whose picked date is 20/03/2024 gets 20/03/2024 13:45. A null or invalid old value
    // gives midnight.
    if (!dateTimeField)
        return picked;
    QTime time(0, 0);
    if (old.typeId() == QMetaType::QDateTime && old.toDateTime().isValid())
        time = old.toDateTime().time();
    return QDateTime(picked, time);
}

DBDateEdit::DBDateEdit(QWidget *parent) : DatePicker(parent), m_link(new FieldLink(this))
{
    // The lowest date stands for an empty field and shows as a blank.
    AllowBlank();
    m_link->OnLoad = [this] { Reload(); };
    // Picking the blank date writes null; a refused write reloads the picker.
    connect(this, &DatePicker::UserChanged, this, [this](const QDate &date) {
        DataField *field = Field();
        if (field) {
            const QVariant value = date == minimumDate()
                                       ? QVariant()
                                       : DateWithTimeOf(field->AsVariant(), date,
                                                        field->Type() == FieldType::DateTime);
            if (!RunReported(this, [&] { m_link->Write(value); }))
                Reload();
        }
        Q_EMIT Changed();
    });
}

// A null or missing field shows as blank; otherwise only the date part of the value is shown.
void DBDateEdit::Reload()
{
    DataField *field = Field();
    if (!field || field->IsNull())
        SetDateSilently(minimumDate());
    else
        SetDateSilently(field->AsDateTime().date());
}

// --- DBTimeEdit ------------------------------------------------------------------------

DBTimeEdit::DBTimeEdit(QWidget *parent) : TimeEdit(parent), m_link(new FieldLink(this))
{
    // Browse read-only is on, so outside edit state the time cannot be changed.
    m_link->SetBrowseReadOnly(true);
    m_link->OnLoad = [this] { Reload(); };
    connect(this, &QTimeEdit::timeChanged, this, &DBTimeEdit::UserChanged);
}

void DBTimeEdit::Reload()
{
    // While empty the editor holds 00:00 hidden, because textFromDateTime gives no text when
    // m_empty is set.
    m_loading = true;
    const QSignalBlocker block(this);
    DataField *field = Field();
    m_empty = !field || field->IsNull();
    setTime(m_empty ? QTime(0, 0) : field->AsDateTime().time());
    ShowValue();
    m_loading = false;
}

QString DBTimeEdit::textFromDateTime(const QDateTime &dateTime) const
{
    return m_empty ? QString() : QTimeEdit::textFromDateTime(dateTime);
}

// The first step into an empty box shows a time to change.
void DBTimeEdit::Fill()
{
    // Shows the hidden 00:00 and writes it, so the step that follows changes a value the user can
    // see.
    if (!m_empty || isReadOnly())
        return;
    m_empty = false;
    ShowValue();
    UserChanged(time());
}

void DBTimeEdit::stepBy(int steps)
{
    // The order matters: typing is committed before the box is filled, and the step then works
    // from that value.
    CommitTyping();
    Fill();
    TimeEdit::stepBy(steps);
}

// setTime emits no timeChanged for an unchanged time, so an equal typed time is written directly.
void DBTimeEdit::TypedTime(const QTime &time)
{
    // A typed time equal to the hidden one of an empty box is still a value.
    if (time == this->time())
        UserChanged(time);
    else
        setTime(time);
}

void DBTimeEdit::UserChanged(const QTime &time)
{
    // Ignored during Reload and without a field; a write clears the empty state, and a refused
    // write reloads the field's value.
    if (m_loading || !Field())
        return;
    m_empty = false;
    if (!RunReported(this, [&] { m_link->Write(time); }))
        Reload();
    Q_EMIT Changed();
}
