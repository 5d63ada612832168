/*
 * Latches before emitting, so a slot that calls fire() again emits nothing.
 */
#include "core/signal_wait.h"

void FireOnce::fire()
{
    if (m_fired)
        return;
    m_fired = true;
    Q_EMIT fired();
}
