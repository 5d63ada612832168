/*
 * Fetches the printing parts from the deferred library and words the message for their absence.
 */
#include "ui/printing.h"

#include "core/deferred_library.h"

namespace Printing {

const Parts *parts()
{
    return DeferredLibrary::part<Parts>(partsEntry);
}

QString unavailableText()
{
    return QStringLiteral("Printing could not be loaded");
}

} // namespace Printing
