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
    return TfrmBase::FormKeyPress(Target, Key);
}

QList<QWidget *> TfrmDialog::TrailingButtons() const
{
    return QList<QWidget *>{btnOK, btnBatal};
}
