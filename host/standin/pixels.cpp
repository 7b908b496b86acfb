// The host's pixel work: the 8-bit iterator (rows shared out over the host's threads, as real
// hosts do), the check-out's frame copy and the copy callback.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "host/standin/host_state.h"

namespace standin {
namespace {

bool isEightBit(const PF_EffectWorld* w) { return w && w->data && World::depthOf(*w) == Depth::Eight; }

PF_Pixel* pixelAt(const PF_EffectWorld* w, A_long x, A_long y) {
    return reinterpret_cast<PF_Pixel*>(static_cast<unsigned char*>(w->data) + static_cast<ptrdiff_t>(y) * w->rowbytes) + x;
}

PF_Rect clip(PF_Rect r, const PF_EffectWorld* w) {
    r.left = std::max<A_long>(r.left, 0);
    r.top = std::max<A_long>(r.top, 0);
    r.right = std::min<A_long>(r.right, w->width);
    r.bottom = std::min<A_long>(r.bottom, w->height);
    return r;
}

// Rows [top, bottom) handed out a chunk at a time through one counter: a thread that frees up
// takes the next chunk, so no thread waits at the end for a slower one's fixed band.
class RowCounter {
public:
    struct Range {
        A_long first, last;
        bool empty() const { return first >= last; }
    };

    // Chunks of a few thousand pixels keep the counter's traffic low; at least eight chunks a
    // thread keep the last ones short.
    RowCounter(A_long top, A_long bottom, A_long width, int threads) : next_(top), bottom_(bottom) {
        constexpr int64_t kChunkPixels = 8192;
        const int64_t rows = std::max<int64_t>(bottom - top, 0);
        const int64_t byPixels = kChunkPixels / std::max<A_long>(width, 1);
        const int64_t byThreads = rows / (static_cast<int64_t>(std::max(threads, 1)) * 8);
        chunk_ = std::max<int64_t>(1, std::min(byPixels, byThreads));
        chunks_ = (rows + chunk_ - 1) / chunk_;
    }
    Range take() {
        const int64_t first = std::min<int64_t>(next_.fetch_add(chunk_, std::memory_order_relaxed), bottom_);
        return {static_cast<A_long>(first), static_cast<A_long>(std::min<int64_t>(first + chunk_, bottom_))};
    }
    // The threads worth waking: never more than there are chunks.
    int threadsFor(int threads) const {
        return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(threads, chunks_)));
    }

private:
    std::atomic<int64_t> next_;
    const int64_t bottom_;
    int64_t chunk_ = 1;
    int64_t chunks_ = 0;
};

// The threads the host renders on: the configured number, or one per core.
int configuredThreads(const Host::State* s) {
    if (s && s->iterateThreads > 0) return s->iterateThreads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs job(true) on the calling thread and job(false) on threads - 1 of the host's workers.
void runOnThreads(Host::State* s, int threads, const std::function<void(bool caller)>& job) {
    if (s && threads > 1)
        s->pool.run(threads - 1, job);
    else
        job(true);
}

PF_Err iterate8Pixels(PF_InData* in_data, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst) {
    if (!in_data || !pix_fn || !isEightBit(src) || !isEightBit(dst)) return PF_Err_BAD_CALLBACK_PARAM;
    Host::State* s = reinterpret_cast<Host::State*>(in_data->effect_ref);
    PF_Rect r = area ? *area : PF_Rect{0, 0, src->width, src->height};
    r = clip(clip(r, src), dst);
    if (r.bottom <= r.top || r.right <= r.left) return PF_Err_NONE;

    const int configured = configuredThreads(s);
    RowCounter rows(r.top, r.bottom, r.right - r.left, configured);
    const int threads = rows.threadsFor(configured);
    std::function<void()> midFrame;
    if (s) std::swap(midFrame, s->midFrameAction);
    std::atomic<PF_Err> firstError{PF_Err_NONE};
    std::atomic<int> threadsThatRan{0};
    // The calling thread takes the first chunk before any worker wakes, so the mid-frame action
    // runs after the frame's first row while the other threads go on with theirs.
    const RowCounter::Range callerFirst = rows.take();
    auto work = [&](bool caller) {
        RowCounter::Range range = caller ? callerFirst : rows.take();
        if (!range.empty()) ++threadsThatRan;
        for (; !range.empty(); range = rows.take()) {
            for (A_long y = range.first; y < range.last; ++y) {
                if (firstError.load(std::memory_order_relaxed) != PF_Err_NONE) return;
                PF_Pixel* in = pixelAt(src, r.left, y);
                PF_Pixel* out = pixelAt(dst, r.left, y);
                for (A_long x = r.left; x < r.right; ++x, ++in, ++out) {
                    const PF_Err err = pix_fn(refcon, x, y, in, out);
                    if (err != PF_Err_NONE) {
                        PF_Err none = PF_Err_NONE;
                        firstError.compare_exchange_strong(none, err);
                        return;
                    }
                }
                if (caller && midFrame) {
                    const std::function<void()> action = std::move(midFrame);
                    midFrame = nullptr;
                    action();
                }
            }
        }
    };
    runOnThreads(s, threads, work);
    if (s) s->lastIterateThreadCount = threadsThatRan.load();
    return firstError.load();
}

PF_Err copyPixels(PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r) {
    if (!src || !dst || !src->data || !dst->data) return PF_Err_BAD_CALLBACK_PARAM;
    if (World::depthOf(*src) != World::depthOf(*dst)) return PF_Err_BAD_CALLBACK_PARAM;
    const PF_Rect from = clip(src_r ? *src_r : PF_Rect{0, 0, src->width, src->height}, src);
    const PF_Rect to = clip(dst_r ? *dst_r : PF_Rect{0, 0, dst->width, dst->height}, dst);
    const A_long width = std::min(from.right - from.left, to.right - to.left);
    const A_long height = std::min(from.bottom - from.top, to.bottom - to.top);
    if (width <= 0 || height <= 0) return PF_Err_NONE;
    const size_t bpp = static_cast<size_t>(World::bytesPerPixel(World::depthOf(*src)));
    for (A_long y = 0; y < height; ++y) {
        const auto* in = static_cast<const unsigned char*>(src->data) +
                         static_cast<ptrdiff_t>(from.top + y) * src->rowbytes + from.left * bpp;
        auto* out = static_cast<unsigned char*>(dst->data) + static_cast<ptrdiff_t>(to.top + y) * dst->rowbytes +
                    to.left * bpp;
        std::memmove(out, in, width * bpp);
    }
    return PF_Err_NONE;
}

void noteRequest(Host::State* s, PixelRequest::Kind kind, const PF_EffectWorld* src, const PF_EffectWorld* dst,
                 PF_Err result) {
    if (s) s->pixelRequests.push_back({kind, src ? src->data : nullptr, dst ? dst->data : nullptr, result});
}

}  // namespace

World checkedOutCopy(Host::State* state, const PF_LayerDef& layer) {
    World frame = World::unfilled(layer.width, layer.height, World::depthOf(layer));
    const size_t rowBytes = static_cast<size_t>(frame.width()) * World::bytesPerPixel(frame.depth());
    const int configured = configuredThreads(state);
    RowCounter rows(0, frame.height(), frame.width(), configured);
    runOnThreads(state, rows.threadsFor(configured), [&](bool) {
        for (RowCounter::Range range = rows.take(); !range.empty(); range = rows.take())
            for (A_long y = range.first; y < range.last; ++y)
                std::memcpy(frame.row(y),
                            static_cast<const unsigned char*>(layer.data) + static_cast<ptrdiff_t>(y) * layer.rowbytes,
                            rowBytes);
    });
    return frame;
}

PF_Err iterate8(PF_InData* in_data, A_long, A_long, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst) {
    const PF_Err err = iterate8Pixels(in_data, src, area, refcon, pix_fn, dst);
    noteRequest(currentState(), PixelRequest::Iterate8, src, dst, err);
    return err;
}

PF_Err copyWorld(PF_ProgPtr, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r) {
    const PF_Err err = copyPixels(src, dst, src_r, dst_r);
    noteRequest(currentState(), PixelRequest::Copy, src, dst, err);
    return err;
}

}  // namespace standin
