// The host's worker pool on its own: who runs a job, when a run returns, what it keeps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "host/standin/worker_pool.h"

namespace {

using standin::WorkerPool;

TEST(WorkerPool, RunsTheJobOnTheCallingThreadAndAtMostTheHelpersAsked) {
    WorkerPool pool;
    for (int helpers : {0, 1, 3}) {
        std::atomic<int> callerCalls{0}, workerCalls{0};
        std::atomic<bool> callerOnThisThread{false};
        const std::thread::id self = std::this_thread::get_id();
        pool.run(helpers, [&](bool caller) {
            if (caller) {
                ++callerCalls;
                callerOnThisThread = std::this_thread::get_id() == self;
            } else {
                ++workerCalls;
                EXPECT_NE(std::this_thread::get_id(), self);
            }
        });
        EXPECT_EQ(callerCalls, 1);
        EXPECT_TRUE(callerOnThisThread);
        EXPECT_LE(workerCalls, helpers);
    }
}

TEST(WorkerPool, KeepsItsThreadsAndStartsMoreOnlyWhenAskedForMore) {
    WorkerPool pool;
    EXPECT_EQ(pool.workers(), 0) << "threads start when first needed";
    for (int i = 0; i < 20; ++i) pool.run(3, [](bool) {});
    EXPECT_EQ(pool.workers(), 3);
    pool.run(1, [](bool) {});
    EXPECT_EQ(pool.workers(), 3);
    pool.run(5, [](bool) {});
    EXPECT_EQ(pool.workers(), 5);
}

// A worker still busy when the calling thread's own call returns holds the run until it is done.
TEST(WorkerPool, ReturnsOnlyWhenEveryCallHasReturned) {
    WorkerPool pool;
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> started{0}, finished{0};
        std::atomic<bool> callerDone{false};
        pool.run(2, [&](bool caller) {
            if (caller) {
                while (started == 0) std::this_thread::yield();  // a worker joined
                callerDone = true;
                return;
            }
            ++started;
            while (!callerDone) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // widens the window only
            ++finished;
        });
        EXPECT_GE(started, 1);
        EXPECT_EQ(finished.load(), started.load());
    }
}

TEST(WorkerPool, AJobThatRunsAnotherRunsItOnItsOwnThread) {
    WorkerPool pool;
    std::atomic<int> innerCalls{0}, innerWorkerCalls{0};
    pool.run(2, [&](bool) {
        pool.run(2, [&](bool caller) {
            ++innerCalls;
            if (!caller) ++innerWorkerCalls;
        });
    });
    EXPECT_GE(innerCalls, 1);
    EXPECT_EQ(innerWorkerCalls, 0);
}

TEST(WorkerPool, AnExceptionReachesTheCallerAfterEveryCallReturned) {
    WorkerPool pool;
    std::atomic<int> running{0};
    EXPECT_THROW(pool.run(2,
                          [&](bool caller) {
                              if (caller) throw std::runtime_error("calling thread");
                          }),
                 std::runtime_error);
    std::atomic<bool> workerThrew{false};
    auto throwOnAWorker = [&](bool caller) {
        ++running;
        if (!caller) {
            workerThrew = true;
            --running;
            throw std::runtime_error("worker");
        }
        while (!workerThrew) std::this_thread::yield();  // a worker is sure to join
        --running;
    };
    EXPECT_THROW(pool.run(2, throwOnAWorker), std::runtime_error);
    EXPECT_EQ(running, 0);
    pool.run(2, [](bool) {});  // the pool still works
}

}  // namespace
