#include "KyDBModule.h"
#include "KyGuard.h"

#include <QMainWindow>

int main(int argc, char *argv[])
{
    TKyApplication app(argc, argv);
    QMainWindow w;
    w.resize(1024, 700);
    KyDB = new TKyDB(&app);
    w.show();
    const int rc = app.exec();
    delete KyDB;
    KyDB = nullptr;
    return rc;
}
