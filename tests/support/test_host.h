#pragma once

#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QVBoxLayout>

#include <memory>

namespace testsupport {

// A real window with a navigator and a message bar, in which a test shows the screen it builds.
class TestHost
{
public:
    TestHost()
        : window(std::make_unique<QMainWindow>())
    {
        auto *central = new QWidget(window.get());
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(central);
        layout->addWidget(navigator);
        messageBar = new MessageBar(central);
        window->setCentralWidget(central);
        window->resize(900, 700);
        window->show();
        settle();
    }

    // Pushes page onto the stack and returns it.
    template <class T> T *push(T *page)
    {
        navigator->push(page);
        settle();
        return page;
    }

    // Lets pending layout and show events run, so that widgets have their real geometry.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QString message() const { return messageBar->currentText(); }

    std::unique_ptr<QMainWindow> window;
    Navigator *navigator = nullptr;
    MessageBar *messageBar = nullptr;
};

} // namespace testsupport
