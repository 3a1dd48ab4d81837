// Singleton<T>: one explicitly created object per type, for the screen framework's managers.
#pragma once

#include <memory>

// T may keep its constructor and destructor private by declaring `friend class Singleton<T>;`.
template <class T>
class Singleton {
public:
    // Makes a new T, replacing (and destroying) any object held before.
    static void Create() { _instance.reset(new T()); }
    // The held object, or nullptr before Create and after Destroy; never creates one. The pointer
    // stays valid until the next Create or Destroy.
    static T* Instance() { return _instance.get(); }
    static void Destroy() { _instance.reset(); }

private:
    // Deletes from inside Singleton, where T's friendship grants access to a private destructor.
    struct Deleter {
        void operator()(T* object) const { delete object; }
    };
    static inline std::unique_ptr<T, Deleter> _instance;
};
