#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

/// The program's open windows, in the order they were created: what the screen's
/// form list is to the shared window routines. A window registers itself once
/// it is built, together with its owner (the application object for windows of
/// show routines, none for the separate instances of pick routines), and leaves
/// the list by itself when it is destroyed. The main window is registered as
/// the MDI parent so that closing "every other window" can pass it by.
class TWindowRegistry
{
public:
    struct Entry
    {
        QPointer<QWidget> Form;
        QObject *Owner = nullptr;
    };

    /// Adds a window; a window already listed only gets the new owner.
    static void Register(QWidget *form, QObject *owner);
    static void Unregister(QWidget *form);
    /// Open windows, oldest first; destroyed ones are never returned.
    static QList<Entry> Forms();
    static QObject *OwnerOf(const QWidget *form);

    static void SetMainForm(QWidget *mainForm);
    static QWidget *MainForm();
};
