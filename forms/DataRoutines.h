#pragma once

#include "DataForm.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

/// What a pick routine hands back: the chosen row's values of the fields the
/// window unit names, the first of them being the key and the second the
/// display name. An empty key means nothing was picked.
struct TPilihan
{
    QVariant Key;
    QString Nama;
    QVariantMap Values;
    bool Picked() const { return Key.isValid() && !Key.isNull(); }
    QVariant Value(const QString &Field) const { return Values.value(Field.toLower()); }
};

/// The word that makes a pick routine start with a new row.
inline const QString PilihNewData = QStringLiteral("NewData");

/// Shows a window in front of the others (an MDI child made the active one),
/// restored when it was minimised, and gives it the keys: its own last
/// focused control, else its first field.
void BringToFront(QWidget *Form);

/// The show routine of a list window, for any window class: the open-right
/// check (refusal box), the open instance brought to the front without a new
/// query, or a new maximised MDI child whose data is opened (OpenData).
/// Instance is the unit's instance variable. Returns true when a window shows.
bool TampilListForm(QPointer<TfrmData> &Instance, int IdMenu, const char *ClassName,
                    const std::function<TfrmData *()> &Create);

/// The pick routine of a list window: Form is a new instance without owner;
/// it is shown modally in lookup mode, with Cari as the search text or, for
/// "NewData", a new row when the user may add; on OK the current row's Fields
/// are returned. The window is freed before returning.
TPilihan PilihListForm(TfrmData *Form, int IdMenu, const QString &Cari, const QStringList &Fields);

/// The one instance a show routine keeps of a window class.
template<typename T>
QPointer<TfrmData> &FormInstance()
{
    static QPointer<TfrmData> instance;
    return instance;
}

/// A window unit's show routine in one line:
///   bool TampilDataUserLevel() { return TampilData<TfrmDataUserLevel>(2); }
template<typename T>
bool TampilData(int IdMenu)
{
    return TampilListForm(FormInstance<T>(), IdMenu, T::staticMetaObject.className(),
                          [] { return CreateForm<T>(nullptr, qApp); });
}

/// A window unit's pick routine in one line:
///   TPilihan PilihDataUserLevel(const QString &Cari)
///   { return PilihData<TfrmDataUserLevel>(Cari, 2, {"idlevel", "level"}); }
template<typename T>
TPilihan PilihData(const QString &Cari, int IdMenu, const QStringList &Fields)
{
    return PilihListForm(CreateForm<T>(nullptr, nullptr), IdMenu, Cari, Fields);
}
