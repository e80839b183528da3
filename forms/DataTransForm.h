#pragma once

#include "DataForm.h"
#include "OptionPanel.h"

class UpdateSql;

/// The transaction list window: the list with the date-range option panel at
/// the left (see TOptionPanelParts) and no detail panel; udtDaftar is the
/// update object for descendants that edit rows of the list. Its reports get
/// the range variables and the "Company" data set.
class TfrmDataTrans : public TfrmData, public TOptionPanelParts
{
    Q_OBJECT
public:
    explicit TfrmDataTrans(QWidget *parent = nullptr, QObject *owner = qApp);

    UpdateSql *udtDaftar = nullptr;

    virtual void actReprintExecute();
    void actOnPrepareReportExecute(TKyReport *Sender) override;

protected:
    void FormCreate() override;
    void dsDaftarDataChange(DataField *Field) override;
};
