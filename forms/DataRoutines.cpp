#include "DataRoutines.h"

#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"
#include "datafield.h"
#include "dataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

void BringToFront(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        if (sub->isMinimized())
            sub->setWindowState(sub->windowState() & ~Qt::WindowMinimized);
        sub->show();
        sub->raise();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        form->show();
        form->raise();
        form->activateWindow();
    }
    QWidget *focus = form->focusWidget();
    if (!focus || !focus->isVisible() || !focus->isEnabled()) {
        auto *base = qobject_cast<TfrmBase *>(form);
        focus = base ? base->FirstField() : nullptr;
    }
    if (focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

bool TampilListForm(QPointer<TfrmData> &Instance, int IdMenu, const char *ClassName,
                    const std::function<TfrmData *()> &Create)
{
    if (!CekHakTampil(IdMenu))
        return false;
    if (Instance && IsFormOpen(QString::fromLatin1(ClassName), qApp, true)) {
        BringToFront(Instance);
        return true;
    }
    TfrmData *form = Create();
    Instance = form;
    form->SetWindowState(Qt::WindowMaximized);
    if (frmMenuUtama)
        frmMenuUtama->AddMdiChild(form);
    form->OpenData();
    BringToFront(form);
    return true;
}

namespace {
/// While a pick window is made, its list read and the window shown, keys
/// meant for the window behind it (the "..." button, the lookup edit) would
/// be lost there or press the button again. This catcher takes them instead
/// and gives their characters to the pick window's search box.
class TTypedAhead : public QObject
{
public:
    explicit TTypedAhead(TfrmData *Form) : m_form(Form), m_behind(QApplication::activeWindow())
    {
        qApp->installEventFilter(this);
    }
    ~TTypedAhead() override { qApp->removeEventFilter(this); }
    TTypedAhead(const TTypedAhead &) = delete;
    TTypedAhead &operator=(const TTypedAhead &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        if (!m_behind || target->window() != m_behind)
            return false;
        // Every key meant for the window behind is taken: an Enter or a Space
        // there would open the pick window once more.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        {
            m_form->edtKeyword->insert(text);
            m_form->tmrCari->start(); // searched as typing there is
        }
        return true;
    }

private:
    TfrmData *m_form;
    QPointer<QWidget> m_behind; // the window active when the pick began
};
} // namespace

TPilihan PilihListForm(TfrmData *Form, int IdMenu, const QString &Cari, const QStringList &Fields)
{
    TPilihan result;
    // The routine frees the window itself once it has read the chosen row.
    std::unique_ptr<TfrmData> form(Form);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->pnlButton->setVisible(CekHakAkses(IdMenu, haStatus));
    form->SetModePilih(true);
    const TTypedAhead typed(form.get());
    if (Cari == PilihNewData) {
        form->edtKeyword->clear();
        form->OpenData();
        if (CekHakAkses(IdMenu, haTambah)) {
            Guarded(form.get(), [&] { form->actInsertExecute(); });
            form->FocusFirstEntry();
        }
    } else {
        form->edtKeyword->setText(Cari);
        form->OpenData();
        form->edtKeyword->setFocus();
    }
    PlaceDialog(form.get(), TWindowRegistry::MainForm());
    const int answer = form->exec();
    DataSet *list = form->qryDaftar;
    if (answer == QDialog::Accepted && list->Active() && !list->IsEmpty()) {
        for (const QString &name : Fields) {
            DataField *field = list->FieldByName(name);
            result.Values.insert(name.toLower(), field->AsVariant());
        }
        if (!Fields.isEmpty())
            result.Key = result.Values.value(Fields.at(0).toLower());
        if (Fields.size() > 1)
            result.Nama = list->FieldByName(Fields.at(1))->AsString();
    }
    return result;
}
