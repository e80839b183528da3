#include "KyComponents.h"

#include "datacontrols.h"

#include "KyFunctions.h"
#include "WindowRegistry.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

// --- open windows -------------------------------------------------------------

bool IsFormOpen(const QString &ClassName, QObject *Owner, bool SameOwner)
{
    const auto forms = TWindowRegistry::Forms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        const QWidget *form = it->Form.data();
        if (!form || QString::fromLatin1(form->metaObject()->className()) != ClassName)
            continue;
        if ((it->Owner == Owner) == SameOwner)
            return true;
    }
    return false;
}

void PlaceDialog(QWidget *Form, const QWidget *Over)
{
    const QScreen *screen = Over ? Over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The title bar and borders the window manager adds around the window.
    const QSize frame(16, 40);
    Form->ensurePolished();
    QSize size = Form->size().expandedTo(Form->minimumSizeHint());
    size = size.boundedTo(free.size() - frame);
    Form->resize(size);
    QRect r(QPoint(0, 0), size + frame);
    r.moveCenter(Over ? Over->frameGeometry().center() : free.center());
    r.moveLeft(qBound(free.left(), r.left(), free.right() + 1 - r.width()));
    r.moveTop(qBound(free.top(), r.top(), free.bottom() + 1 - r.height()));
    Form->move(r.topLeft());
}

void CloseOtherForms(QWidget *Keep)
{
    QWidget *mainForm = TWindowRegistry::MainForm();
    for (const auto &entry : TWindowRegistry::Forms()) {
        QPointer<QWidget> form = entry.Form;
        if (!form || form == Keep || form == mainForm || entry.Owner != qApp)
            continue;
        // An MDI child is closed through its frame so that the frame goes too.
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        if (frame)
            frame->close();
        else
            form->close();
        // "Closed and then released": whatever the close left standing goes.
        if (frame)
            delete frame.data();
        if (form)
            delete form.data();
    }
}

// --- image lists and glyphs -----------------------------------------------------

int TImageList::Add(const QImage &image)
{
    QImage img = image.size() == m_size ? image
                                        : image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.append(img.convertToFormat(QImage::Format_ARGB32));
    return int(m_images.size()) - 1;
}

QImage TImageList::Image(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QImage();
}

QIcon TImageList::Icon(int index) const
{
    QImage glyph = Image(index);
    if (glyph.isNull())
        return QIcon();
    // The grey half of MakeDisabledGlyph keeps the image's transparency.
    QImage doubled = glyph;
    MakeDisabledGlyph(&doubled);
    QImage disabled = doubled.copy(glyph.width(), 0, glyph.width(), glyph.height())
                          .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) {
            QColor c = disabled.pixelColor(x, y);
            c.setAlpha(glyph.pixelColor(x, y).alpha());
            disabled.setPixelColor(x, y, c);
        }
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(glyph), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
    return icon;
}

void MakeDisabledGlyph(QImage *Bitmap)
{
    if (!Bitmap || Bitmap->isNull())
        return;
    const QImage src = Bitmap->convertToFormat(QImage::Format_RGB888);
    const int w = src.width();
    QImage out(w * 2, src.height(), QImage::Format_RGB888);
    for (int y = 0; y < src.height(); ++y) {
        const uchar *in = src.constScanLine(y);
        uchar *line = out.scanLine(y);
        std::copy(in, in + 3 * w, line);
        for (int x = 0; x < w; ++x) {
            const int grey = (in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3;
            uchar *p = line + 3 * (w + x);
            p[0] = p[1] = p[2] = uchar(grey);
        }
    }
    *Bitmap = out;
}

QIcon GlyphIcon(const QImage &DoubledGlyph)
{
    const int w = DoubledGlyph.width() / 2;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(DoubledGlyph.copy(0, 0, w, DoubledGlyph.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(DoubledGlyph.copy(w, 0, w, DoubledGlyph.height())), QIcon::Disabled);
    return icon;
}

void LoadGlyph(QWidget *Control, const TImageList *ImageList, int ImageIndex)
{
    if (!Control || !ImageList)
        return;
    if (auto *button = qobject_cast<QAbstractButton *>(Control)) {
        button->setIcon(ImageList->Icon(ImageIndex));
        button->setIconSize(ImageList->Size());
    } else if (auto *picture = qobject_cast<QLabel *>(Control)) {
        picture->setPixmap(QPixmap::fromImage(ImageList->Image(ImageIndex)));
    }
}

void SetActionImage(QAction *Action, const TImageList *ImageList, int ImageIndex)
{
    if (!Action)
        return;
    Action->setProperty("ImageList", QVariant::fromValue(static_cast<const void *>(ImageList)));
    Action->setProperty("ImageIndex", ImageIndex);
    if (ImageList)
        Action->setIcon(ImageList->Icon(ImageIndex));
}

const TImageList *ActionImageList(const QAction *Action)
{
    if (!Action)
        return nullptr;
    return static_cast<const TImageList *>(Action->property("ImageList").value<const void *>());
}

int ActionImageIndex(const QAction *Action)
{
    const QVariant v = Action ? Action->property("ImageIndex") : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void LoadActionGlyphs(const QList<QWidget *> &Controls)
{
    for (QWidget *control : Controls) {
        auto *button = qobject_cast<QToolButton *>(control);
        QAction *action = button ? button->defaultAction() : nullptr;
        const TImageList *list = ActionImageList(action);
        if (!list)
            continue;
        LoadGlyph(button, list, ActionImageIndex(action));
    }
}

// --- lookup edits -----------------------------------------------------------------

// A data-aware edit shows its own field and keeps the key in a second field of
// the same data set; a plain edit keeps the key in a property beside its text.
QVariant GetLookupValue(QWidget *Control, const QString &KeyField)
{
    if (auto *db = qobject_cast<DBEdit *>(Control)) {
        DataSet *ds = db->Link()->GetDataSet();
        if (!KeyField.isEmpty() && ds && ds->Active()) {
            const QString key = ds->FieldByName(KeyField)->AsString();
            if (!key.isEmpty())
                return key;
        }
        return QVariant();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(Control)) {
        const QString key = edit->property(LookupKeyProperty).toString();
        if (!key.isEmpty())
            return key;
    }
    return QVariant();
}

QString GetLookupSQLValue(QWidget *Control, const QString &KeyField)
{
    const QVariant key = GetLookupValue(Control, KeyField);
    return key.isValid() ? key.toString() : QStringLiteral("null");
}

void SetLookupValue(QWidget *Control, const QVariant &Key, const QString &Text, const QString &KeyField)
{
    if (auto *db = qobject_cast<DBEdit *>(Control)) {
        DataSet *ds = db->Link()->GetDataSet();
        if (!ds)
            return;
        if (!KeyField.isEmpty())
            ds->FieldByName(KeyField)->SetValue(Key.toString());
        if (DataField *own = db->Field())
            own->SetValue(Text);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(Control)) {
        edit->setProperty(LookupKeyProperty, Key.toString());
        edit->setText(Text);
    }
}

void ClearLookupValue(QWidget *Control, const QString &KeyField)
{
    if (auto *db = qobject_cast<DBEdit *>(Control)) {
        DataSet *ds = db->Link()->GetDataSet();
        if (!ds)
            return;
        ds->FieldByName(KeyField)->SetValue(QString());
        if (DataField *own = db->Field())
            own->SetValue(QString());
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(Control)) {
        edit->setProperty(LookupKeyProperty, QString());
        edit->clear();
    }
}

// --- grids ----------------------------------------------------------------------------

QString GridColumnField(const QAbstractItemModel *Model, int Column)
{
    if (!Model)
        return QString();
    if (const auto *data = qobject_cast<const DataSetModel *>(Model)) {
        const DataField *field = data->FieldAt(Column);
        return field ? field->Name() : QString();
    }
    const QVariant named = Model->headerData(Column, Qt::Horizontal, FieldNameRole);
    if (named.isValid())
        return named.toString();
    return Model->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
}

NCheckBoxCell CheckBoxCellState(const QStringList &FieldNames, const QList<bool> &Checked,
                                const QString &ColumnField, bool FieldIsNull)
{
    if (FieldNames.size() != Checked.size() || ColumnField.isEmpty())
        return cbcNone;
    for (int i = 0; i < FieldNames.size(); ++i) {
        if (FieldNames.at(i).compare(ColumnField, Qt::CaseInsensitive) != 0)
            continue;
        if (FieldIsNull)
            return cbcGreyed;
        return Checked.at(i) ? cbcChecked : cbcUnchecked;
    }
    return cbcNone;
}

bool DrawCheckBoxColumn(QPainter *Painter, const QStyleOptionViewItem &Option, const QStringList &FieldNames,
                        const QList<bool> &Checked, const QString &ColumnField, bool FieldIsNull)
{
    const NCheckBoxCell cell = CheckBoxCellState(FieldNames, Checked, ColumnField, FieldIsNull);
    if (cell == cbcNone || !Painter)
        return false;
    const QWidget *widget = Option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // The cell's own background (selection included) under the box.
    QStyleOptionViewItem background = Option;
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &background, Painter, widget);

    QStyleOptionButton box;
    if (widget)
        box.initFrom(widget);
    else
        box.palette = Option.palette;
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
    box.rect = QStyle::alignedRect(Option.direction, Qt::AlignCenter, size, Option.rect);
    box.state = QStyle::State_Enabled;
    switch (cell) {
    case cbcChecked: box.state |= QStyle::State_On; break;
    case cbcUnchecked: box.state |= QStyle::State_Off; break;
    default: box.state = QStyle::State_Off; break; // greyed: a disabled, empty box
    }
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, Painter, widget);
    return true;
}

TCheckBoxColumnDelegate::TCheckBoxColumnDelegate(const QStringList &FieldNames, CheckedFunc CheckedOfRow,
                                                 QObject *parent)
    : QStyledItemDelegate(parent), m_names(FieldNames), m_checked(std::move(CheckedOfRow))
{
}

void TCheckBoxColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString field = GridColumnField(index.model(), index.column());
    const bool isNull = !index.data(Qt::EditRole).isValid();
    const QList<bool> checked = m_checked ? m_checked(index) : QList<bool>();
    if (!DrawCheckBoxColumn(painter, opt, m_names, checked, field, isNull))
        QStyledItemDelegate::paint(painter, option, index);
}

void HideGridColumns(QTableView *Grid, const QList<int> &Columns)
{
    if (!Grid || !Grid->model())
        return;
    const int count = Grid->model()->columnCount();
    for (int c = 0; c < count; ++c)
        Grid->setColumnHidden(c, false);
    for (int c : Columns)
        if (c >= 0 && c < count)
            Grid->setColumnHidden(c, true);
}

void HideGridColumns(QTableView *Grid, const QStringList &FieldNames)
{
    if (!Grid || !Grid->model())
        return;
    QList<int> columns;
    for (int c = 0; c < Grid->model()->columnCount(); ++c)
        if (FieldNames.contains(GridColumnField(Grid->model(), c), Qt::CaseInsensitive))
            columns << c;
    HideGridColumns(Grid, columns);
}

// --- display formats ---------------------------------------------------------------

TDefaultFormats DefaultFormats(TFieldType Type)
{
    switch (Type) {
    case ftDate: return {QStringLiteral("dd MMM yyyy"), std::nullopt};
    case ftTime: return {QStringLiteral("HH:nn"), std::nullopt};
    case ftDateTime: return {QStringLiteral("dd MMM yyyy HH:nn"), std::nullopt};
    case ftInteger:
    case ftWord:
    case ftLargeint: return {QStringLiteral(",0"), QStringLiteral("0")};
    case ftFloat:
    case ftCurrency: return {QStringLiteral(",0."), QStringLiteral("0.####")};
    default: return {};
    }
}

bool TakesDisplayFormat(TFieldType Type)
{
    switch (Type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD: return true;
    default: return false;
    }
}

TFieldType FieldKindOf(const DataField &Field)
{
    switch (Field.Type()) {
    case FieldType::Integer:
        // The server reports an integer column's display width: TINYINT and
        // SMALLINT stay within 6 characters, BIGINT takes 20.
        if (Field.Size() > 0 && Field.Size() <= 6)
            return ftSmallint;
        return Field.Size() >= 20 ? ftLargeint : ftInteger;
    case FieldType::Decimal:
    case FieldType::Float: return ftFloat;
    case FieldType::Date: return ftDate;
    case FieldType::Time: return ftTime;
    case FieldType::DateTime: return ftDateTime;
    case FieldType::Boolean: return ftBoolean;
    case FieldType::String: return ftString;
    case FieldType::Blob: return ftUnknown;
    }
    return ftUnknown;
}

namespace {

struct NumberFormat
{
    bool thousands = false;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
};

NumberFormat parseNumberFormat(const QString &format)
{
    NumberFormat f;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? format : format.left(point);
    const QString fracPart = point < 0 ? QString() : format.mid(point + 1);
    f.thousands = intPart.contains(QLatin1Char(','));
    f.minInt = int(intPart.count(QLatin1Char('0')));
    f.minDec = int(fracPart.count(QLatin1Char('0')));
    f.maxDec = f.minDec + int(fracPart.count(QLatin1Char('#')));
    return f;
}

// Rounds the digits "intDigits.fracDigits" to maxDec decimals, half away from zero.
void roundDigits(QString &intDigits, QString &fracDigits, int maxDec)
{
    if (fracDigits.size() <= maxDec)
        return;
    const bool up = fracDigits.at(maxDec) >= QLatin1Char('5');
    fracDigits.truncate(maxDec);
    if (!up)
        return;
    QString all = intDigits + fracDigits;
    int i = int(all.size()) - 1;
    while (i >= 0 && all.at(i) == QLatin1Char('9')) {
        all[i] = QLatin1Char('0');
        --i;
    }
    if (i < 0)
        all.prepend(QLatin1Char('1'));
    else
        all[i] = QChar(all.at(i).unicode() + 1);
    intDigits = all.left(all.size() - maxDec);
    fracDigits = all.right(maxDec);
}

QString formatDigits(const NumberFormat &f, bool negative, QString intDigits, QString fracDigits,
                     const QLocale &locale)
{
    roundDigits(intDigits, fracDigits, f.maxDec);
    while (fracDigits.size() > f.minDec && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    while (!intDigits.isEmpty() && intDigits.at(0) == QLatin1Char('0'))
        intDigits.remove(0, 1);
    while (intDigits.size() < f.minInt)
        intDigits.prepend(QLatin1Char('0'));
    const bool zero = !QString(intDigits + fracDigits).contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (f.thousands) {
        const QString sep = locale.groupSeparator();
        for (qsizetype pos = intDigits.size() - 3; pos > 0; pos -= 3)
            intDigits.insert(pos, sep);
    }
    QString out = intDigits;
    if (!fracDigits.isEmpty())
        out += locale.decimalPoint() + fracDigits;
    if (negative && !zero)
        out.prepend(locale.negativeSign());
    return out;
}

bool splitDecimal(const QString &text, bool &negative, QString &intDigits, QString &fracDigits)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    negative = m.captured(1) == QLatin1String("-");
    intDigits = m.captured(2);
    fracDigits = m.captured(3);
    return true;
}

} // namespace

QString FormatFloat(const QString &Format, double Value, const QLocale &Locale)
{
    // The exact decimal expansion of the double, so that rounding sees the
    // value the double really holds (2.675 is 2.67499...).
    const QString text = QString::number(Value, 'f', 20);
    bool negative = false;
    QString intDigits, fracDigits;
    splitDecimal(text, negative, intDigits, fracDigits);
    return formatDigits(parseNumberFormat(Format), negative, intDigits, fracDigits, Locale);
}

QString FormatDecimalText(const QString &Format, const QString &Decimal, const QLocale &Locale)
{
    bool negative = false;
    QString intDigits, fracDigits;
    if (!splitDecimal(Decimal, negative, intDigits, fracDigits))
        return Decimal;
    return formatDigits(parseNumberFormat(Format), negative, intDigits, fracDigits, Locale);
}

QString FormatByDisplayFormat(const QString &Format, const QVariant &Value, const QLocale &Locale)
{
    if (!Value.isValid() || Value.isNull())
        return QString();
    if (Format.isEmpty())
        return Value.toString();
    switch (Value.metaType().id()) {
    case QMetaType::QDate: return FormatDT(Format, Value.toDate());
    case QMetaType::QDateTime: return FormatDT(Format, Value.toDateTime());
    case QMetaType::QTime: return FormatDT(Format, QDateTime(QDate(1899, 12, 30), Value.toTime()));
    case QMetaType::Double:
    case QMetaType::Float: return FormatFloat(Format, Value.toDouble(), Locale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return FormatDecimalText(Format, Value.toString(), Locale);
    case QMetaType::QString: return FormatDecimalText(Format, Value.toString(), Locale);
    default: return Value.toString();
    }
}

void UseDisplayFormats(DataSet &Data)
{
    for (DataField *field : Data.Fields())
        field->SetDisplayTextFunc([](const DataField &f, const QVariant &v) {
            return f.DisplayFormat().isEmpty() ? DataField::TextOf(f.Type(), v)
                                               : FormatByDisplayFormat(f.DisplayFormat(), v);
        });
}

void SetDisplayFormats(DataSet &Data, const QStringList &FieldNames, const QStringList &Formats)
{
    for (DataField *field : Data.Fields()) {
        const TDefaultFormats formats = DefaultFormats(FieldKindOf(*field));
        if (formats.Display)
            field->SetDisplayFormat(*formats.Display);
        if (formats.Edit)
            field->SetEditFormat(*formats.Edit);
    }
    for (int i = 0; i < FieldNames.size(); ++i) {
        DataField *field = Data.FieldByName(FieldNames.at(i));
        if (TakesDisplayFormat(FieldKindOf(*field)) && i < Formats.size())
            field->SetDisplayFormat(Formats.at(i));
    }
}
