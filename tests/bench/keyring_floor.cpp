// Floor for the start-up probe: the minimal window, with only the credential-store reads that the
// console's start-up order requires before its first screen: the session (token and role) before
// the window shows, then the session once more while a blank page shows, and only then the
// label. Nothing else of the console is built; like the console, it readies its first frame while
// the first reads run. It tells how much of the console's start-up the store alone takes.
#include "core/secure_store.h"
#include "ui/first_frame.h"
#include "first_paint.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QCoro::Task<> readSession()
{
    try {
        (void)co_await secureStore().read(QStringLiteral("auth_token"));
        (void)co_await secureStore().read(QStringLiteral("user_role"));
    } catch (...) {
        // A failing store ends the reads early, as the console's restore does.
    }
}

QCoro::Task<> start(QWidget *window, QLabel *label)
{
    QPointer<QWidget> guard(window);
    auto frame = std::make_shared<QFuture<void>>();
    QMetaObject::invokeMethod(window, [window, frame] { *frame = FirstFrame::prepare(window); }, Qt::QueuedConnection);
    co_await readSession();
    co_await *frame;
    if (!guard)
        co_return;
    window->show();
    co_await readSession();
    if (!guard)
        co_return;
    label->show();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintQuit quitter("QLabel");
    app.installEventFilter(&quitter);
    QWidget window;
    window.resize(1040, 760);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Hello"), &window);
    layout->addWidget(label);
    label->hide();
    (void)start(&window, label);
    return QApplication::exec();
}
