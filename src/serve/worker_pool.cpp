/*
 * Answers queued requests on a fixed set of threads. Push wakes a worker, which answers without
 * holding the lock and adds the result to done_; the connections' thread, woken through wake_,
 * collects it with TakeDone. mutex_ guards jobs_, done_ and stopping_.
 */
#include "serve/worker_pool.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace lexiphon {

WorkerPool::WorkerPool(const Exchange& exchange, int threads, int wake)
    : exchange_(exchange), wake_(wake) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so that a worker between its check and its wait cannot miss the
    // notification and sleep on.
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Push(Job job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

std::vector<Done> WorkerPool::TakeDone() {
  std::vector<Done> done;
  const std::lock_guard lock(mutex_);
  done.swap(done_);
  return done;
}

void WorkerPool::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // An empty queue after the wait means stopping_ is set; while jobs remain, they are worked
      // off first.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Done done{job.connection, {}};
    try {
      done.exchanged = exchange_.Respond(job.request, job.headLength, job.last, job.peer);
    } catch (const std::bad_alloc&) {
      done.exchanged = {RefusalResponse(503, "the server is out of memory"), true};
    }
    bool first = false;
    {
      const std::lock_guard lock(mutex_);
      // Three answers finished before one TakeDone cause a single write. TakeDone leaves done_
      // empty, so the next answer writes again.
      first = done_.empty();
      done_.push_back(std::move(done));
    }
    // One wake-up for however many answers wait: the connections' thread
    // takes them all at once.
    if (first) {
      const std::uint64_t one = 1;
      while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
      }
    }
  }
}

}  // namespace lexiphon
