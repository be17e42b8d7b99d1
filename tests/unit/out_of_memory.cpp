/*
 * Replaces the global operator new and delete so that a test can make allocation fail on its own
 * thread. The forms of new defined here go through Allocate, which looks at a thread-local flag.
 * The scopes set that flag and put back the value they found, so they nest when they end in
 * reverse order.
 */
#include "out_of_memory.h"

#include <cstdlib>
#include <new>

namespace qor::testing {
namespace {

thread_local bool failing = false;
thread_local int refusedCount = 0;

void* Allocate(std::size_t size) {
    if (failing) {
        ++refusedCount;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory; asking for one byte keeps
    // a zero-sized new valid.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

OutOfMemory::OutOfMemory() : was_(failing) {
    // The count starts again with each OutOfMemory scope, while an Allowed scope leaves it alone.
    refusedCount = 0;
    failing = true;
}
OutOfMemory::~OutOfMemory() { failing = was_; }
int OutOfMemory::refused() { return refusedCount; }

OutOfMemory::Allowed::Allowed() : was_(failing) { failing = false; }
OutOfMemory::Allowed::~Allowed() { failing = was_; }

}  // namespace qor::testing

void* operator new(std::size_t size) { return qor::testing::Allocate(size); }
void* operator new[](std::size_t size) { return qor::testing::Allocate(size); }
// The nothrow form must report failure as null, so the refusal is caught here after it has been
// counted.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return qor::testing::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return qor::testing::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
// The memory comes from malloc, so each delete form has to hand it to free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
