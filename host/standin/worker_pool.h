// The threads a host keeps for its pixel work, as real hosts keep their render threads: started
// when first needed, joined when the host goes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace standin {

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();  // wakes and joins every worker; no run may be in progress
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(true) on the calling thread and job(false) on up to `helpers` workers at once, and
    // returns when every one of those calls has returned. A worker that wakes after the calling
    // thread's own call returned stays out, so the job must hand out its work itself (the calling
    // thread may end up doing all of it). A run that finds the pool busy (a second caller, or a
    // job that runs another job) runs its job on the calling thread alone. The first exception of
    // any call is rethrown here, after every call has returned.
    void run(int helpers, const std::function<void(bool caller)>& job);

    int workers() const;  // threads started so far

private:
    void serve();
    void grow(int helpers);  // under mutex_

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a job was posted, or the pool stops
    std::condition_variable done_;  // a worker finished its call
    std::vector<std::thread> threads_;
    const std::function<void(bool)>* job_ = nullptr;
    uint64_t generation_ = 0;  // of the posted job: a worker joins each job at most once
    int slots_ = 0;            // workers still welcome to join the posted job
    int running_ = 0;          // workers inside a call of it
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;  // the first exception a worker's call threw
};

}  // namespace standin
