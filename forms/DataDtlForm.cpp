/*
 * Adds to the list window a fixed-width detail panel where the current row of qryDaftar is edited,
 * with save and cancel buttons below a scrolling field area. Dataset state changes drive the
 * panel: dsDaftarStateChange shows it, switches its controls between read-only and editable
 * through SetModeEdit, and enables the buttons while Editing() is true. SetDatePicker can lay date
 * pickers over date edits. Three parallel lists, FDateEdits, FDatePickers and FDatePicked, share
 * one index; a picker writes into its field as the user picks, and qryDaftarBeforePost fills a
 * still-empty field from a picked date. Event filters on the panels and date edits keep their
 * geometry in step on resize and move.
 */
#include "DataDtlForm.h"

#include "KyFunctions.h"
#include "KyGuard.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDataDtl::TfrmDataDtl(QWidget *parent, QObject *owner) : TfrmData(parent, owner)
{
    setObjectName(QStringLiteral("frmDataDtl"));
    pnlDetail = new QFrame(pnlData);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    pnlDetail->setFixedWidth(344);
    pnlDetail->setFrameShape(QFrame::StyledPanel);
    DataLayout()->addWidget(pnlDetail);
    auto *col = new QVBoxLayout(pnlDetail);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The fields scroll when the window is lower than they are; the save and
    // cancel buttons below them stay in sight.
    scrDtl = new QScrollArea(pnlDetail);
    scrDtl->setObjectName(QStringLiteral("scrDtl"));
    scrDtl->setFrameShape(QFrame::NoFrame);
    scrDtl->setWidgetResizable(true);
    scrDtl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlDtl = new QFrame(scrDtl);
    pnlDtl->setObjectName(QStringLiteral("pnlDtl"));
    // The field panel's height is fixed and the scroll area never grows taller than it;
    // eventFilter keeps the two heights equal when the panel's height changes.
    pnlDtl->setFixedHeight(348);
    scrDtl->setWidget(pnlDtl);
    scrDtl->setMaximumHeight(348);
    // The stretch lets the scroll area shrink first, so the button row keeps its height.
    col->addWidget(scrDtl, 1);
    pnlPostCancel = new QFrame(pnlDetail);
    pnlPostCancel->setObjectName(QStringLiteral("pnlPostCancel"));
    pnlPostCancel->setMinimumHeight(43);
    col->addWidget(pnlPostCancel);
    btnPost = new QToolButton(pnlPostCancel);
    btnPost->setObjectName(QStringLiteral("btnPost"));
    btnPost->setToolTip(QStringLiteral("Simpan"));
    btnCancel = new QToolButton(pnlPostCancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Batal"));
    for (QToolButton *b : {btnPost, btnCancel}) {
        b->setFixedSize(33, 33);
        b->setIconSize(QSize(16, 16));
        // Both buttons stay disabled until a state change turns on editing.
        b->setEnabled(false);
    }
    // Clicks outside editing do nothing.
    GuardedConnect(btnPost, &QToolButton::clicked, this, [this](bool) {
        if (Editing())
            qryDaftar->Post();
    });
    GuardedConnect(btnCancel, &QToolButton::clicked, this, [this](bool) {
        if (Editing())
            qryDaftar->Cancel();
    });
    // Saving by keyboard, as the entry forms do; Esc drops the edit through
    // the close button (TfrmData::btnCloseClick).
    actPost = new QAction(QStringLiteral("Simpan"), this);
    actPost->setObjectName(QStringLiteral("_Post"));
    actPost->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+S fires only while the focus is inside this window.
    actPost->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actPost);
    GuardedConnect(actPost, &QAction::triggered, this, [this](bool) {
        // Going through the button means a disabled or hidden button blocks the save, and the same
        // Post path runs as for a click.
        if (btnPost->isEnabled() && btnPost->isVisibleTo(this))
            btnPost->click();
    });
    // Assigning the hook replaces any BeforePost handler set earlier.
    qryDaftar->BeforePost = [this](DataSet &) { qryDaftarBeforePost(); };
    pnlDetail->installEventFilter(this);
    pnlDtl->installEventFilter(this);
    pnlPostCancel->installEventFilter(this);
}

void TfrmDataDtl::FormCreate()
{
    TfrmData::FormCreate();
    // A panel visible when the window is made stays visible while browsing; one hidden at that
    // point shows only while editing.
    FDetailTampil = !pnlDetail->isHidden();
    SetGlyph(btnPost, 8);
    SetGlyph(btnCancel, 9);
    SetModeEdit(pnlDtl, Editing());
}

void TfrmDataDtl::FormShow()
{
    TfrmData::FormShow();
    QWidget *last = nullptr;
    // Finds the last tab-focusable control inside the field panel so that save and then cancel
    // follow it in the tab order; an empty panel leaves the order untouched.
    for (QWidget *w = pnlDtl->nextInFocusChain(); w != pnlDtl; w = w->nextInFocusChain())
        if (pnlDtl->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (!last)
        return;
    setTabOrder(last, btnPost);
    setTabOrder(btnPost, btnCancel);
}

void TfrmDataDtl::FormDestroy()
{
    TfrmData::FormDestroy();
    FreeDatePickers();
}

// --- actions -------------------------------------------------------------------------------

void TfrmDataDtl::actInsertExecute()
{
    TfrmData::actInsertExecute();
    // The new row is inserted after the inherited step runs.
    qryDaftar->Insert();
    // What the user types next belongs to the new row, not to the list.
    FocusFirstEntry();
}

void TfrmDataDtl::actEditExecute()
{
    TfrmData::actEditExecute();
    // Editing starts only on an open dataset that has rows.
    if (qryDaftar->Active() && !qryDaftar->IsEmpty()) {
        qryDaftar->Edit();
        FocusFirstEntry();
    }
}

void TfrmDataDtl::actDeleteExecute()
{
    TfrmData::actDeleteExecute();
    if (!qryDaftar->Active() || qryDaftar->IsEmpty())
        return;
    // A delete handler, when one is set, replaces the plain Delete.
    if (actOnDelete->HasHandler())
        actOnDelete->Execute();
    else
        qryDaftar->Delete();
}

void TfrmDataDtl::FocusFirstEntry()
{
    // The first control of the panel in tab order that takes typed input.
    for (QWidget *w = pnlDtl->nextInFocusChain(); w != pnlDtl; w = w->nextInFocusChain()) {
        if (!pnlDtl->isAncestorOf(w))
            continue;
        // Visibility is checked relative to the window because the panel may have been shown only
        // just now.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this) && !IsPressButton(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// --- browsing and editing ---------------------------------------------------------------

void TfrmDataDtl::SetModeEdit(QWidget *Container, bool Editing)
{
    // Editing uses the edit colour; browsing goes back to the application's base colour.
    const QColor colour = Editing ? KyEditColor : QApplication::palette().color(QPalette::Base);
    auto tint = [&](QWidget *w) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, colour);
        w->setPalette(pal);
    };
    for (QObject *child : Container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        if (auto *edit = qobject_cast<DBEdit *>(w)) {
            // Only edits enabled relative to the container are tinted, so disabled ones keep their
            // greyed look; read-only is set either way.
            if (edit->isEnabledTo(Container))
                tint(edit);
            edit->setReadOnly(!Editing);
        } else if (auto *memo = qobject_cast<DBMemo *>(w)) {
            if (memo->isEnabledTo(Container))
                tint(memo);
            memo->setReadOnly(!Editing);
        } else if (qobject_cast<DBCheckBox *>(w)) {
            // A check box has no read-only mode, so it is disabled while browsing.
            tint(w);
            w->setEnabled(Editing);
        } else if (qobject_cast<DBLookupComboBox *>(w) || qobject_cast<DBComboBox *>(w)) {
            tint(w);
            static_cast<ReadOnlyCombo *>(w)->SetReadOnly(!Editing);
            w->setEnabled(Editing);
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w)) {
            w->setEnabled(Editing);
        } else if (qobject_cast<QGroupBox *>(w) || qobject_cast<QTabWidget *>(w)
                   || qobject_cast<QStackedWidget *>(w) || w->metaObject() == &QFrame::staticMetaObject
                   || w->metaObject() == &QWidget::staticMetaObject) {
            SetModeEdit(w, Editing);
        }
        // Anything else (date pickers, plain edits, grids) keeps its own state.
    }
}

void TfrmDataDtl::dsDaftarStateChange()
{
    TfrmData::dsDaftarStateChange();
    const bool editing = Editing();
    // The panel shows while editing or when it was visible at creation.
    pnlDetail->setVisible(editing || FDetailTampil);
    SetModeEdit(pnlDtl, editing);
    btnPost->setEnabled(editing);
    btnCancel->setEnabled(editing);
    for (int i = 0; i < FDatePickers.size(); ++i) {
        DBEdit *edit = FDateEdits.at(i);
        DatePicker *picker = FDatePickers.at(i);
        // While editing the picker stands in for the edit; while browsing the edit shows the
        // stored text.
        picker->setVisible(editing);
        edit->setVisible(!editing);
        picker->setEnabled(edit->isEnabled());
        // Enabled state and palette are copied so the picker matches the tint SetModeEdit just
        // gave the edit.
        picker->setPalette(edit->palette());
        DataField *field = edit->Field();
        // An empty field shows an empty picker: what the panel shows is what
        // a post saves.
        if (editing && field && !field->IsNull())
            picker->SetDateSilently(field->AsDateTime().date());
        else
            picker->SetBlankSilently();
        // The picked flags are cleared on every state change, so only picks made during the
        // current edit count at post time.
        FDatePicked[i] = false;
    }
}

void TfrmDataDtl::dsDaftarDataChange(DataField *Field)
{
    TfrmData::dsDaftarDataChange(Field);
    // Printing is enabled only when the open dataset has rows.
    actCetak->setEnabled(qryDaftar->Active() && !qryDaftar->IsEmpty());
    // Only a non-null date field changed while editing updates its picker; this keeps the picker
    // in step when code writes the field.
    if (!Field || !Editing() || Field->Type() != FieldType::Date || Field->IsNull())
        return;
    for (int i = 0; i < FDatePickers.size(); ++i)
        if (FDateEdits.at(i)->Field() == Field)
            FDatePickers.at(i)->SetDateSilently(Field->AsDateTime().date());
}

void TfrmDataDtl::qryDaftarBeforePost()
{
    // An overlaid date the user picked and that is still empty gets the
    // picked date. A date the user never touched stays empty: the picker's
    // own date (today) is no value the user gave.
    for (int i = 0; i < FDatePickers.size(); ++i) {
        DataField *field = FDateEdits.at(i)->Field();
        if (field && field->IsNull() && FDatePicked.at(i))
            field->SetValue(DateWithTimeOf(QVariant(), FDatePickers.at(i)->date(),
                                           field->Type() == FieldType::DateTime));
    }
}

// --- date overlays -----------------------------------------------------------------------

void TfrmDataDtl::FreeDatePickers()
{
    // The filters come off the edits before the pickers are deleted, so eventFilter never looks up
    // a picker that is gone.
    for (DBEdit *edit : FDateEdits)
        if (edit)
            edit->removeEventFilter(this);
    qDeleteAll(FDatePickers);
    // The three lists are cleared together so their indices stay aligned.
    FDatePickers.clear();
    FDateEdits.clear();
    FDatePicked.clear();
}

void TfrmDataDtl::SetDatePicker(const QList<DBEdit *> &Edits)
{
    // Calling this again replaces the whole previous set of overlays.
    FreeDatePickers();
    const QLocale names(QLocale::Indonesian, QLocale::Indonesia);
    for (int i = 0; i < Edits.size(); ++i) {
        DBEdit *edit = Edits.at(i);
        // The picker shares the edit's parent, so the edit's geometry serves as the picker's
        // directly.
        auto *picker = new DatePicker(edit->parentWidget());
        picker->setObjectName(QStringLiteral("dtpOverlay%1").arg(i));
        picker->setProperty("Tag", i);
        picker->SetLongDateFormat(QStringLiteral("dd MMMM yyyy"), names);
        picker->AllowBlank();
        picker->setGeometry(edit->geometry());
        picker->hide();
        // The picker follows its edit in the tab order.
        QWidget::setTabOrder(edit, picker);
        // The edit keeps its place in a layout while the picker stands in for it.
        QSizePolicy policy = edit->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        edit->setSizePolicy(policy);
        edit->installEventFilter(this);
        // The index is captured by value; it stays valid because the lists are only ever cleared
        // together with deleting the pickers.
        GuardedConnect(picker, &DatePicker::UserChanged, this, [this, i](const QDate &d) { PickerChanged(i, d); });
        FDateEdits << edit;
        FDatePickers << picker;
        FDatePicked << false;
    }
}

void TfrmDataDtl::PickerChanged(int Index, const QDate &Date)
{
    DataField *field = FDateEdits.at(Index)->Field();
    if (!field || !Editing())
        return;
    // Blanking the picker empties the field.
    if (FDatePickers.at(Index)->IsBlank())
        field->SetValue(QVariant());
    else
        field->SetValue(DateWithTimeOf(field->AsVariant(), Date, field->Type() == FieldType::DateTime));
    // Set after either branch, so a blanking also counts as a pick.
    FDatePicked[Index] = true;
}

// --- layout --------------------------------------------------------------------------------

void TfrmDataDtl::pnlDetailResize()
{
    // The button panel is at least 330 pixels wide and otherwise matches the detail panel.
    pnlButton->setFixedWidth(qMax(330, pnlDetail->width()));
}

void TfrmDataDtl::pnlPostCancelResize()
{
    const int w = pnlPostCancel->width();
    // Both 33-pixel buttons are pinned to the right edge; for w = 344, save sits at x 262 and
    // cancel at x 302, leaving 9 pixels at the edge.
    btnPost->move(w - 82, 5);
    btnCancel->move(w - 42, 5);
}

bool TfrmDataDtl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        if (watched == pnlDtl)
            scrDtl->setMaximumHeight(pnlDtl->height());
        if (watched == pnlDetail || watched == pnlDtl)
            Guarded(this, [this] { pnlDetailResize(); });
        else if (watched == pnlPostCancel)
            Guarded(this, [this] { pnlPostCancelResize(); });
        else if (auto *edit = qobject_cast<DBEdit *>(watched); edit && FDateEdits.contains(edit))
            FDatePickers.at(FDateEdits.indexOf(edit))->setGeometry(edit->geometry());
    }
    // Every event is passed on, so the inherited filters, including the key handling of the base
    // window, still run.
    return TfrmData::eventFilter(watched, event);
}
