#pragma once

#include <QFuture>
#include <QString>

// The parts of the console that its first screen does not need (the network stack, charts and
// printing) are built into a library of their own, loaded once the first screen is up: their Qt
// libraries would otherwise all be loaded and relocated before the first frame.
namespace DeferredLibrary {

// The library's file name beside the executable.
QString fileName();

// Starts loading the library on a pool thread, unless a load already started; the future ends
// when the load is over, whether it worked or not. The first call must come from the
// application's thread.
QFuture<void> preload();

// An entry point of the library, null when the library or the entry is missing. Loads the library
// on the calling thread when no load started yet, and waits for one that is running (a load takes
// a few milliseconds).
QFunctionPointer entry(const char *name);

// The part an entry point of the library gives (the entry is a function returning const T *),
// loaded as entry() loads; null when the library or the entry is missing.
template <class T> const T *part(const char *entryName)
{
    const auto give = reinterpret_cast<const T *(*)()>(entry(entryName));
    return give ? give() : nullptr;
}

// Why the library could not be loaded; empty when it was, or when no load ended yet.
QString loadError();

// The folder the library is loaded from, instead of the executable's: for tests, before any load.
void setFolder(const QString &folder);

} // namespace DeferredLibrary
