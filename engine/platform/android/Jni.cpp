// The JNI toolkit: attachment, frames, references, text and exceptions.
#include "engine/platform/android/Jni.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine::jni {
namespace {

// Holds the process's VM pointer and builds on it what the bridges need to talk to Java from
// native threads. ScopedAttach asks the stored VM for the thread's JNIEnv, so SetVm has to run
// before the first attachment. GlobalRef's release and TellHandle attach themselves, while the
// other helpers work with the env the caller hands in. Text crosses as UTF-16 through the two
// converters, and TakeException clears what a call threw, because JNI allows few calls while an
// exception is pending.
std::atomic<JavaVM*> g_vm{nullptr};

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte's high bits tell the sequence's length and each further byte carries six bits.
// 0x20AC takes three bytes: 0x20AC >> 12 is 2, giving E2, then 82 and AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Expects a code point no higher than 0x10FFFF. Past 0xFFFF it becomes a surrogate pair of ten
// bits each: 0x1F600 less 0x10000 is 0xF600, whose upper part 0x3D gives D83D and lower part 0x200
// gives DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

void SetVm(JavaVM* vm) {
    g_vm.store(vm);
}
JavaVM* Vm() {
    return g_vm.load();
}

ScopedAttach::ScopedAttach(const char* name) {
    JavaVM* vm = Vm();
    if (vm == nullptr) return;
    void* env = nullptr;
    const jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
    // The thread may be attached by an outer ScopedAttach. attachedHere_ stays false here, so the
    // inner scope's end does not detach it under the outer one.
    if (got == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
        return;
    }
    if (got != JNI_EDETACHED) return;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>(name), nullptr};
#ifdef __ANDROID__
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThread(&attached, &args) != JNI_OK) return;
    env_ = attached;
#else
    if (vm->AttachCurrentThread(&env, &args) != JNI_OK) return;
    env_ = static_cast<JNIEnv*>(env);
#endif
    attachedHere_ = true;
}

ScopedAttach::~ScopedAttach() {
    if (attachedHere_) Vm()->DetachCurrentThread();
}

LocalFrame::LocalFrame(JNIEnv* env, jint capacity)
    : env_(env), pushed_(env->PushLocalFrame(capacity) == JNI_OK) {
    // A failed push leaves an OutOfMemoryError pending, which must be cleared before further JNI
    // calls. The destructor then pops nothing, since a pop would free the frame around this one.
    if (!pushed_) TakeException(env, "PushLocalFrame");
}

LocalFrame::~LocalFrame() {
    if (pushed_) env_->PopLocalFrame(nullptr);
}

GlobalRef::GlobalRef(JNIEnv* env, jobject object)
    : object_(object != nullptr ? env->NewGlobalRef(object) : nullptr) {}

GlobalRef::~GlobalRef() {
    Reset();
}

GlobalRef& GlobalRef::operator=(GlobalRef&& other) noexcept {
    // Without this check a self-move would delete the very reference it is meant to keep.
    if (this != &other) {
        Reset();
        object_ = other.object_;
        other.object_ = nullptr;
    }
    return *this;
}

void GlobalRef::Reset() {
    if (object_ == nullptr) return;
    ScopedAttach attach("native-release");
    if (attach.env() != nullptr) attach.env()->DeleteGlobalRef(object_);
    object_ = nullptr;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // One unit per byte is enough: four bytes yield at most two units, and a malformed byte yields
    // one.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, so
        // it counts as overlong.
        char32_t least = 0;
        if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07, least = 0x10000;
        } else {
            out += kReplacement;  // a stray continuation byte or an impossible lead
            ++i;
            continue;
        }
        int taken = 1;
        // Stops before the first byte that is no continuation, so that byte is read afresh: E2 82
        // 41 gives one U+FFFD for the first two bytes, then 'A'.
        while (taken < length && i + taken < n && (s[i + taken] & 0xC0) == 0x80) {
            c = (c << 6) | (s[i + taken] & 0x3F);
            ++taken;
        }
        // Cut short, overlong, a surrogate written as UTF-8, or past Unicode's end.
        if (taken < length || c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out += kReplacement;
        } else {
            AppendUtf16(out, c);
        }
        i += taken;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step keeps the
            // low half from being read again as a lone one.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);  // a lone half of a pair
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

jstring ToJavaString(JNIEnv* env, std::string_view utf8) {
    const std::u16string units = Utf8ToUtf16(utf8);
    jstring string = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                    static_cast<jsize>(units.size()));
    if (TakeException(env, "NewString")) return nullptr;
    return string;
}

std::string FromJavaString(JNIEnv* env, jstring string) {
    if (string == nullptr) return {};
    const jsize length = env->GetStringLength(string);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (TakeException(env, "GetStringRegion")) return {};
    return Utf16ToUtf8(units);
}

void TellHandle(jobject bridge, jmethodID setNativeHandle, jlong handle, const char* what) {
    ScopedAttach attach;
    if (attach.env() == nullptr) return;
    attach.env()->CallVoidMethod(bridge, setNativeHandle, handle);
    TakeException(attach.env(), what);
}

bool TakeException(JNIEnv* env, std::string_view what) {
    if (!env->ExceptionCheck()) return false;
    // Fetched before the clear, which drops the pending exception; toString can only be called
    // once nothing is pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "Java threw in ";
    text += what;
    // The frame frees the class and the description. `thrown` was made outside it and is deleted
    // by hand below.
    if (env->PushLocalFrame(4) == JNI_OK) {
        jclass type = env->GetObjectClass(thrown);
        jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
        jobject described = toString != nullptr ? env->CallObjectMethod(thrown, toString) : nullptr;
        if (env->ExceptionCheck()) {
            // The toString call or its lookup may throw as well; the log line then goes out
            // without the detail.
            env->ExceptionClear();
        } else if (described != nullptr) {
            text += ": " + FromJavaString(env, static_cast<jstring>(described));
        }
        env->PopLocalFrame(nullptr);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(thrown);
    PlatformLog(LogSeverity::Warning, text);
    return true;
}

}  // namespace engine::jni
