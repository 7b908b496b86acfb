#include "host/standin/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace standin {

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int WorkerPool::workers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(threads_.size());
}

void WorkerPool::grow(int helpers) {
    while (static_cast<int>(threads_.size()) < helpers) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            return;  // no more threads to be had: the job runs on those there are
        }
    }
}

void WorkerPool::run(int helpers, const std::function<void(bool)>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (busy_ || helpers <= 0) {
        lock.unlock();
        job(true);
        return;
    }
    grow(helpers);
    busy_ = true;
    job_ = &job;
    slots_ = std::min(helpers, static_cast<int>(threads_.size()));
    ++generation_;
    lock.unlock();
    wake_.notify_all();

    std::exception_ptr failure;
    try {
        job(true);
    } catch (...) {
        failure = std::current_exception();
    }

    lock.lock();
    slots_ = 0;
    done_.wait(lock, [this] { return running_ == 0; });
    busy_ = false;
    job_ = nullptr;
    if (!failure) failure = failure_;
    failure_ = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}

void WorkerPool::serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (slots_ > 0 && generation_ != seen); });
        if (stopping_) return;
        seen = generation_;
        --slots_;
        ++running_;
        const std::function<void(bool)>* job = job_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job)(false);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        if (--running_ == 0) done_.notify_all();
    }
}

}  // namespace standin
