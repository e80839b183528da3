#include "DataTransForm.h"

#include "KyGuard.h"
#include "KyReport.h"
#include "rolloutpanel.h"
#include "updatesql.h"

#include <QHBoxLayout>

TfrmDataTrans::TfrmDataTrans(QWidget *parent, QObject *owner) : TfrmData(parent, owner)
{
    setObjectName(QStringLiteral("frmDataTrans"));
    udtDaftar = new UpdateSql(this);
    udtDaftar->setObjectName(QStringLiteral("udtDaftar"));
    BuildOptionPanel(this);
    BodyLayout()->insertWidget(0, pnlOption);
    GuardedConnect(actReprint, &QAction::triggered, this, [this](bool) { actReprintExecute(); });
}

void TfrmDataTrans::FormCreate()
{
    TfrmData::FormCreate();
    InitOptionPanel();
}

void TfrmDataTrans::dsDaftarDataChange(DataField *Field)
{
    TfrmData::dsDaftarDataChange(Field);
    UpdateReprint();
}

void TfrmDataTrans::actReprintExecute()
{
    CheckReprintRight();
}

void TfrmDataTrans::actOnPrepareReportExecute(TKyReport *Sender)
{
    SetRangeVariables(Sender);
    if (!Sender->FindDataset(QStringLiteral("Company")))
        Sender->AddDataset(CompanyData(), QStringLiteral("Company"));
    else
        CompanyData();
}
