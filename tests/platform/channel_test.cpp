// Channels: ordering, disconnect in both directions, deadlines and select.
#include "platform/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderFromSeveralProducers) {
  auto [tx, rx] = channel<int>();
  constexpr int kPerThread = 2000;
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    // Every producer gets its own copy of the sender, released when its thread is done.
    producers.emplace_back([tx = tx, t] {
      for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(tx.send(t * kPerThread + i));
    });
  }
  // Without this the original sender would keep the channel open, and the loop below would wait
  // forever after the last message.
  tx.reset();
  std::vector<int> last(4, -1);
  int count = 0;
  for (;;) {
    auto got = rx.recv();
    if (got.disconnected()) break;
    ASSERT_TRUE(got.ok());
    // The value itself tells its producer: 4001 / 2000 is 2, so it is the second message of
    // producer 2. `last` starts at -1 so that the very first value, 0, counts as an increase.
    int t = *got / kPerThread;
    EXPECT_GT(*got, last[t]);  // per-producer order is kept
    last[t] = *got;
    ++count;
  }
  for (auto& p : producers) p.join();
  EXPECT_EQ(count, 4 * kPerThread);
}

TEST(Channel, QueuedMessagesOutliveTheSenders) {
  auto [tx, rx] = channel<std::string>();
  tx.send("a");
  tx.send("b");
  // From here no sender is left, yet both messages must still come out, in order, before any kind
  // of receive reports the disconnect.
  tx.reset();
  EXPECT_EQ(*rx.try_recv(), "a");
  EXPECT_EQ(*rx.recv(), "b");
  EXPECT_TRUE(rx.recv().disconnected());
  EXPECT_TRUE(rx.try_recv().disconnected());
  EXPECT_TRUE(rx.recv_for(1ms).disconnected());
}

TEST(Channel, DisconnectNeedsEveryCopyOfTheSender) {
  auto [tx, rx] = channel<int>();
  Sender<int> copy = tx;
  Sender<int> moved = std::move(tx);
  moved.reset();
  // Moving hands the sender over without adding one, so after the reset only `copy` holds the
  // channel open. The answer has to be Empty, not disconnected.
  EXPECT_EQ(rx.try_recv().status(), RecvStatus::Empty);
  copy.reset();
  EXPECT_TRUE(rx.try_recv().disconnected());
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto [tx, rx] = channel<int>();
  EXPECT_TRUE(tx.connected());
  rx.reset();
  EXPECT_FALSE(tx.connected());
  EXPECT_FALSE(tx.send(1));
  // A default-made sender belongs to no channel, and sending on it returns false.
  Sender<int> empty;
  EXPECT_FALSE(empty.send(1));
}

TEST(Channel, RecvUntilTimesOutAndWakesOnSendAndOnDisconnect) {
  auto [tx, rx] = channel<int>();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rx.recv_until(start + 20ms).status(), RecvStatus::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);

  std::thread sender([tx = tx] {
    std::this_thread::sleep_for(5ms);
    tx.send(7);
  });
  // The 10 seconds are only a ceiling: the message comes after about 5 ms, and a missed wake-up
  // would show as a timeout instead of a hang.
  auto got = rx.recv_until(std::chrono::steady_clock::now() + 10s);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 7);
  sender.join();

  // Moves the last sender in. The earlier thread's copy is already gone since it was joined, so
  // this reset alone must wake the receiver.
  std::thread dropper([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(5ms);
    tx.reset();
  });
  EXPECT_TRUE(rx.recv_until(std::chrono::steady_clock::now() + 10s).disconnected());
  dropper.join();
}

TEST(Select, ReportsTheFirstReadyReceiverInListOrder) {
  auto [tx_a, rx_a] = channel<int>();
  auto [tx_b, rx_b] = channel<std::string>();
  tx_b.send("b");
  // Select only names the ready index and takes nothing, so "b" is still queued for the next
  // select and the try_recv at the end.
  EXPECT_EQ(select_wait({&rx_a, &rx_b}), 1u);
  tx_a.send(1);
  EXPECT_EQ(select_wait({&rx_a, &rx_b}), 0u);
  EXPECT_EQ(*rx_a.try_recv(), 1);
  EXPECT_EQ(*rx_b.try_recv(), "b");
}

TEST(Select, TimesOutAtTheDeadline) {
  auto [tx_a, rx_a] = channel<int>();
  auto [tx_b, rx_b] = channel<int>();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(select_until({&rx_a, &rx_b}, start + 20ms).has_value());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  // A deadline already past still reports what is ready.
  tx_b.send(2);
  EXPECT_EQ(select_until({&rx_a, &rx_b}, start), 1u);
}

TEST(Select, WakesOnASendFromAnotherThreadAndOnDisconnect) {
  auto [tx_a, rx_a] = channel<int>();
  auto [tx_b, rx_b] = channel<int>();
  // tx_a stays alive and silent in the test body, so index 0 can never be ready and each answer
  // must come from this thread.
  std::thread t([tx_b = std::move(tx_b)]() mutable {
    std::this_thread::sleep_for(5ms);
    tx_b.send(3);
    std::this_thread::sleep_for(5ms);
    tx_b.reset();
  });
  auto deadline = std::chrono::steady_clock::now() + 10s;
  EXPECT_EQ(select_until({&rx_a, &rx_b}, deadline), 1u);
  EXPECT_EQ(*rx_b.try_recv(), 3);
  // The message was taken above, so what makes index 1 ready now is the disconnect.
  EXPECT_EQ(select_until({&rx_a, &rx_b}, deadline), 1u);
  EXPECT_TRUE(rx_b.try_recv().disconnected());
  t.join();
}

TEST(Select, EmptyReceiversNeverBecomeReady) {
  Receiver<int> none;
  // Waiting without a deadline on receivers that can never be ready must return nothing instead of
  // blocking for good.
  EXPECT_FALSE(select_wait({&none}).has_value());
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(select_until({&none}, start + 5ms).has_value());
}

TEST(Select, ManyRoundsAgainstABusyProducer) {
  auto [tx, rx] = channel<int>();
  auto [tx2, rx2] = channel<int>();
  constexpr int kCount = 5000;
  std::thread producer([tx = std::move(tx)] {
    for (int i = 0; i < kCount; ++i) tx.send(i);
  });
  int received = 0;
  for (;;) {
    // rx2 comes first in the list but stays open and empty, because tx2 lives on unused; so the
    // answer is 1 every time.
    auto ready = select_wait({&rx2, &rx});
    ASSERT_EQ(ready, 1u);
    auto got = rx.try_recv();
    // A disconnect shows only once the queue is drained, so leaving here loses no message and the
    // count can be exact.
    if (got.disconnected()) break;
    if (got.ok()) ++received;
  }
  producer.join();
  EXPECT_EQ(received, kCount);
}

}  // namespace
}  // namespace orvane::platform
