#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class ScriptedMessages;

/// The frame of a window test: the test program's database opened before its
/// first test and closed after its last (by the folder's own Open and Close),
/// a scripted message box for every test, and after every test the window it
/// opened deleted, with whatever waits for a deferred deletion.
class WindowTest : public QObject
{
    Q_OBJECT
public:
    using Step = void (*)(const QString &Database);
    WindowTest(const QString &Database, Step Open, Step Close);

protected:
    /// The rows every test starts from, set before it.
    virtual void Prepare() {}
    /// What goes before the window after every test.
    virtual void Tidy() {}
    /// The window deleted after every test.
    virtual QWidget *Window() const { return nullptr; }

    const QString m_db;
    ScriptedMessages *m_msg = nullptr;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

private:
    Step m_open;
    Step m_close;
};

/// A WindowTest whose tests open one window of type Form into m_form.
template<typename Form>
class WindowTestOf : public WindowTest
{
public:
    using WindowTest::WindowTest;

protected:
    QWidget *Window() const override { return m_form.data(); }

    QPointer<Form> m_form;
};
