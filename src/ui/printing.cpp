#include "ui/printing.h"

#include "core/deferred_library.h"

namespace Printing {

const Parts *parts()
{
    const auto entry = reinterpret_cast<PartsEntry>(DeferredLibrary::entry(partsEntry));
    return entry ? entry() : nullptr;
}

QString unavailableText()
{
    return QStringLiteral("Printing could not be loaded");
}

} // namespace Printing
