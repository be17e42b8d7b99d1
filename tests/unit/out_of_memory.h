// Out of memory on demand: while an OutOfMemory scope lives, every operator
// new of this thread throws std::bad_alloc, except inside an Allowed scope
// (the host's and the user's side of a call, which must behave as usual).
#pragma once

namespace qor::testing {

class OutOfMemory {
public:
    OutOfMemory();
    OutOfMemory(const OutOfMemory&) = delete;
    OutOfMemory& operator=(const OutOfMemory&) = delete;
    ~OutOfMemory();

    // How many allocations were refused since the scope began.
    static int refused();

    class Allowed {
    public:
        Allowed();
        Allowed(const Allowed&) = delete;
        Allowed& operator=(const Allowed&) = delete;
        ~Allowed();

    private:
        bool was_;
    };

private:
    bool was_;
};

}  // namespace qor::testing
