#pragma once
// A fixed set of worker threads fed by one producer: submit() waits while as
// many tasks wait as there are workers, so the producer stays a step ahead of
// the workers and never far ahead.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::cli {

class WorkQueue {
public:
    explicit WorkQueue(int workers) : m_limit(std::size_t(workers < 1 ? 1 : workers)) {
        for (std::size_t w = 0; w < m_limit; ++w) m_threads.emplace_back([this] { work(); });
    }
    ~WorkQueue() { finish(); }
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Tasks must not throw.
    void submit(std::function<void()> task) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_tasks.size() < m_limit; });
        m_tasks.push_back(std::move(task));
        m_changed.notify_all();
    }

    // Runs what was submitted to the end and stops the workers.
    void finish() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            if (thread.joinable()) thread.join();
    }

private:
    void work() {
        while (true) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_closed || !m_tasks.empty(); });
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            m_changed.notify_all();
            task();
        }
    }

    std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_closed = false;
    std::vector<std::thread> m_threads;
};

}  // namespace velmora::cli
