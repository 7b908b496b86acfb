// What every form of the transfer shares: the reply's cap and the watch for stalls.
#include <algorithm>

#include "online/transfer.h"

namespace {

// Room for size more bytes: the declared length at once, or by doubling as usual, never past cap.
void makeRoom(std::string& body, size_t size, std::uint64_t declared, size_t cap) {
    if (body.empty() && declared >= size && declared <= cap) body.reserve(static_cast<size_t>(declared));
    if (body.capacity() < body.size() + size)
        body.reserve(std::min(cap, std::max(body.size() + size, 2 * body.capacity())));
}

}  // namespace

ReplyPiece appendReply(const TransferRequest& request, std::string& body, const char* data, size_t size,
                       std::uint64_t declared) {
    if (!request.cap) return size == 0 ? ReplyPiece::readOn : ReplyPiece::refused;
    const size_t cap = request.cap(body);
    if (request.enoughAtCap) {
        if (body.size() >= cap) return ReplyPiece::enough;
        const size_t taken = std::min(size, cap - body.size());
        makeRoom(body, taken, declared, cap);
        body.append(data, taken);
        // What just arrived may hold the header that sets a tighter cap: the reply ends there.
        const size_t tighter = request.cap(body);
        if (body.size() < tighter) return ReplyPiece::readOn;
        body.resize(tighter);
        return ReplyPiece::enough;
    }
    if (size > cap || body.size() > cap - size) return ReplyPiece::refused;
    makeRoom(body, size, declared, cap);
    body.append(data, size);
    // What just arrived may hold the header that sets a tighter cap.
    return body.size() <= request.cap(body) ? ReplyPiece::readOn : ReplyPiece::refused;
}

bool StallWatch::moving(std::uint64_t bytes, Clock::time_point now) {
    if (bytes >= checkpointBytes_ + kStallBytes) {
        checkpoint_ = now;
        checkpointBytes_ = bytes;
        return true;
    }
    return now - checkpoint_ < std::chrono::seconds(kStallSeconds);
}
