// Pull-to-refresh: a pull past the refresh distance runs the action once, the indicator stays
// until it completes, and nested scrolling views do not pull the list.
#include "support/test_host.h"
#include "widgets/refreshable_scroll_view.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include <QCoro/QCoroSignal>

namespace {

// Checks a pull-to-refresh view by wheel, drag and F5 while the test decides how long a refresh
// lasts. Each case gives the view waitAtGate() as its action, which counts the call and then
// suspends until the test emits open(). In between, the test can look at the running state. The
// signal is not remembered, so it has to be emitted after the refresh has started. The gate and
// the counter are declared before the host, so they are destroyed after it.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void open();
};

// A refresh that lasts until the gate opens.
QCoro::Task<> waitAtGate(Gate *gate, int *calls)
{
    // Counted before the coroutine suspends, and a QCoro task starts running at once, so a test
    // can read the count right after the input that triggered it.
    ++*calls;
    co_await qCoro(gate, &Gate::open);
}

// Sends one wheel turn to the middle of the target and returns when it has been handled. A
// positive delta scrolls up, which at the top of the list is a pull.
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
    void indicatorStandsAboveTheContent_data();
    void indicatorStandsAboveTheContent();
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
    // By the same scale this is 60 px more, and the refresh must have started by the time the
    // event returns.
    wheel(view->viewport(), 180);
    QCOMPARE(calls, 1);
    QVERIFY(view->isRefreshing());
    // The pointer is used again after the refresh, so the view must hide the indicator and not
    // delete it.
    auto *indicator = view->findChild<QWidget *>(QStringLiteral("busyIndicator"));
    QVERIFY(indicator && indicator->isVisible());

    wheel(view->viewport(), 600); // a further pull while running starts nothing
    QTest::keyClick(view, Qt::Key_F5);
    QCOMPARE(calls, 1);

    Q_EMIT gate.open();
    QTRY_VERIFY(!view->isRefreshing());
    QVERIFY(!indicator->isVisible());
    // F5 refreshes without any pull distance, but while a refresh is running it was ignored, as
    // the count above shows.
    QTest::keyClick(view, Qt::Key_F5);
    QCOMPARE(calls, 2);
    Q_EMIT gate.open();
    QTRY_VERIFY(!view->isRefreshing());

    // Dragging the list down past the distance pulls too.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(view->viewport(), QPoint(50, 60));
    // The drag starts at y 10, so the pointer has moved 5 px more than the refresh distance here.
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
    // The layout must have run before mapTo() below, or the position might not lie over the
    // editor.
    testsupport::TestHost::settle();
    // A wheel over the nested editor reaches the list only after the editor passed it on.
    const QPoint inViewport = inner->mapTo(view->viewport(), QPoint(inner->width() / 2, inner->height() / 2));
    const QPointF pos(inViewport);
    // A delta of 900 is three times the 300 that starts a refresh in the indicator case, so only
    // the position over the editor can be what prevents the pull.
    QWheelEvent event(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 900), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(calls, 0);
    QVERIFY(!view->isRefreshing());
}

void TestRefreshableScrollView::indicatorStandsAboveTheContent_data()
{
    QTest::addColumn<int>("wheelDelta"); // 0: F5
    QTest::addColumn<bool>("scrolledDown");
    QTest::addColumn<bool>("refreshing");
    // Too short to refresh, yet the indicator must already show and push the content down.
    QTest::newRow("half a pull") << 120 << false << false;
    QTest::newRow("wheel pull refreshing") << 300 << false << true;
    QTest::newRow("F5 refreshing") << 0 << false << true;
    // Starts from the end of the list, so the refresh also has to bring the top back into view.
    QTest::newRow("F5 far down the list") << 0 << true << true;
}

// The indicator takes a band of its own: the figures and rows move down below it, never under it.
void TestRefreshableScrollView::indicatorStandsAboveTheContent()
{
    QFETCH(int, wheelDelta);
    QFETCH(bool, scrolledDown);
    QFETCH(bool, refreshing);
    Gate gate;
    int calls = 0;
    testsupport::TestHost host;
    auto *figures = new QLabel(QStringLiteral("Total Members 120"));
    figures->setMinimumHeight(60);
    auto *view = host.push(new RefreshableScrollView([&gate, &calls] { return waitAtGate(&gate, &calls); }, {figures}));
    view->setRowDelegate(
        40, [](QWidget *parent) { return new QLabel(parent); },
        [](QWidget *row, int index) { static_cast<QLabel *>(row)->setText(QString::number(index)); });
    view->resetRows(200);
    testsupport::TestHost::settle();
    const auto topOf = [view](QWidget *w) { return w->mapTo(view->viewport(), QPoint(0, 0)).y(); };
    // The resting position, taken before any scrolling or pull; the figures must come back to
    // exactly this value at the end.
    const int figuresTop = topOf(figures);
    if (scrolledDown)
        QTest::keyClick(view, Qt::Key_End);

    if (wheelDelta > 0)
        wheel(view->viewport(), wheelDelta);
    else
        QTest::keyClick(view, Qt::Key_F5);
    testsupport::TestHost::settle();
    QCOMPARE(view->isRefreshing(), refreshing);

    auto *indicator = view->findChild<QWidget *>(QStringLiteral("busyIndicator"));
    QVERIFY(indicator && indicator->isVisible());
    // Both positions are mapped to the view and subtracted, which gives the indicator's place in
    // viewport coordinates whether or not it is a child of the viewport.
    const QRect spinner(
        indicator->mapTo(view, QPoint(0, 0)) - view->viewport()->mapTo(view, QPoint(0, 0)), indicator->size());
    QVERIFY2(!(spinner & view->viewport()->rect()).isEmpty(), "the indicator is in view");
    QVERIFY(topOf(figures) > figuresTop);
    // The figures above the rows, and every row in view.
    const QList<QWidget *> content = view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *w : content) {
        if (w == indicator || !w->isVisible())
            continue;
        // QRect::bottom() is the last row inside the rectangle: a spinner at y 10 with height 30
        // ends at 39, so a view at 40 touches it without overlapping.
        QVERIFY2(w->y() > spinner.bottom(), qPrintable(QStringLiteral("indicator over a view at y %1").arg(w->y())));
    }

    // After half a pull nothing waits at the gate and this has no effect, so there the indicator
    // must go away by itself.
    Q_EMIT gate.open();
    QTRY_VERIFY(!view->isRefreshing());
    QTRY_VERIFY(!indicator->isVisible());
    QTRY_COMPARE(topOf(figures), figuresTop);
}

QTEST_MAIN(TestRefreshableScrollView)
#include "tst_refreshable_scroll_view.moc"
