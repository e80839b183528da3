#pragma once

#include "DataDtlForm.h"
#include "OptionPanel.h"

/// The list window with a detail panel and the date-range option panel at the
/// left (see TOptionPanelParts): for transactions that are edited in place.
/// Its reports get the range variables but no "Company" data set.
class TfrmDataDtlOpt : public TfrmDataDtl, public TOptionPanelParts
{
    Q_OBJECT
public:
    explicit TfrmDataDtlOpt(QWidget *parent = nullptr, QObject *owner = qApp);

    /// Refuses without the print right; the descendant's override prints the slip.
    virtual void actReprintExecute();
    void actOnPrepareReportExecute(TKyReport *Sender) override;

protected:
    void FormCreate() override;
    void dsDaftarDataChange(DataField *Field) override;
};
