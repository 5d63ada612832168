// Pull-to-refresh: a pull past the refresh distance runs the action once, the indicator stays
// until it completes, and nested scrolling views do not pull the list.
#include "support/test_host.h"
#include "widgets/refreshable_scroll_view.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include <QCoro/QCoroSignal>

namespace {

class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void open();
};

// A refresh that lasts until the gate opens.
QCoro::Task<> waitAtGate(Gate *gate, int *calls)
{
    ++*calls;
    co_await qCoro(gate, &Gate::open);
}

void wheel(QWidget *target, int angleDeltaY)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestRefreshableScrollView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pullRefreshesOnceUntilDone();
    void nestedScrollingDoesNotPull();
};

void TestRefreshableScrollView::pullRefreshesOnceUntilDone()
{
    Gate gate;
    int calls = 0;
    testsupport::TestHost host;
    // Short content: the list can still be pulled.
    auto *view = host.push(new RefreshableScrollView(
        [&gate, &calls] { return waitAtGate(&gate, &calls); }, {new QLabel(QStringLiteral("Only row"))}));
    wheel(view->viewport(), 120); // 40 px: not far enough
    QCOMPARE(calls, 0);
    wheel(view->viewport(), 180);
    QCOMPARE(calls, 1);
    QVERIFY(view->isRefreshing());
    auto *indicator = view->findChild<QWidget *>(QStringLiteral("busyIndicator"));
    QVERIFY(indicator && indicator->isVisible());

    wheel(view->viewport(), 600); // a further pull while running starts nothing
    QTest::keyClick(view, Qt::Key_F5);
    QCOMPARE(calls, 1);

    Q_EMIT gate.open();
    QTRY_VERIFY(!view->isRefreshing());
    QVERIFY(!indicator->isVisible());
    QTest::keyClick(view, Qt::Key_F5);
    QCOMPARE(calls, 2);
    Q_EMIT gate.open();
    QTRY_VERIFY(!view->isRefreshing());

    // Dragging the list down past the distance pulls too.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(view->viewport(), QPoint(50, 60));
    QTest::mouseMove(view->viewport(), QPoint(50, 10 + RefreshableScrollView::refreshDistance + 5));
    QTest::mouseRelease(
        view->viewport(), Qt::LeftButton, {}, QPoint(50, 10 + RefreshableScrollView::refreshDistance + 5));
    QCOMPARE(calls, 3);
    Q_EMIT gate.open();
}

void TestRefreshableScrollView::nestedScrollingDoesNotPull()
{
    Gate gate;
    int calls = 0;
    testsupport::TestHost host;
    auto *inner = new QPlainTextEdit(QStringLiteral("a\nb\nc"));
    inner->setFixedHeight(120);
    auto *view = host.push(new RefreshableScrollView([&gate, &calls] { return waitAtGate(&gate, &calls); }, {inner}));
    testsupport::TestHost::settle();
    // A wheel over the nested editor reaches the list only after the editor passed it on.
    const QPoint inViewport = inner->mapTo(view->viewport(), QPoint(inner->width() / 2, inner->height() / 2));
    const QPointF pos(inViewport);
    QWheelEvent event(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 900), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(calls, 0);
    QVERIFY(!view->isRefreshing());
}

QTEST_MAIN(TestRefreshableScrollView)
#include "tst_refreshable_scroll_view.moc"
