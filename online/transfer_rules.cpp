// What every form of the transfer shares: the reply's cap and the watch for stalls.
#include <algorithm>

#include "online/transfer.h"

bool appendReply(const TransferRequest& request, std::string& body, const char* data, size_t size,
                 std::uint64_t declared) {
    if (!request.cap) return size == 0;
    const size_t cap = request.cap(body);
    if (size > cap || body.size() > cap - size) return false;
    // The declared length at once, or grow by doubling as usual, but never past the cap.
    if (body.empty() && declared >= size && declared <= cap) body.reserve(static_cast<size_t>(declared));
    if (body.capacity() < body.size() + size)
        body.reserve(std::min(cap, std::max(body.size() + size, 2 * body.capacity())));
    body.append(data, size);
    // What just arrived may hold the header that sets a tighter cap.
    return body.size() <= request.cap(body);
}

bool StallWatch::moving(std::uint64_t bytes, Clock::time_point now) {
    if (bytes >= checkpointBytes_ + kStallBytes) {
        checkpoint_ = now;
        checkpointBytes_ = bytes;
        return true;
    }
    return now - checkpoint_ < std::chrono::seconds(kStallSeconds);
}
