/*
 * Keeps process-wide counts of live server objects and server locks, which InUse reads. Each
 * object has its own atomic reference count, and the object is deleted when that count reaches
 * zero.
 */
#include "platform/dshow/graph/ServerObject.h"

namespace graphserver {

namespace {
std::atomic<long> g_objects {0};
std::atomic<long> g_locks {0};
} // namespace

bool ServerObject::InUse()
{
    // true while any object is alive or any lock is held.
    return g_objects.load() > 0 || g_locks.load() > 0;
}

void ServerObject::LockServer(bool lock)
{
    if (lock)
        ++g_locks;
    else
        --g_locks;
}

ServerObject::ServerObject()
{
    ++g_objects;
}

ServerObject::~ServerObject()
{
    --g_objects;
}

ULONG ServerObject::AddReference()
{
    return ++m_references;
}

ULONG ServerObject::ReleaseReference()
{
    const ULONG left = --m_references;
    // delete this runs the virtual destructor, which decrements g_objects.
    if (left == 0)
        delete this;
    return left;
}

} // namespace graphserver
