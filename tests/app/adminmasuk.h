#pragma once

#include "MenuUtama.h"
#include "TypeUnit.h"

/// The user of the main-window tests, as a login leaves him: the
/// administrator with every right on every menu, the company named, and the
/// main window's menus opened to him.
inline void MasukSebagaiAdmin(TfrmMenuUtama *Main)
{
    UserLogin = TUser();
    UserLogin.IdUser = 1;
    UserLogin.Nama = QStringLiteral("admin");
    for (int id = 1; id <= MaxMenuId; ++id)
        UserLogin.Hak[id] = haStatus | haTambah | haUbah | haHapus | haCetak;
    CompanyInfo[cpNama] = QStringLiteral("Klinik Sehat Sentosa");
    Main->UpdateMenuAccess(true);
}
