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

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

static void BringToFront(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        sub->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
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

TPilihan PilihListForm(TfrmData *Form, int IdMenu, const QString &Cari, const QStringList &Fields)
{
    TPilihan result;
    // The routine frees the window itself once it has read the chosen row.
    std::unique_ptr<TfrmData> form(Form);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->pnlButton->setVisible(CekHakAkses(IdMenu, haStatus));
    form->SetModePilih(true);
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
