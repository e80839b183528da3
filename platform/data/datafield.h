#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class DataSet;

/// The kinds of value a column holds once it is read into a data set. Every
/// value is kept in one canonical form per kind, so that comparisons, sorting
/// and bookmarks never meet two spellings of the same value:
///   String   QString          Integer  qlonglong        Decimal  QString ("1234.5000")
///   Float    double           Date     QDate            Time     QTime
///   DateTime QDateTime        Boolean  bool             Blob     QByteArray
/// A null column is an invalid QVariant. A zero date ("0000-00-00") is kept as
/// an invalid QDate / QDateTime that is not null, so that it is written back as
/// the zero date it was. A TIME outside 00:00..23:59 (TIMEDIFF results) stays
/// as its text.
enum class FieldType { String, Integer, Decimal, Float, Date, Time, DateTime, Boolean, Blob };

/// One column of a DataSet: its name, kind and presentation settings, and typed
/// access to the value of the data set's current row (the edit buffer while the
/// row is edited or inserted). Conversions follow the usual desktop-database
/// rules: a null reads as "", 0, false, or 30 December 1899 00:00 for date-times;
/// a text that is not a number throws std::invalid_argument when read as one.
/// Decimal values stay exact text from the server to the update statement.
class DataField
{
public:
    using DisplayTextFunc = std::function<QString(const DataField &, const QVariant &)>;

    DataField(DataSet *owner, const QString &name, FieldType type, int index);

    DataSet *Owner() const { return m_owner; }
    QString Name() const { return m_name; }
    FieldType Type() const { return m_type; }
    int Index() const { return m_index; }
    /// Column size as the server reports it (characters for text), and the
    /// number of decimals of a decimal column.
    int Size() const { return m_size; }
    int Scale() const { return m_scale; }
    /// True for an auto-increment column: a post of a new row takes the
    /// connection's insert id into it when the row left it empty.
    bool IsAutoIncrement() const { return m_autoIncrement; }

    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString &label);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format) { m_editFormat = format; }
    /// Replaces the default text of a value as grids show it.
    void SetDisplayTextFunc(DisplayTextFunc func) { m_displayText = std::move(func); }

    // The current row's value.
    bool IsNull() const;
    QVariant AsVariant() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    /// Exact decimal text, "0" for null; never passes through a double.
    QString AsDecimal() const;

    /// Sets the current row's value; only while the data set edits or inserts.
    /// The value is converted to the field's kind (std::invalid_argument when
    /// it cannot be).
    void SetValue(const QVariant &value);
    void SetNull() { SetValue(QVariant()); }

    /// Text of a value of this field as a grid shows it: the display-text
    /// function when one is set, else the plain text (dates "dd/MM/yyyy").
    QString DisplayText(const QVariant &value) const;
    QString DisplayText() const { return DisplayText(AsVariant()); }

    /// Plain text of a value of the given kind (what AsString gives).
    static QString TextOf(FieldType type, const QVariant &value);
    /// The same text appended to a buffer, without a text of its own for the
    /// common kinds (the search filter builds one text per row from all fields).
    static void AppendTextOf(FieldType type, const QVariant &value, QString &out);
    /// Converts a value to the canonical form of the kind; throws
    /// std::invalid_argument when it cannot.
    static QVariant ToCanonical(FieldType type, const QVariant &value);

private:
    friend class DataSet;
    QVariant Value() const;

    DataSet *m_owner;
    QString m_name;
    FieldType m_type;
    int m_index;
    int m_size = 0;
    int m_scale = 0;
    bool m_autoIncrement = false;
    bool m_visible = true;
    QString m_label;
    QString m_displayFormat;
    QString m_editFormat;
    DisplayTextFunc m_displayText;
};
