/*
 * Runs the test's database Open and Close steps once around all tests. Each test gets a fresh
 * ScriptedMessages; afterwards Tidy runs and the window is deleted.
 */
#include "windowtest.h"
#include "scriptedmessages.h"

#include <QCoreApplication>
#include <QEvent>

WindowTest::WindowTest(const QString &Database, Step Open, Step Close)
    : m_db(Database), m_open(Open), m_close(Close)
{
}

void WindowTest::initTestCase()
{
    m_open(m_db);
}

void WindowTest::cleanupTestCase()
{
    m_close(m_db);
}

void WindowTest::init()
{
    m_msg = new ScriptedMessages;
    Prepare();
}

void WindowTest::cleanup()
{
    Tidy();
    delete Window();
    delete m_msg;
    m_msg = nullptr;
    // Carries out the deleteLater calls left behind by the deleted window before the next test
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
