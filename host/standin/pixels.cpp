// The host's pixel work: the 8-bit iterator (rows spread over threads, as real hosts do) and
// the copy callback.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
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

PF_Err iterate8Pixels(PF_InData* in_data, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst) {
    if (!in_data || !pix_fn || !isEightBit(src) || !isEightBit(dst)) return PF_Err_BAD_CALLBACK_PARAM;
    Host::State* s = reinterpret_cast<Host::State*>(in_data->effect_ref);
    PF_Rect r = area ? *area : PF_Rect{0, 0, src->width, src->height};
    r = clip(clip(r, src), dst);
    const A_long rows = std::max<A_long>(r.bottom - r.top, 0);
    if (rows == 0 || r.right <= r.left) return PF_Err_NONE;

    int threads = s && s->iterateThreads > 0 ? s->iterateThreads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::max(1, std::min<int>(threads, rows));

    std::function<void()> midFrame;
    if (s) std::swap(midFrame, s->midFrameAction);
    std::atomic<PF_Err> firstError{PF_Err_NONE};
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    // Worker i takes the i-th of `threads` equal bands of rows, so every worker has rows to do.
    auto work = [&](int i) {
        {
            std::lock_guard<std::mutex> guard(idsMutex);
            ids.insert(std::this_thread::get_id());
        }
        const A_long first = r.top + static_cast<A_long>(static_cast<int64_t>(rows) * i / threads);
        const A_long last = r.top + static_cast<A_long>(static_cast<int64_t>(rows) * (i + 1) / threads);
        for (A_long y = first; y < last && firstError.load(std::memory_order_relaxed) == PF_Err_NONE; ++y) {
            for (A_long x = r.left; x < r.right; ++x) {
                const PF_Err err = pix_fn(refcon, x, y, pixelAt(src, x, y), pixelAt(dst, x, y));
                if (err != PF_Err_NONE) {
                    PF_Err none = PF_Err_NONE;
                    firstError.compare_exchange_strong(none, err);
                    return;
                }
            }
            if (i == 0 && y == first && midFrame) midFrame();
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work, i);
    work(0);
    for (std::thread& t : pool) t.join();
    if (s) s->lastIterateThreadCount = static_cast<int>(ids.size());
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
