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
};

/// Installs a service (not owned); nullptr restores the QMessageBox one.
void SetMessageService(IMessageService *service);
IMessageService &MessageService();
