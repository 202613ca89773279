// The threads that answer requests: each takes a whole request from the
// queue, answers it, and hands the response back to the connections'
// thread, which it wakes. A worker never waits on a client.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serve/exchange.h"

namespace lexiphon {

struct Job {
  std::uint64_t connection = 0;
  std::string request;
  std::size_t headLength = 0;
  bool last = false;
  Peer peer;
};

struct Done {
  std::uint64_t connection = 0;
  Exchanged exchanged;
};

class WorkerPool {
 public:
  // Each answer is put among the done ones, and `wake` written to.
  WorkerPool(const Exchange& exchange, int threads, int wake);
  ~WorkerPool();  // the jobs queued are answered first
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Push(Job job);
  // The answers done since the last call.
  std::vector<Done> TakeDone();

 private:
  void Work();

  const Exchange& exchange_;
  const int wake_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace lexiphon
