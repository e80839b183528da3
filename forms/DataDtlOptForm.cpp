/*
 * Builds the detail window with the date-range option panel as the leftmost body column. The panel
 * is initialised after the base set-up, the reprint state is refreshed on each row change, and
 * list reports get the range variables.
 */
#include "DataDtlOptForm.h"

#include "KyGuard.h"
#include "KyReport.h"
#include "rolloutpanel.h"

#include <QHBoxLayout>

TfrmDataDtlOpt::TfrmDataDtlOpt(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmDataDtlOpt"));
    BuildOptionPanel(this);
    BodyLayout()->insertWidget(0, pnlOption);
    GuardedConnect(actReprint, &QAction::triggered, this, [this](bool) { actReprintExecute(); });
}

void TfrmDataDtlOpt::FormCreate()
{
    TfrmDataDtl::FormCreate();
    InitOptionPanel();
}

void TfrmDataDtlOpt::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtl::dsDaftarDataChange(Field);
    UpdateReprint();
}

void TfrmDataDtlOpt::actReprintExecute()
{
    CheckReprintRight();
}

void TfrmDataDtlOpt::actOnPrepareReportExecute(TKyReport *Sender)
{
    SetRangeVariables(Sender);
}
