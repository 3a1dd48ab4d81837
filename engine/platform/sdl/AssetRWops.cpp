// SDL_RWops callbacks that read an asset stream.
#include "engine/platform/sdl/AssetRWops.h"

#include <SDL.h>

#include <new>

namespace engine {
namespace {

// Lets SDL read an asset stream through its own callbacks. The stream's raw pointer sits in the
// SDL_RWops' data1, where seeking, reading and closing find it; closing ends the life of both.
AssetStream* StreamOf(SDL_RWops* rw) {
    return static_cast<AssetStream*>(rw->hidden.unknown.data1);
}

Sint64 Size(SDL_RWops* rw) {
    return static_cast<Sint64>(StreamOf(rw)->Size());
}

Sint64 Seek(SDL_RWops* rw, Sint64 offset, int whence) {
    AssetStream* s = StreamOf(rw);
    Sint64 base = 0;
    // RW_SEEK_SET keeps base 0. From the end of a 100-byte stream, offset -10 gives 90.
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(s->Tell());
    if (whence == RW_SEEK_END) base = static_cast<Sint64>(s->Size());
    const Sint64 to = base + offset;
    // The sign is tested before the cast, which would turn -1 into a huge position.
    if (to < 0 || !s->Seek(static_cast<std::uint64_t>(to)))
        return SDL_SetError("cannot seek to %lld%s%s", static_cast<long long>(to),
                            s->error().empty() ? "" : ": ", s->error().c_str());
    return to;
}

size_t Read(SDL_RWops* rw, void* into, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    AssetStream* s = StreamOf(rw);
    const size_t got = s->Read(into, size * count);
    // A short read without a stream error is plain end of data.
    if (got < size * count && !s->error().empty()) SDL_SetError("%s", s->error().c_str());
    // Whole items only: 10 bytes at size 4 count as 2.
    return got / size;
}

size_t Write(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("assets are read only");
    return 0;
}

int Close(SDL_RWops* rw) {
    delete StreamOf(rw);
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

SDL_RWops* RWopsFromAsset(std::unique_ptr<AssetStream> stream) {
    SDL_RWops* rw = SDL_AllocRW();
    // The unique_ptr still owns the stream here, so throwing frees it.
    if (rw == nullptr) throw std::bad_alloc();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = Size;
    rw->seek = Seek;
    rw->read = Read;
    rw->write = Write;
    rw->close = Close;
    rw->hidden.unknown.data1 = stream.release();
    return rw;
}

SDL_RWops* OpenAssetRWops(const AssetSource& assets, const std::string& entry, std::string& error) {
    std::unique_ptr<AssetStream> s = assets.Open(entry, error);
    return s ? RWopsFromAsset(std::move(s)) : nullptr;
}

}  // namespace engine
