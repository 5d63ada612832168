#include "core/deferred_library.h"

#include "core/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

namespace DeferredLibrary {

namespace {

struct State
{
    QMutex mutex;
    QString folder;
    // Never unloaded: objects it made may live until the process ends.
    QLibrary *library = nullptr;
    QFuture<void> loading;
    QString error;
};

State &state()
{
    static State s;
    return s;
}

// The load itself, on whichever thread started it; the error text, empty when it worked.
QString load(QLibrary *library)
{
    return library->load() ? QString() : library->errorString();
}

// Starts the load unless it started; with the mutex held. Off the pool it runs at once, with the
// mutex held: a preload asked for meanwhile finds it done.
QFuture<void> startLocked(State &s, bool onPool)
{
    if (s.library)
        return s.loading;
    const QString folder = s.folder.isEmpty() ? QCoreApplication::applicationDirPath() : s.folder;
    s.library = new QLibrary(QDir(folder).filePath(fileName()));
    if (onPool) {
        s.loading = QtConcurrent::run([library = s.library] {
            const QString error = load(library);
            State &st = state();
            const QMutexLocker lock(&st.mutex);
            st.error = error;
        });
    } else {
        s.error = load(s.library);
        s.loading = QtFuture::makeReadyFuture();
    }
    return s.loading;
}

} // namespace

QString fileName()
{
    return Platform::runtimeLibraryFileName(QStringLiteral("vornex_deferred"));
}

QFuture<void> preload()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    return startLocked(s, true);
}

QFunctionPointer entry(const char *name)
{
    State &s = state();
    QFuture<void> loading;
    QLibrary *library = nullptr;
    {
        const QMutexLocker lock(&s.mutex);
        loading = startLocked(s, false);
        library = s.library;
    }
    loading.waitForFinished();
    return library->isLoaded() ? library->resolve(name) : nullptr;
}

QString loadError()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    return s.error;
}

void setFolder(const QString &folder)
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    s.folder = folder;
}

} // namespace DeferredLibrary
