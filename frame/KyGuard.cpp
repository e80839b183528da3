/*
 * Routes exceptions from work the event loop runs to the user. Guarded, and notify through it,
 * pass any std::exception to HandleAppException, which drops EAbort, lets KyDB handle the rest, or
 * falls back to a plain warning. Anything else shows a fixed text.
 */
#include "KyGuard.h"
#include "KyDBModule.h"
#include "KyFunctions.h"

void HandleAppException(QObject *Sender, const std::exception &E)
{
    if (dynamic_cast<const EAbort *>(&E))
        return;
    try {
        if (KyDB)
            KyDB->HandleException(Sender, E);
        else
            WarningMsg(QString::fromUtf8(E.what()));
    } catch (const std::exception &inner) {
        // The handler itself failed (e.g. a reconnect raised): show that.
        if (!dynamic_cast<const EAbort *>(&inner))
            WarningMsg(QString::fromUtf8(inner.what()));
    }
}

void HandleUnknownException(QObject *)
{
    WarningMsg(QStringLiteral("Unknown error"));
}

TKyApplication::TKyApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool TKyApplication::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    // When the delivery throws, result keeps its false.
    Guarded(receiver, [&] { result = QApplication::notify(receiver, event); });
    return result;
}
