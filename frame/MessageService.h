#pragma once

#include <QString>

/// Where the program's message boxes go. The program shows them with
/// QMessageBox; tests install a scripted service that records every text and
/// answers from a list, so that no test blocks on a modal box.
class IMessageService
{
public:
    enum Kind { Confirm, Info, Warning, Error };
    virtual ~IMessageService() = default;
    /// Shows one box; returns true for Yes (confirmation) or OK (others).
    virtual bool Show(Kind kind, const QString &text) = 0;
    /// A confirmation whose default answer (the one Enter gives) is Yes, for
    /// questions where No is the step that loses something (ending the
    /// program). A service without defaults answers it as Show(Confirm).
    virtual bool ConfirmYesDefault(const QString &text) { return Show(Confirm, text); }
};

/// Installs a service (not owned); nullptr restores the QMessageBox one.
void SetMessageService(IMessageService *service);
IMessageService &MessageService();

/// The message box the program shows for one kind of message: "Ya" and
/// "Tidak" on confirmations (Enter gives the default answer, Esc "Tidak"),
/// "OK" on the others. Not shown; the caller runs exec().
class QMessageBox;
class QWidget;
QMessageBox *NewMessageBox(QWidget *parent, IMessageService::Kind kind, const QString &text, bool yesDefault);

/// Makes the program speak Indonesian wherever Qt chooses the words or the
/// number forms: the default locale becomes Indonesian (numbers "4.500.000",
/// decimal comma, month names in dates and calendars), the date formatter
/// takes the Indonesian day and month names, and the standard buttons and
/// the dialogs Qt draws itself (file dialog, message boxes) get Indonesian
/// texts: Qt's own translation when the system has one, the program's where
/// it has not. Call once the application object exists.
void UseIndonesian();
