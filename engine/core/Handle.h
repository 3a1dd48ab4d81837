// Non-owning handles (index + generation) that answer "gone" once their object is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

struct ObjectId {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

// Thrown when code dereferences a handle whose object is gone: a bug that fails loudly.
class GoneHandleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Liveness table shared by a scene's objects and components. Handles keep a weak reference
// to it, so a handle outliving its scene also reads gone.
class Registry {
public:
    ObjectId Allocate() {
        if (!free_.empty()) {
            std::uint32_t i = free_.back();
            free_.pop_back();
            alive_[i] = true;
            return {i, generations_[i]};
        }
        generations_.push_back(1);
        alive_.push_back(true);
        return {static_cast<std::uint32_t>(generations_.size() - 1), 1};
    }
    void Release(ObjectId id) {
        if (!Alive(id)) return;
        alive_[id.index] = false;
        ++generations_[id.index];
        free_.push_back(id.index);
    }
    bool Alive(ObjectId id) const {
        return id.index < generations_.size() && alive_[id.index] &&
               generations_[id.index] == id.generation;
    }

private:
    std::vector<std::uint32_t> generations_;
    std::vector<bool> alive_;
    std::vector<std::uint32_t> free_;
};

// A weak reference to a scene object or component. Copyable; never owns.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::weak_ptr<const Registry> registry, ObjectId id, T* ptr)
        : registry_(std::move(registry)), id_(id), ptr_(ptr) {}

    // Converts between related types (a handle to a derived component as one to its base).
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : registry_(other.registry()), id_(other.id()), ptr_(other.peek()) {}

    // True while the object has not been freed (a pending destruction still reads alive).
    bool alive() const {
        if (ptr_ == nullptr) return false;
        auto reg = registry_.lock();
        return reg && reg->Alive(id_);
    }
    explicit operator bool() const { return alive(); }

    // The object, or nullptr when gone. Valid for the current call only.
    T* get() const { return alive() ? ptr_ : nullptr; }

    // The object; throws GoneHandleError when gone.
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }

    void reset() { *this = Handle(); }

    ObjectId id() const { return id_; }
    const std::weak_ptr<const Registry>& registry() const { return registry_; }
    // The raw pointer without a liveness check, for identity comparisons only.
    T* peek() const { return ptr_; }

    template <class U>
    bool operator==(const Handle<U>& o) const {
        return id_ == o.id() && registry_.lock() == o.registry().lock();
    }

private:
    T* checked() const {
        T* p = get();
        if (p == nullptr) throw GoneHandleError("use of a gone handle");
        return p;
    }

    std::weak_ptr<const Registry> registry_;
    ObjectId id_;
    T* ptr_ = nullptr;
};

}  // namespace engine
