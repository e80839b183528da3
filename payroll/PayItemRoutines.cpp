#include "PayItemRoutines.h"

#include "ItemGajiUnit.h"
#include "PotonganUnit.h"
#include "ShowRoutines.h"
#include "TunjanganUnit.h"

void RegisterPayItemRoutines()
{
    ShowRoutines::Set(QStringLiteral("_ItemGaji"), TampilItemGaji);
    ShowRoutines::Set(QStringLiteral("_Tunjangan"), TampilTunjangan);
    ShowRoutines::Set(QStringLiteral("_Potongan"), TampilPotongan);
}
