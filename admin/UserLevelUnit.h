#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"

#include <array>

class DBEdit;
class ListGrid;
class QGroupBox;
class QLabel;

/// The statement of the rights grid: the menu name of each menu id 1..27 (as
/// a CASE over idmenu with quoted names), the five rights columns, idlevel and
/// idmenu of the rights rows of the level bound to the parameter :idlevel.
QString UserLevelRightsSQL();

/// The user levels (user_level) and, for the level selected in the list, the
/// grid of its access rights (user_hakakses): one row per menu id, one check
/// box per right. The rights are changed only in the setting mode, which
/// _SettingHak switches on and off: there a click on a rights cell flips it,
/// a double click flips the row, and a click on a rights column's title sets
/// or clears that right for every menu of the level. Every change is written
/// at once. Levels 1 (Administrator) and 2 are built in and cannot be renamed
/// or deleted; nobody changes the rights of their own level, and level 1
/// always keeps every right. Changing rights needs the edit right on the
/// window's menu, as renaming a level does.
class TfrmDataUserLevel : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmDataUserLevel(QWidget *parent = nullptr, QObject *owner = qApp);

    static constexpr int IdMenu = 2;
    /// The rights columns of the grid, in the order of NHakAction.
    static const std::array<QString, 5> RightFields;

    QLabel *lblNama = nullptr;
    DBEdit *edtNama = nullptr;
    TKyAction *actSettingHak = nullptr; // "_SettingHak"; its "Tag" property holds the setting mode
    QToolButton *btnSetting = nullptr;
    QGroupBox *grpHakAkses = nullptr;
    DataSet *qryDtl = nullptr;
    DataSetModel *dsDtl = nullptr;
    ListGrid *dbgDtl = nullptr;
    /// What the next click on a rights column's title writes, per right.
    std::array<bool, 5> FToggle{};

    bool SettingMode() const;
    void FocusFirstEntry() override;

    void actSettingHakExecute();
    /// The grid's events, by model column.
    void dbgDtlCellClick(int Column);
    void dbgDtlDblClick();
    void dbgDtlTitleClick(int Column);

protected:
    void FormCreate() override;
    void FormShow() override;
    void qryDaftarAfterOpen() override;
    void dsDaftarStateChange() override;
    void dsDaftarDataChange(DataField *Field) override;
    void qryDaftarBeforePost() override;
    void qryDaftarAfterPost() override;
    void qryDaftarBeforeEdit();
    void qryDaftarBeforeDelete();
    void qryDtlBeforeInsert();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetSettingMode(bool On);
    void UpdateNamePanel();
    /// The rights field a grid column shows, or -1 for another column.
    int RightIndexOfColumn(int Column) const;
    /// Flips the listed rights of the current grid row and posts the row.
    void FlipRights(const QList<int> &Rights);
    QVariant CurrentLevel() const;
    void ReloadRights();
};

bool TampilDataUserLevel();
/// Picks a level: the key is idlevel, the name namalevel. With "NewData" the
/// list starts with a new level.
TPilihan PilihDataUserLevel(const QString &Cari);
