#include "common/core/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "common/core/VectorState.h"

namespace velmora {

int availableCpus() {
    int count = 0;
    // The mask may be larger than the default set on machines with many CPUs.
    for (int size = CPU_SETSIZE; size <= (1 << 16) && count == 0; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int error = errno;
        if (read) count = CPU_COUNT_S(bytes, set);
        CPU_FREE(set);
        if (!read && error != EINVAL) break;
    }
    if (count < 1) count = int(std::max(1u, std::thread::hardware_concurrency()));
    // Slurm without task binding leaves the mask whole: the allocation is this.
    if (const char* given = std::getenv("SLURM_CPUS_PER_TASK")) {
        int cpus = 0;
        const char* end = given + std::strlen(given);
        const auto [stop, error] = std::from_chars(given, end, cpus);
        if (error == std::errc() && stop == end && cpus > 0) count = std::min(count, cpus);
    }
    return count;
}

int workersFor(int requested) { return requested > 0 ? requested : availableCpus(); }

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool;
    return pool;
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void WorkerPool::reserve(int count) {
    std::lock_guard lock(m_mutex);
    while (int(m_threads.size()) < count) m_threads.emplace_back([this] { work(); });
}

int WorkerPool::threadCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_threads.size());
}

void WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_one();
}

std::size_t WorkerPool::offer(std::size_t most, const std::function<void()>& task) {
    std::size_t posted = 0;
    {
        std::lock_guard lock(m_mutex);
        const std::size_t taken = m_busy + m_tasks.size();
        const std::size_t idle = m_threads.size() > taken ? m_threads.size() - taken : 0;
        for (; posted < std::min(most, idle); ++posted) m_tasks.push_back(task);
    }
    if (posted > 0) m_changed.notify_all();
    return posted;
}

void WorkerPool::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty()) return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_busy;
        lock.unlock();
        // Whatever ran on this thread before may have left the wide registers
        // dirty, which slows plain-SSE code several times over.
        clearUpperVectorState();
        task();
        task = nullptr;
        lock.lock();
        --m_busy;
    }
}

// One call of runTasks, shared with the pool threads that help; a helper that
// starts after the run ended finds it closed and touches nothing else.
class TaskRunState {
public:
    using Body = std::function<void(std::size_t, TaskContext&)>;

    TaskRunState(const TaskRun& run, const Body& body)
        : m_body(body), m_progress(run.progress), m_count(run.count), m_slots(taskSlots(run)),
          m_ownUnits(run.units > 0), m_total(run.units > 0 ? run.units : std::int64_t(run.count)),
          m_wakeStep(std::max<std::size_t>(1, run.count / 100)) {}

    std::size_t slots() const { return m_slots; }

    // A helper thread: takes a slot and works while tasks are left.
    void help() {
        const std::size_t slot = m_nextSlot.fetch_add(1);
        if (slot >= m_slots) return;
        TaskContext context(*this, slot);
        work(context);
    }

    // The calling thread: takes the first task before any helper can, so the
    // progress it reports moves from the start and a cancel meets work still
    // to do; then works, then waits for the helpers, reporting.
    bool lead(const std::function<void()>& startHelpers) {
        TaskContext context(*this, 0);
        clearUpperVectorState();
        std::size_t first = 0;
        const bool took = take(first);
        startHelpers();
        if (took) runOne(first, context);
        work(context);
        {
            std::unique_lock lock(m_mutex);
            while (m_running > 0) {
                m_changed.wait_for(lock, std::chrono::milliseconds(50));
                lock.unlock();
                report();
                lock.lock();
            }
            m_closed = true;
        }
        if (m_failure) std::rethrow_exception(m_failure);
        if (m_cancelled) return false;
        report();
        return !m_cancelled;
    }

    bool advance(const TaskContext& context, std::int64_t units) {
        m_units += units;
        if (context.slot() == 0) report();
        return !m_stop;
    }
    bool cancelled() const { return m_stop; }

private:
    void work(TaskContext& context) {
        std::size_t task = 0;
        while (take(task)) runOne(task, context);
    }

    void runOne(std::size_t task, TaskContext& context) {
        bool ok = true;
        try {
            m_body(task, context);
        } catch (...) {
            fail(std::current_exception());
            ok = false;
        }
        finish(ok);
        if (context.slot() == 0) report();
    }

    bool take(std::size_t& task) {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_stop || m_next >= m_count) return false;
        task = m_next++;
        ++m_running;
        return true;
    }

    void finish(bool ok) {
        if (ok && !m_ownUnits) ++m_units;
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            --m_running;
            ++m_finished;
            wake = m_running == 0 || m_finished % m_wakeStep == 0;
        }
        // The calling thread wakes for every hundredth of the tasks, not for
        // each: a task may take a fraction of a millisecond.
        if (wake) m_changed.notify_all();
    }

    void fail(std::exception_ptr error) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_failure) m_failure = error;
            m_failed = true;
            m_stop = true;
        }
        m_changed.notify_all();
    }

    // On the calling thread only.
    void report() {
        if (!m_progress || m_cancelled || m_failed) return;
        const std::int64_t done = m_units;
        if (done == m_reported) return;
        m_reported = done;
        bool goOn = true;
        try {
            goOn = m_progress(done, m_total);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        if (goOn) return;
        std::lock_guard lock(m_mutex);
        if (m_finished < m_count) {
            m_stop = true;
            m_cancelled = true;
        }
    }

    const Body& m_body;
    const std::function<bool(std::int64_t, std::int64_t)>& m_progress;
    const std::size_t m_count;
    const std::size_t m_slots;
    const bool m_ownUnits;
    const std::int64_t m_total;
    const std::size_t m_wakeStep;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0;
    std::size_t m_running = 0;
    std::size_t m_finished = 0;
    bool m_closed = false;
    std::exception_ptr m_failure;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<std::int64_t> m_units{0};
    std::atomic<std::size_t> m_nextSlot{1};
    // The calling thread's own.
    std::int64_t m_reported = -1;
    bool m_cancelled = false;
};

bool TaskContext::advance(std::int64_t units) { return m_run.advance(*this, units); }
bool TaskContext::cancelled() const { return m_run.cancelled(); }

std::size_t taskSlots(const TaskRun& run) {
    return std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(workersFor(run.workers)), run.count));
}

bool runTasks(const TaskRun& run, const std::function<void(std::size_t, TaskContext&)>& body, WorkerPool& pool) {
    if (run.count == 0) return true;
    auto state = std::make_shared<TaskRunState>(run, body);
    // Helpers go to idle threads only: when other work holds the pool (the job
    // runner's lines), the calling thread does the run alone.
    const std::size_t helpers = state->slots() - 1;
    return state->lead([&] {
        if (helpers == 0) return;
        pool.reserve(int(helpers));
        pool.offer(helpers, [state] { state->help(); });
    });
}

struct TaskLimitState {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t unfinished = 0;
};

TaskLimit::TaskLimit(int limit, WorkerPool& pool)
    : m_limit(std::size_t(std::max(1, limit))), m_pool(pool), m_state(std::make_shared<TaskLimitState>()) {
    m_pool.reserve(int(m_limit));
}

TaskLimit::~TaskLimit() { waitAll(); }

bool TaskLimit::waitForRoom(const std::function<bool()>& giveUp) {
    std::unique_lock lock(m_state->mutex);
    while (m_state->unfinished >= m_limit) {
        if (giveUp && giveUp()) return false;
        m_state->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void TaskLimit::post(std::function<void()> task) {
    waitForRoom();
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->unfinished;
    }
    m_pool.post([state = m_state, task = std::move(task)] {
        task();
        {
            std::lock_guard lock(state->mutex);
            --state->unfinished;
        }
        state->changed.notify_all();
    });
}

bool TaskLimit::waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_until(lock, deadline, [this] { return m_state->unfinished == 0; });
}

void TaskLimit::waitAll() {
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return m_state->unfinished == 0; });
}

}  // namespace velmora
