#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimeEdit>
#include <QVariant>
#include <functional>

#include "dataset.h"
class DataField;

/// The tie of one control to one field of a data set: it tells the control
/// when to show the field's value again (another row, a changed field, a new
/// state) and writes the user's values into the field, putting a browsing data
/// set into edit state first (auto-edit). While it writes, the data set's echo
/// of the change is not handed back to the control.
///
/// With SetBrowseReadOnly the control is read-only whenever the data set is
/// not editing; otherwise its read-only state is left to the window.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QWidget *control);

    void SetDataSet(DataSet *dataSet);
    DataSet *GetDataSet() const { return m_dataSet; }
    void SetFieldName(const QString &name);
    QString FieldName() const { return m_fieldName; }
    /// The field on the open data set, or null.
    DataField *Field() const;
    /// The data set edits or inserts a row.
    bool Editing() const;

    bool AutoEdit = true;
    void SetBrowseReadOnly(bool on);
    /// Read-only because of the rule above.
    bool StateReadOnly() const { return m_browseReadOnly && !Editing(); }

    /// Writes a value into the field; throws what the data set throws.
    void Write(const QVariant &value);

    /// Called when the control should show the field's value again.
    std::function<void()> OnLoad;
    /// Called when the data set's state changed (after OnLoad).
    std::function<void()> OnState;

private:
    void Load();
    void ApplyReadOnly();
    QWidget *m_control;
    QPointer<DataSet> m_dataSet;
    QString m_fieldName;
    bool m_writing = false;
    bool m_browseReadOnly = false;
};

/// Every data-aware control: its link, and one signal contract shared by all:
/// Changed is emitted exactly once for each edit the user makes, never for a
/// value the control shows because the data set or the code set it.
#define KY_DATA_CONTROL                                                                    \
public:                                                                                    \
    FieldLink *Link() const { return m_link; }                                             \
    void SetDataSet(DataSet *dataSet) { m_link->SetDataSet(dataSet); }                     \
    void SetDataField(const QString &name) { m_link->SetFieldName(name); }                 \
    DataField *Field() const { return m_link->Field(); }                                   \
                                                                                           \
private:                                                                                   \
    FieldLink *m_link;

/// A one-line edit of a field: the display text while browsing, the plain text
/// while editing. Input to a text field stops at the field's size. Each typed change is written into the field at once; a text
/// the field cannot take yet (a half-typed number) is kept and written again
/// when the user leaves the edit, where its error is reported.
class DBEdit : public QLineEdit
{
    Q_OBJECT
    KY_DATA_CONTROL
public:
    explicit DBEdit(QWidget *parent = nullptr);
    /// Shows the field's value again (drops a pending text).
    void Reload();

Q_SIGNALS:
    void Changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void UserEdited(const QString &text);
    void Finished();
    /// Pastes the clipboard's text whole, beyond the column's size: the post
    /// then refuses it with the field named, where the edit would cut it.
    void PasteWhole();
    bool m_pending = false;
};

/// A multi-line edit of a text field.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
    KY_DATA_CONTROL
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void Reload();

Q_SIGNALS:
    void Changed();

private:
    bool m_loading = false;
};

/// A check box over a field: checked when the field holds ValueChecked; the
/// user's click writes ValueChecked or ValueUnchecked (a Boolean field takes
/// true and false whatever the values say).
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
    KY_DATA_CONTROL
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    QVariant ValueChecked = 1;
    QVariant ValueUnchecked = 0;
    void Reload();

Q_SIGNALS:
    void Changed();
};

/// The part the two combo boxes share: a read-only mode in which the list does
/// not open and keys and the wheel change nothing.
class ReadOnlyCombo : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ IsReadOnly WRITE SetReadOnly)
public:
    explicit ReadOnlyCombo(QWidget *parent = nullptr) : QComboBox(parent) {}
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_readOnly = false;
};

/// A combo box whose text is the field's value: the user picks one of the
/// items (or, when editable, types a text).
///
/// With SetMatchIgnoringCase the field's value that no item spells exactly
/// shows the item that matches it without regard to case, for columns that
/// store a value in another case than the list shows it.
class DBComboBox : public ReadOnlyCombo
{
    Q_OBJECT
    KY_DATA_CONTROL
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void SetMatchIgnoringCase(bool on);
    void Reload();

Q_SIGNALS:
    void Changed();

private:
    bool m_loading = false;
    bool m_matchIgnoringCase = false;
};

/// A combo box that offers the rows of a second data set (ListSource): it shows
/// each row's ListField and writes the picked row's KeyField into the field.
/// The list follows the second data set's rows.
class DBLookupComboBox : public ReadOnlyCombo
{
    Q_OBJECT
    KY_DATA_CONTROL
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void SetListSource(DataSet *list, const QString &keyField, const QString &listField);
    /// The key of the item shown, or an invalid value.
    QVariant KeyValue() const;
    void Reload();

Q_SIGNALS:
    void Changed();

private:
    void Rebuild();
    QPointer<DataSet> m_list;
    QString m_keyField;
    QString m_listField;
    bool m_loading = false;
};

/// Reads a date the user typed as text: "14122026" (ddMMyyyy), "141226"
/// (ddMMyy), "1412" (ddMM of the reference year), "14" (a day of the
/// reference month), or day, month and year split by "/", "-", "." or a blank
/// ("14/12/2026", "14-12-26", "14/12"). A two-digit year lies at most twenty
/// years after the reference year, else in the century before. Invalid
/// (a null date) when the text gives no real day.
QDate ParseTypedDate(const QString &text, const QDate &reference);
/// Reads a time of day the user typed: "0700" and "700" (HHmm, Hmm), "7" and
/// "21" (whole hours), "7:00", "21.30". Invalid when it gives no real time.
QTime ParseTypedTime(const QString &text);

/// The typed entry that date and time editors share: digits (and the
/// separators) the user types are collected as plain text in the editor's
/// line, starting with the first digit (also in an empty editor), and read
/// as a whole when the user leaves the editor or presses Enter or an arrow
/// key. A text that cannot grow into another value (a date with its
/// four-digit year, a time with both minute digits) is taken at once. Text
/// that gives no date or time is dropped with a beep; the value stays.
class TypedEntry
{
public:
    bool Active() const { return m_active; }
    QString Text() const { return m_text; }
    /// Takes a printable key or Backspace while typing; returns true when taken.
    bool Key(QLineEdit *line, const QKeyEvent *event, const QString &separators);
    /// Ends typing and returns the typed text ("" when not typing).
    QString Take();

private:
    bool m_active = false;
    QString m_text;
};

/// A time-of-day edit shown "HH:mm" that takes typed digits (see TypedEntry
/// and ParseTypedTime). Up and Down move to the previous and next control,
/// as they do in the date pickers; Ctrl+Up and Ctrl+Down step the hour or
/// minute under the cursor.
class TimeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    explicit TimeEdit(QWidget *parent = nullptr);
    /// Reads a pending typed text (as leaving the edit does).
    void CommitTyping();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void stepBy(int steps) override;
    /// Takes a time the user typed; the default sets it.
    virtual void TypedTime(const QTime &time);
    /// Shows the edit's value again after typing.
    void ShowValue();

private:
    void ApplyTyped(bool leaving);
    TypedEntry m_typing;
};

/// A time-of-day edit over a time field, shown "HH:mm". A null field shows an
/// empty box (IsEmpty), which the user's typed time or first step fills in. It
/// is read-only while the data set browses.
class DBTimeEdit : public TimeEdit
{
    Q_OBJECT
    KY_DATA_CONTROL
public:
    explicit DBTimeEdit(QWidget *parent = nullptr);
    bool IsEmpty() const { return m_empty; }
    void Reload();

Q_SIGNALS:
    void Changed();

protected:
    QString textFromDateTime(const QDateTime &dateTime) const override;
    void stepBy(int steps) override;
    void TypedTime(const QTime &time) override;

private:
    void Fill();
    void UserChanged(const QTime &time);

    bool m_empty = true;
    bool m_loading = false;
};

/// A date picker with a calendar, shown in a long format whose month names
/// come from the caller's locale. SetDateSilently changes the date without
/// UserChanged; only the user's changes raise it.
///
/// Keys: digits type a date (see TypedEntry and ParseTypedDate); F4 and
/// Alt+Down open the calendar; Up and Down move to the previous and next
/// control (as Shift+Enter and Enter do), so that a key meant for the next
/// field never changes the date; Ctrl+Up and Ctrl+Down step the day, month
/// or year under the cursor.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);
    /// E.g. "dd MMMM yyyy" with a locale whose month names the program uses.
    void SetLongDateFormat(const QString &format, const QLocale &names);
    void SetDateSilently(const QDate &date);
    /// Lets the picker show an empty date: the lowest date stands for it and
    /// shows as a blank; its calendar then opens on today's month.
    void AllowBlank();
    bool IsBlank() const;
    void SetBlankSilently() { SetDateSilently(minimumDate()); }
    /// Opens the calendar (as a click on the arrow does).
    void ShowCalendar();
    /// Reads a pending typed text (as leaving the picker does).
    void CommitTyping();

Q_SIGNALS:
    void UserChanged(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void stepBy(int steps) override;

private:
    void ShowValue();
    void ApplyTyped(bool leaving);
    bool m_silent = false;
    TypedEntry m_typing;
    QDate m_reference;
};

/// A date picker over a date or date-time field. A picked date keeps the time
/// of day the field held. A null field shows an empty text.
class DBDateEdit : public DatePicker
{
    Q_OBJECT
    KY_DATA_CONTROL
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void Reload();

Q_SIGNALS:
    void Changed();
};

/// The date a date or date-time value gets when the user picks a day: the new
/// day with the time of day the old value held (midnight for a null one).
QVariant DateWithTimeOf(const QVariant &old, const QDate &picked, bool dateTimeField);

/// A data-aware control of kind C, named Name, bound to Field of Data.
template<typename C>
C *NewDataControl(QWidget *Parent, const QString &Name, DataSet *Data, const QString &Field)
{
    auto *control = new C(Parent);
    control->setObjectName(Name);
    control->SetDataSet(Data);
    control->SetDataField(Field);
    return control;
}
