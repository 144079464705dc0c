// Tests of the handler guard: one run per signal, one message per failure, and the connection
// ending with its window.

#include "shared/messages.h"
#include "shared/platform_error.h"
#include "shared/ui/handler_guard.h"
#include "shared/ui/message_box.h"
#include "shared/ui/testing_hooks.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace vornel;

namespace {

// What a window's handler does when its signal comes.
enum class Outcome
{
    Returns,
    ThrowsPlatformError,
    ThrowsOther
};

// A signal carrying what a list passes on: a number and a name.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void picked(int number, const QString &name);
};

class Window : public QWidget
{
public:
    Outcome outcome = Outcome::Returns;
    int calls = 0;
    QList<std::pair<int, QString>> picks;

    void Command_Click()
    {
        // Counted before the switch, so a call that ends in a throw counts too;
        // failureShowsOneMessage relies on this.
        ++calls;
        switch (outcome) {
        case Outcome::Returns:
            return;
        case Outcome::ThrowsPlatformError:
            throw PlatformError(ErrorNumber::PathNotFound, u"「/tmp/ない」が見つかりません。"_s);
        case Outcome::ThrowsOther:
            throw std::runtime_error("not a platform error");
        }
    }

    void List_Pick(int number, const QString &name) { picks.append({number, name}); }
};

struct Shown
{
    // Compared by address only. The record stays in m_shown after a test's window is gone, until
    // the next init clears it, so it must not be dereferenced later.
    QWidget *owner;
    QString text;
    MessageStyle style;
};

} // namespace

// Qt Test runs init and cleanup around each test function, and around each data row, so every row
// starts with an empty m_shown and a hook of its own.
class TestHandlerGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void handlerRunsOnceEachSignal();
    void failureShowsOneMessage_data();
    void failureShowsOneMessage();
    void signalArgumentsReachTheHandler();
    void connectionEndsWithTheWindow();

private:
    QList<Shown> m_shown;
};

void TestHandlerGuard::init()
{
    m_shown.clear();
    SetMessageHook([this](QWidget *owner, const QString &text, MessageStyle style) {
        m_shown.append({owner, text, style});
    });
}

void TestHandlerGuard::cleanup()
{
    // The hook captures this, so it is taken out after each test, failed ones included, and cannot
    // outlast the test object.
    SetMessageHook({});
}

void TestHandlerGuard::handlerRunsOnceEachSignal()
{
    Window window;
    // The window owns the button as its child and deletes it.
    auto *button = new QPushButton(&window);
    // clicked carries the checked state, which a handler without arguments does not take.
    ConnectHandler(button, &QPushButton::clicked, &window, &Window::Command_Click);
    button->click();
    QCOMPARE(window.calls, 1);
    button->click();
    QCOMPARE(window.calls, 2);
    QVERIFY(m_shown.isEmpty());
}

void TestHandlerGuard::failureShowsOneMessage_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("platform error shows its reason")
        << Outcome::ThrowsPlatformError << u"「/tmp/ない」が見つかりません。"_s;
    // The exception's own text, "not a platform error", is not what the user is shown; the general
    // message stands in for it.
    QTest::newRow("anything else is an application error")
        << Outcome::ThrowsOther << Messages::Program::ApplicationError();
}

void TestHandlerGuard::failureShowsOneMessage()
{
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    Window window;
    window.outcome = outcome;
    auto *button = new QPushButton(&window);
    ConnectHandler(button, &QPushButton::clicked, &window, &Window::Command_Click);
    // An exception through the event loop would end the test program here.
    button->click();
    QCOMPARE(window.calls, 1);
    // QCOMPARE returns from the test on a mismatch, so first() below is never reached with an
    // empty list.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().owner, &window);
    QCOMPARE(m_shown.first().text, message);
    QCOMPARE(m_shown.first().style, MessageStyle::Exclamation);
}

void TestHandlerGuard::signalArgumentsReachTheHandler()
{
    Window window;
    Sender sender;
    ConnectHandler(&sender, &Sender::picked, &window, &Window::List_Pick);
    emit sender.picked(3, u"写真.jpg"_s);
    // A negative number and a null string must pass through as well. QString equality treats null
    // and empty alike, so the comparison below does not tell them apart.
    emit sender.picked(-1, QString());
    const QList<std::pair<int, QString>> expected{{3, u"写真.jpg"_s}, {-1, QString()}};
    QCOMPARE(window.picks, expected);
}

void TestHandlerGuard::connectionEndsWithTheWindow()
{
    // On the stack and without a parent, since here the button has to outlive the window.
    QPushButton button;
    auto window = std::make_unique<Window>();
    const QMetaObject::Connection connection =
        ConnectHandler(&button, &QPushButton::clicked, window.get(), &Window::Command_Click);
    QVERIFY(connection);
    window.reset();
    // The handler would run on a destroyed window.
    button.click();
    // disconnect returns false for a connection that is already gone. The handle was valid before
    // the reset, so it was the window's destruction that ended it.
    QVERIFY(!QObject::disconnect(connection));
    QVERIFY(m_shown.isEmpty());
}

QTEST_MAIN(TestHandlerGuard)

#include "tst_handler_guard.moc"
