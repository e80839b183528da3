#pragma once

#include "KyDBModule.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>
#include <optional>

class DataField;
class DataSet;
class QAbstractItemModel;
class QAction;
class QIcon;
class QTableView;
class QWidget;

// Shared routines of the program's windows: finding and closing open windows,
// button glyphs with a grey disabled half, keys kept beside the text of lookup
// edits, check boxes in grid cells, hiding grid columns and the display formats
// of fields. No state of their own: open windows come from TWindowRegistry.

// --- open windows

/// True when an open window has exactly this class name (case-sensitive) and
/// an owner equal to Owner (SameOwner) or different from it (!SameOwner).
/// Scanned from the newest window to the oldest.
bool IsFormOpen(const QString &ClassName, QObject *Owner, bool SameOwner);
/// Closes and then destroys every window owned by the application object,
/// except the main (MDI parent) window and Keep. MDI children are closed
/// through their sub-window frame.
void CloseOtherForms(QWidget *Keep);
/// Places a window that is about to open as a dialog: at least as large as
/// its layout needs, at most as large as the screen's free area, centred over
/// Over (the screen when null) and kept wholly on the screen.
void PlaceDialog(QWidget *Form, const QWidget *Over);

// --- image lists and glyphs

/// A list of equally sized images addressed by index, as the windows' button
/// and ribbon images are.
class TImageList
{
public:
    explicit TImageList(QSize size = QSize(16, 16)) : m_size(size) {}
    QSize Size() const { return m_size; }
    int Count() const { return int(m_images.size()); }
    /// Appends an image (scaled to the list's size); returns its index.
    int Add(const QImage &image);
    /// A null image for an index outside the list.
    QImage Image(int index) const;
    /// The image as an icon whose disabled look is the grey rule of
    /// MakeDisabledGlyph.
    QIcon Icon(int index) const;

private:
    QSize m_size;
    QList<QImage> m_images;
};

/// Doubles the width of Bitmap and writes into the right half the grey of each
/// pixel of the left half: (red + green + blue) / 3 in all three channels. The
/// result is 24 bits per pixel. Nothing happens for a null pointer or image.
void MakeDisabledGlyph(QImage *Bitmap);
/// An icon from a doubled glyph: the left half normal, the right half disabled.
QIcon GlyphIcon(const QImage &DoubledGlyph);

/// A button gets image ImageIndex of ImageList as its glyph (with the grey half
/// for its disabled state); a label (picture control) gets the image itself.
/// Nothing happens for a missing control or image list, or another control.
void LoadGlyph(QWidget *Control, const TImageList *ImageList, int ImageIndex);
/// Ties an action to an image of a list, so that buttons showing the action get
/// that glyph from LoadActionGlyphs; also sets the action's icon.
void SetActionImage(QAction *Action, const TImageList *ImageList, int ImageIndex);
const TImageList *ActionImageList(const QAction *Action);
int ActionImageIndex(const QAction *Action);
/// Every tool button of the list whose action has an image list gets the
/// action's image as a glyph with its grey half; others are skipped.
void LoadActionGlyphs(const QList<QWidget *> &Controls);

// --- lookup edits
// A plain lookup edit is a QLineEdit: its text shows the picked row's display
// text and the property LookupKeyProperty holds the row's key as text; an empty
// key means that nothing was picked.

inline constexpr const char *LookupKeyProperty = "LookupKey";

/// The key as text, or an invalid QVariant when nothing was picked.
QVariant GetLookupValue(QWidget *Control, const QString &KeyField = QString());
/// The key for an SQL statement: its text, or "null" when nothing was picked.
QString GetLookupSQLValue(QWidget *Control, const QString &KeyField = QString());
void SetLookupValue(QWidget *Control, const QVariant &Key, const QString &Text, const QString &KeyField = QString());
void ClearLookupValue(QWidget *Control, const QString &KeyField = QString());

// --- grids

/// The role under which a model names the field of a column in its horizontal
/// header. A DataSetModel column gives its field's name; for other models
/// without the role, the header's display text is used.
inline constexpr int FieldNameRole = Qt::UserRole + 77;
QString GridColumnField(const QAbstractItemModel *Model, int Column);

/// What a check-box cell shows.
enum NCheckBoxCell { cbcNone, cbcUnchecked, cbcChecked, cbcGreyed };
/// The check box for a cell of the column showing ColumnField: nothing unless
/// both lists have the same length and the field is among the names (compared
/// without case, first match); greyed when the value is null, else checked or
/// unchecked by the Boolean at the matching position.
NCheckBoxCell CheckBoxCellState(const QStringList &FieldNames, const QList<bool> &Checked,
                                const QString &ColumnField, bool FieldIsNull);
/// Draws that check box into the cell over the view's background; returns
/// false when there was nothing to draw.
bool DrawCheckBoxColumn(QPainter *Painter, const QStyleOptionViewItem &Option, const QStringList &FieldNames,
                        const QList<bool> &Checked, const QString &ColumnField, bool FieldIsNull);

/// A cell delegate that draws check boxes into the named columns of a grid;
/// CheckedOfRow gives the Booleans (one per name) of the row being drawn.
/// Other columns are drawn as usual.
class TCheckBoxColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using CheckedFunc = std::function<QList<bool>(const QModelIndex &)>;
    TCheckBoxColumnDelegate(const QStringList &FieldNames, CheckedFunc CheckedOfRow, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QStringList m_names;
    CheckedFunc m_checked;
};

/// Shows every column of the grid, then hides each listed one that exists.
void HideGridColumns(QTableView *Grid, const QList<int> &Columns);
/// The same by field name (GridColumnField), compared without case.
void HideGridColumns(QTableView *Grid, const QStringList &FieldNames);

// --- display formats

/// The default formats of a field type: a display and an edit format where
/// the type gets one, nothing where it is left unchanged.
struct TDefaultFormats
{
    std::optional<QString> Display;
    std::optional<QString> Edit;
};
TDefaultFormats DefaultFormats(TFieldType Type);
/// Date, time and numeric types take a caller's display format.
bool TakesDisplayFormat(TFieldType Type);
/// The field type a column of the program's data sets stands for.
TFieldType FieldKindOf(const DataField &Field);

/// Formats a number by a numeric format: "0" and "#" digit places, "," for
/// thousands separators anywhere before the decimal point, "." for the decimal
/// point (left out when no digit place follows it); rounding half away from
/// zero. Separators come from Locale.
QString FormatFloat(const QString &Format, double Value, const QLocale &Locale = QLocale());
/// The same for an exact decimal text ("-1234.5000"), without passing through
/// a double.
QString FormatDecimalText(const QString &Format, const QString &Decimal, const QLocale &Locale = QLocale());
/// A value as a display format shows it: dates and times through FormatDT,
/// numbers (and decimal texts) through the numeric rules; "" for null; the
/// plain text when the format is empty.
QString FormatByDisplayFormat(const QString &Format, const QVariant &Value, const QLocale &Locale = QLocale());

/// Gives every field the default formats of its type, then field FieldNames[i]
/// the display format Formats[i] when it is a date/time or numeric field. A
/// name the data set does not have raises its error.
void SetDisplayFormats(DataSet &Data, const QStringList &FieldNames, const QStringList &Formats);
/// Makes the grids over Data show every field through its display format
/// (FormatByDisplayFormat), the plain text where it has none.
void UseDisplayFormats(DataSet &Data);
