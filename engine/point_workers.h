// Worker threads, created once, that share out the points of a ring.
#pragma once

#include <cstdint>

/// Splits a range of point numbers over the calling thread and the workers. A call allocates
/// nothing and returns when every part is done.
class PointWorkers {
public:
    /// threadCount 0: one thread per processor.
    explicit PointWorkers(int threadCount = 0);
    ~PointWorkers();
    PointWorkers(const PointWorkers&) = delete;
    PointWorkers& operator=(const PointWorkers&) = delete;

    using Body = void (*)(void* context, int32_t begin, int32_t end);

    /// Calls body(context, begin, end) on disjoint ranges that together cover [0, count).
    void Run(int32_t count, Body body, void* context);

    /// The same with a callable f(begin, end).
    template <class F>
    void ForEach(int32_t count, F& f) {
        Run(count, [](void* c, int32_t b, int32_t e) { (*static_cast<F*>(c))(b, e); }, &f);
    }

    /// False: every range runs on the calling thread, in order.
    bool Parallel = true;
};
