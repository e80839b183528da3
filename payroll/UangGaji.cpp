#include "UangGaji.h"

#include "KyComponents.h"
#include "datafield.h"

#include <QLocale>

QString TeksUang(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return QString();
    static const QString format = QStringLiteral("#,#0");
    // The program's locale: Indonesian, "4.500.000" (see UseIndonesian).
    const QLocale c;
    QString teks = Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::Float
        ? FormatFloat(format, Value.toDouble(), c)
        : FormatDecimalText(format, Value.toString().trimmed(), c);
    if (teks.startsWith(QLatin1Char('-'))) {
        teks.remove(0, 1);
        // A value that rounds to 0 is shown as 0, not "(0)".
        if (teks != QLatin1String("0"))
            teks = QLatin1Char('(') + teks + QLatin1Char(')');
    }
    return teks;
}

void TampilUang(DataField *Field)
{
    if (!Field)
        return;
    Field->SetDisplayTextFunc([](const DataField &, const QVariant &v) { return TeksUang(v); });
}

void TUangDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    ListGridDelegate::initStyleOption(Option, Index);
    if (m_fields.contains(GridColumnField(Index.model(), Index.column()), Qt::CaseInsensitive))
        Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}
