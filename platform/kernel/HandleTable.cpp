/*
 * Holds the handle table as one map from handle numbers to shared references, guarded by a single
 * mutex. Insert hands out the next multiple of 4, Lookup copies the reference out under the lock
 * so the caller keeps the object alive afterwards, and Remove takes the entry's reference out
 * before erasing it.
 */
#include "platform/kernel/HandleTable.h"

#include "platform/kernel/KernelEvent.h"

#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Multiples of 4, as handles usually are; 0 is never a handle.
    uintptr_t next = 4;
};

Table& TheTable()
{
    static Table* table = new Table; // outlives threads still running at exit
    return *table;
}

uintptr_t Key(HANDLE handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

HANDLE HandleTable::Insert(std::shared_ptr<KernelObject> object)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const uintptr_t key = table.next;
    // The counter only ever grows, so a closed handle's number is not handed out again.
    table.next += 4;
    table.objects.emplace(key, std::move(object));
    return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<KernelObject> HandleTable::Lookup(HANDLE handle)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(Key(handle));
    return found == table.objects.end() ? nullptr : found->second;
}

bool HandleTable::Remove(HANDLE handle)
{
    std::shared_ptr<KernelObject> removed;
    Table& table = TheTable();
    {
        std::lock_guard lock(table.mutex);
        const auto found = table.objects.find(Key(handle));
        if (found == table.objects.end())
            return false;
        // Moving the reference into removed lets its release wait until the lock is dropped, so an
        // object's destructor never runs with the table locked.
        removed = std::move(found->second);
        table.objects.erase(found);
    }
    return true; // the object goes, if this was its last reference, outside the lock
}

std::shared_ptr<KernelEvent> ReferenceEvent(HANDLE handle)
{
    return std::dynamic_pointer_cast<KernelEvent>(HandleTable::Lookup(handle));
}

} // namespace platform
