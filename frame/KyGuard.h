#pragma once

#include <QApplication>
#include <QObject>
#include <exception>
#include <functional>
#include <utility>

/// Hands an exception that reached the event loop to the data module's
/// handler (a silent abort shows nothing; a database error is translated;
/// anything else shows its message).
void HandleAppException(QObject *Sender, const std::exception &E);
void HandleUnknownException(QObject *Sender);

/// Runs one entry from the event loop (a slot, a timer, an action) so that no
/// exception leaves it: whatever it throws goes to HandleAppException.
template<typename F>
void Guarded(QObject *Sender, F &&f)
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception &e) {
        HandleAppException(Sender, e);
    } catch (...) {
        HandleUnknownException(Sender);
    }
}

/// connect() whose slot runs guarded, with the sender as the handler's Sender.
template<typename Sender, typename Signal, typename F>
QMetaObject::Connection GuardedConnect(Sender *sender, Signal signal, QObject *context, F &&f)
{
    return QObject::connect(sender, signal, context,
                            [sender, fn = std::forward<F>(f)](auto &&...args) {
                                Guarded(sender, [&] { fn(std::forward<decltype(args)>(args)...); });
                            });
}

/// The program's application object: the last net for an exception that a
/// handler let through.
class TKyApplication : public QApplication
{
    Q_OBJECT
public:
    TKyApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
