#include "WindowRegistry.h"

namespace {

struct RegistryData
{
    QList<TWindowRegistry::Entry> forms;
    QPointer<QWidget> mainForm;
};

RegistryData &data()
{
    static RegistryData d;
    return d;
}

void prune()
{
    auto &forms = data().forms;
    forms.removeIf([](const TWindowRegistry::Entry &e) { return e.Form.isNull(); });
}

} // namespace

void TWindowRegistry::Register(QWidget *form, QObject *owner)
{
    if (!form)
        return;
    prune();
    for (auto &e : data().forms) {
        if (e.Form == form) {
            e.Owner = owner;
            return;
        }
    }
    data().forms.append({QPointer<QWidget>(form), owner});
    // QPointer already forgets a destroyed window; the connection also drops
    // its entry at once so that the list never grows with dead windows.
    QObject::connect(form, &QObject::destroyed, [form] { Unregister(form); });
}

void TWindowRegistry::Unregister(QWidget *form)
{
    data().forms.removeIf([form](const Entry &e) { return e.Form.isNull() || e.Form.data() == form; });
}

QList<TWindowRegistry::Entry> TWindowRegistry::Forms()
{
    prune();
    return data().forms;
}

QObject *TWindowRegistry::OwnerOf(const QWidget *form)
{
    for (const auto &e : Forms())
        if (e.Form.data() == form)
            return e.Owner;
    return nullptr;
}

void TWindowRegistry::SetMainForm(QWidget *mainForm)
{
    data().mainForm = mainForm;
}

QWidget *TWindowRegistry::MainForm()
{
    return data().mainForm.data();
}
