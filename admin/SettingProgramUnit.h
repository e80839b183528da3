#pragma once

#include "DialogUnit.h"

#include <QByteArray>

class DataSet;
class DataSetModel;
class ListGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

/// The filter of the logo's picture dialog.
inline const QString LogoFilter = QStringLiteral("JPEG Image File Only (*.jpg,*.jpeg) (*.jpg *.jpeg)");

/// The program settings: on page "Perusahaan" the company's name, address,
/// telephone, fax and logo and the switch of the automatic attendance cycle,
/// kept in CompanyInfo and LogoStream and written to the setting table by
/// "Simpan"; on page "Nota" the numbering rows of tempnomor, whose prefixes
/// are edited in the grid and written when the edited row is left (or when
/// the dialog is saved). Every showing reads the settings from the database
/// again, so Cancel leaves memory and database as they were.
class TfrmSettingProgram : public TfrmDialog
{
    Q_OBJECT
public:
    explicit TfrmSettingProgram(QWidget *parent = nullptr);

    static constexpr int IdMenu = 3;

    QTabWidget *pgcSetting = nullptr;
    QWidget *tsPerusahaan = nullptr;
    QWidget *tsNota = nullptr;
    QLineEdit *edtNama = nullptr;
    QPlainTextEdit *mmoAlamat = nullptr;
    QLineEdit *edtTelp = nullptr;
    QLineEdit *edtFax = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblLogo = nullptr;
    QPushButton *btnHapusLogo = nullptr;
    QCheckBox *chkHitungOtomatis = nullptr;
    DataSet *qryNota = nullptr;
    DataSetModel *dsNota = nullptr;
    ListGrid *dbgNota = nullptr;

    /// The bytes of the logo shown; empty when none is.
    QByteArray LogoBytes() const { return FLogo; }

    void imgLogoClick();
    void btnHapusLogoClick();
    void btnOKClick();

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Esc on typed changes asks before they are thrown away; "Tidak" keeps
    /// the dialog open with what was typed.
    bool FormKeyPress(QWidget *Target, QKeyEvent *Key) override;

private:
    void FormShow();
    /// The values as the dialog shows them, to tell typed changes.
    QStringList ShownValues() const;
    bool Changed() const;
    /// Shows a picture's bytes (or none for empty bytes).
    void ShowLogo(const QByteArray &Bytes);

    QByteArray FLogo;
    QStringList FLoaded; // ShownValues() as the settings were read
};

/// Opens the settings dialog modally for a user with the open right on menu
/// 3; true when it was closed with "Simpan".
bool TampilSettingProgram();
