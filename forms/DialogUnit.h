#pragma once

#include "BaseForm.h"

class QFrame;
class QPushButton;

/// The OK/Cancel dialog: no title panel, a dark button bar at the bottom with
/// "OK" (each dialog connects its own confirming handler; Enter on the last
/// field presses it) and "Cancel" (Esc, ends a modal dialog with the Cancel
/// result), and the panel pnlData for the dialog's own controls. Shown modally, centred on the main window.
class TfrmDialog : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmDialog(QWidget *parent = nullptr, QObject *owner = qApp);

    QFrame *pnlData = nullptr;
    QWidget *pnlButton = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnBatal = nullptr;

protected:
    void FormCreate() override;
    bool FormKeyPress(QWidget *Target, QKeyEvent *Key) override;
    QList<QWidget *> TrailingButtons() const override;
    /// Whether Target is the dialog's last field: no other field follows it
    /// before the OK and Cancel buttons. Enter there presses OK.
    bool IsLastField(QWidget *Target) const;
};
