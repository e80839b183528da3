#include "DialogUnit.h"

#include "KyGuard.h"
#include "WindowRegistry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDialog::TfrmDialog(QWidget *parent, QObject *owner)
    : TfrmBase(parent ? parent : TWindowRegistry::MainForm(), owner)
{
    setObjectName(QStringLiteral("frmDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(411, 250);

    pnlData = new QFrame(this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    pnlData->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    FormLayout()->addWidget(pnlData, 1);

    pnlButton = new QWidget(this);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    pnlButton->setFixedHeight(41);
    pnlButton->setAutoFillBackground(true);
    FormLayout()->addWidget(pnlButton);
    auto *row = new QHBoxLayout(pnlButton);
    row->setContentsMargins(8, 6, 8, 6);
    row->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButton);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnBatal = new QPushButton(QStringLiteral("Cancel"), pnlButton);
    btnBatal->setObjectName(QStringLiteral("btnBatal"));
    btnBatal->setAutoDefault(false);
    for (QPushButton *b : {btnOK, btnBatal}) {
        b->setMinimumWidth(80);
        row->addWidget(b);
    }
    GuardedConnect(btnBatal, &QPushButton::clicked, this, [this](bool) {
        setResult(QDialog::Rejected);
        CloseForm();
    });
}

void TfrmDialog::FormCreate()
{
    TfrmBase::FormCreate();
    pnlTitle->hide();
    QPalette pal = pnlButton->palette();
    pal.setColor(QPalette::Window, KyTitleColor);
    pnlButton->setPalette(pal);
    // The focused button shows a bright frame that reads on the dark bar.
    pnlButton->setStyleSheet(QStringLiteral(
        "QPushButton:focus { border: 2px solid #ffc233; border-radius: 3px; background: #fdf3d8; padding: 3px 8px; }"));
    SetGlyph(btnOK, 8);
    SetGlyph(btnBatal, 9);
}

bool TfrmDialog::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    // Esc presses the cancel button of a dialog.
    if (Key->key() == Qt::Key_Escape && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        btnBatal->click();
        return true;
    }
    // Enter on the last field (no other field follows it before OK) confirms
    // the dialog, as OK does.
    const bool enter = (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter)
        && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && IsLastField(Target) && btnOK->isEnabled() && btnOK->isVisible()) {
        btnOK->click();
        return true;
    }
    return TfrmBase::FormKeyPress(Target, Key);
}

bool TfrmDialog::IsLastField(QWidget *Target) const
{
    if (!Target || Target == this || !isAncestorOf(Target) || IsPressButton(Target) || ListGridOf(Target)
        || CellEditorView(Target))
        return false;
    // The last control in Tab order that takes input; buttons (a "Hapus
    // logo", OK and Cancel) are not fields.
    QWidget *last = nullptr;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
            || !w->isVisibleTo(this) || IsPressButton(w) || (last && last->isAncestorOf(w)))
            continue;
        last = w;
    }
    return last && (last == Target || last->isAncestorOf(Target));
}

QList<QWidget *> TfrmDialog::TrailingButtons() const
{
    return QList<QWidget *>{btnOK, btnBatal};
}
