#pragma once

#include "DataForm.h"

class DBEdit;
class DatePicker;
class QScrollArea;

/// The colour of the detail controls while a row is edited.
inline const QColor KyEditColor(255, 251, 240);

/// The list window with a detail panel beside the list (pnlDetail): the
/// descendant puts its data-aware controls into pnlDtl; they are read-only and
/// neutral while the user browses and editable and tinted while a row is
/// added or edited, and the panel shows at least while editing (a panel the
/// descendant hides in its constructor shows only then). btnPost and btnCancel
/// save or drop the edit. Date fields get date pickers laid over their edits
/// (SetDatePicker); a picked date keeps the field's time of day.
class TfrmDataDtl : public TfrmData
{
    Q_OBJECT
public:
    explicit TfrmDataDtl(QWidget *parent = nullptr, QObject *owner = qApp);

    QFrame *pnlDetail = nullptr;
    QFrame *pnlDtl = nullptr;
    QScrollArea *scrDtl = nullptr; // holds pnlDtl: the fields scroll in a low window
    QFrame *pnlPostCancel = nullptr;
    QToolButton *btnPost = nullptr;
    QToolButton *btnCancel = nullptr;
    /// Ctrl+S: saves the row edited, as btnPost does ("_Post").
    QAction *actPost = nullptr;
    bool FDetailTampil = true;

    /// Switches every data-aware control inside Container (recursively through
    /// panels, group boxes and page controls) between browsing and editing.
    void SetModeEdit(QWidget *Container, bool Editing);
    /// Lays a date picker over each edit (the previous pickers are freed).
    void SetDatePicker(const QList<DBEdit *> &Edits);
    const QList<DatePicker *> &DatePickers() const { return FDatePickers; }

    void actInsertExecute() override;
    void actEditExecute() override;
    void actDeleteExecute() override;
    void FocusFirstEntry() override;

protected:
    void FormCreate() override;
    void FormDestroy() override;
    /// Puts btnPost and btnCancel right after the panel's last field in the
    /// tab order, so that Tab and Enter from that field reach them.
    void FormShow() override;
    void dsDaftarStateChange() override;
    void dsDaftarDataChange(DataField *Field) override;
    virtual void qryDaftarBeforePost();
    virtual void pnlDetailResize();
    virtual void pnlPostCancelResize();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PickerChanged(int Index, const QDate &Date);
    void FreeDatePickers();

    QList<DBEdit *> FDateEdits;
    QList<DatePicker *> FDatePickers;
    QList<bool> FDatePicked;
};
