#include "platform/linux/gtk_thread.h"

#include <signal.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct Job {
    const std::function<void()>* task;
    std::exception_ptr error;
    bool done = false;
};

// Made at first use and never destroyed: the thread waits on it for the life of the process, and
// the module is never unloaded.
struct GtkThread {
    std::mutex mutex;
    std::condition_variable wake;  // a job was queued, or one finished
    std::deque<Job*> jobs;
    std::thread::id id;

    GtkThread() {
        // The host's signals stay with the host's threads.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        std::thread worker([this] { run(); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        id = worker.get_id();
        worker.detach();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !jobs.empty(); });
            Job* job = jobs.front();
            jobs.pop_front();
            lock.unlock();
            try {
                (*job->task)();
            } catch (...) {
                job->error = std::current_exception();
            }
            lock.lock();
            job->done = true;
            wake.notify_all();
        }
    }
};

GtkThread& gtkThread() {
    static GtkThread* thread = new GtkThread;
    return *thread;
}

}  // namespace

bool onGtkThread() {
    return gtkThread().id == std::this_thread::get_id();
}

void runOnGtkThread(const std::function<void()>& task) {
    GtkThread& thread = gtkThread();
    if (thread.id == std::this_thread::get_id()) {
        task();
        return;
    }
    Job job{&task, nullptr, false};
    std::unique_lock<std::mutex> lock(thread.mutex);
    thread.jobs.push_back(&job);
    thread.wake.notify_all();
    thread.wake.wait(lock, [&job] { return job.done; });
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace platform
