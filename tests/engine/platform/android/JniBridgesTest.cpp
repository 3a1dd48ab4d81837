// The Android bridges' native side in a real JVM (under -Xcheck:jni) against Java stand-ins of
// the app's bridge classes: threads, order, rewards, text, local references.
#include <gtest/gtest.h>
#include <jni.h>

#include <dlfcn.h>
#include <atomic>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/DispatchQueue.h"
#include "engine/core/Log.h"
#include "engine/platform/android/Jni.h"
#include "engine/platform/android/JniAdSdk.h"
#include "engine/platform/android/JniAudioFocus.h"
#include "engine/platform/android/JniInsetsBridge.h"
#include "engine/platform/android/JniNatives.h"
#include "engine/platform/android/JniPlatformServices.h"
#include "engine/platform/android/JniToastBridge.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

using namespace engine;
using namespace engine::jni;

// Everything the VM prints (-Xcheck:jni's warnings among it) comes through this hook.
std::mutex g_logMutex;
std::string g_vmLog;

jint JNICALL VmPrint(FILE*, const char* format, va_list args) {
    char buffer[2048];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard lock(g_logMutex);
    g_vmLog.append(buffer, n < 0 ? 0 : std::min<std::size_t>(n, sizeof buffer - 1));
    return n;
}

std::string TakeVmLog() {
    std::lock_guard lock(g_logMutex);
    std::string log;
    log.swap(g_vmLog);
    return log;
}

// Accents, CJK, an emoji outside the BMP and a NUL: the same text as Texts.FAILURE.
const std::string kText(
    "\xC3\x89"
    "chec \xE5\xBA\x83\xE5\x91\x8A \xF0\x9F\x98\x80\0!",
    20);
const char* const kTextCodePoints =
    "U+00C9 U+0063 U+0068 U+0065 U+0063 U+0020 U+5E83 U+544A U+0020 U+1F600 U+0000 U+0021";

JNIEnv* MainEnv() {
    void* env = nullptr;
    return Vm()->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
}

// One VM for the process (a VM cannot be made twice): the Java classes compiled into the build
// tree, the bridges' natives registered on them.
class VmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + PLUGBOARD_JNI_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&VmPrint)},
        };
        JavaVMInitArgs args{JNI_VERSION_1_8, static_cast<jint>(std::size(options)), options,
                            JNI_FALSE};
        JavaVM* vm = nullptr;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm, &env, &args), JNI_OK) << TakeVmLog();
        SetVm(vm);
        JNIEnv* e = static_cast<JNIEnv*>(env);
        LocalFrame frame(e, 4);
        jclass ad = e->FindClass("com/plugboard/game/AdNetworkBridge");
        jclass insets = e->FindClass("com/plugboard/game/InsetsBridge");
        jclass focus = e->FindClass("com/plugboard/game/AudioFocusBridge");
        ASSERT_FALSE(TakeException(e, "FindClass")) << "stand-ins missing from the class path";
        ASSERT_TRUE(RegisterBridgeNatives(e, ad, insets, focus));
    }
};

const auto* const g_vmEnvironment = ::testing::AddGlobalTestEnvironment(new VmEnvironment);

class JniBridgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Vm(), nullptr);
        env = MainEnv();
        ASSERT_NE(env, nullptr);
        TakeVmLog();
    }
    // The main thread never returns to Java, so each test's own locals go with its frame; what
    // the bridges make is theirs to free, and -Xcheck:jni says when they do not.
    void TearDown() override {
        EXPECT_FALSE(env->ExceptionCheck());
        const std::string log = TakeVmLog();
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    }

    // A new stand-in of the class, as a local of the caller's frame.
    jobject New(const char* name) {
        jclass type = env->FindClass(name);
        jobject object = env->NewObject(type, env->GetMethodID(type, "<init>", "()V"));
        env->DeleteLocalRef(type);
        EXPECT_FALSE(TakeException(env, name));
        return object;
    }
    jmethodID Method(jobject object, const char* name, const char* signature) {
        jclass type = env->GetObjectClass(object);
        jmethodID id = env->GetMethodID(type, name, signature);
        env->DeleteLocalRef(type);
        EXPECT_NE(id, nullptr) << name;
        return id;
    }
    template <typename... Args>
    void CallVoid(jobject object, const char* name, const char* signature, Args... args) {
        env->CallVoidMethod(object, Method(object, name, signature), args...);
        EXPECT_FALSE(TakeException(env, name)) << name;
    }
    // ASCII answers (descriptions) from a Java method returning String.
    template <typename... Args>
    std::string CallString(jobject object, const char* name, Args... args) {
        LocalFrame frame(env, 2);
        auto text = static_cast<jstring>(
            env->CallObjectMethod(object, Method(object, name, "()Ljava/lang/String;"), args...));
        EXPECT_FALSE(TakeException(env, name)) << name;
        return FromJavaString(env, text);
    }
    template <typename T>
    T Checked(JNIEnv* e, T value) {
        EXPECT_FALSE(TakeException(e, "a call into Java"));
        return value;
    }
    jlong NativeHandle(jobject bridge) {
        return Checked(env, env->CallLongMethod(bridge, Method(bridge, "nativeHandle", "()J")));
    }
    std::string Describe(jstring s) {
        LocalFrame frame(env, 2);
        jclass texts = env->FindClass("com/plugboard/game/Texts");
        jmethodID describe =
            env->GetStaticMethodID(texts, "describe", "(Ljava/lang/String;)Ljava/lang/String;");
        auto out = static_cast<jstring>(env->CallStaticObjectMethod(texts, describe, s));
        EXPECT_FALSE(TakeException(env, "describe"));
        return FromJavaString(env, out);
    }
    jstring StaticText(const char* field) {
        jclass texts = env->FindClass("com/plugboard/game/Texts");
        jfieldID id = env->GetStaticFieldID(texts, field, "Ljava/lang/String;");
        auto s = static_cast<jstring>(env->GetStaticObjectField(texts, id));
        env->DeleteLocalRef(texts);
        return s;
    }

    JNIEnv* env = nullptr;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST(JniTextTest, Utf8AndUtf16ConvertBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xC3\xA9\xE5\xBA\x83", u"\u00e9\u5e83"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},          // outside the BMP: a pair
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},          // the last code point
        {"\xEF\xBF\xBF\xE0\xA0\x80", u"\uFFFF\u0800"},  // edges of 3 bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(JniTextTest, MalformedTextBecomesReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const std::pair<std::string, std::string> fromUtf8[] = {
        {"a\x80z", "a" + r + "z"},  // a stray continuation byte
        {"a\xC3", "a" + r},         // cut short at the end
        {"\xE5\xBAz", r + "z"},     // cut short before ASCII
        {"\xC0\xAF", r},            // overlong '/'
        {"\xED\xA0\x80", r},        // a surrogate written as UTF-8
        {"\xF4\x90\x80\x80", r},    // past U+10FFFF
        {"\xFF", r},                // never a lead byte
    };
    for (const auto& [in, out] : fromUtf8)
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(in)), out) << in;
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x" + r + "y");  // a lone high half
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), r);                // a lone low half
    EXPECT_EQ(Utf16ToUtf8(u"\xD800"), r);                // a high half at the end
}

TEST_F(JniBridgesTest, TextCrossesIntoJavaAndBackIntact) {
    LocalFrame frame(env, 8);
    jstring toJava = ToJavaString(env, kText);
    ASSERT_NE(toJava, nullptr);
    EXPECT_EQ(env->GetStringLength(toJava), 13);  // the emoji as two units, the NUL kept
    EXPECT_EQ(Describe(toJava), kTextCodePoints);

    EXPECT_EQ(FromJavaString(env, StaticText("FAILURE")), kText);
    EXPECT_EQ(FromJavaString(env, StaticText("BROKEN")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(FromJavaString(env, nullptr), "");
    // Java's own modified UTF-8 would have made other bytes of the emoji and the NUL.
    const char* modified = env->GetStringUTFChars(toJava, nullptr);
    EXPECT_NE(std::string(modified), kText);
    env->ReleaseStringUTFChars(toJava, modified);
}

// Android finds the natives by name in the app's library, not through RegisterNatives: every
// native method the Java classes declare has an exported entry point of its JNI name.
TEST_F(JniBridgesTest, EveryJavaNativeHasAnExportedEntryPoint) {
    LocalFrame frame(env, 8);
    jclass texts = env->FindClass("com/plugboard/game/Texts");
    jmethodID nativeNames =
        env->GetStaticMethodID(texts, "nativeNames", "(Ljava/lang/String;)Ljava/lang/String;");
    const std::pair<const char*, int> classes[] = {{"com.plugboard.game.AdNetworkBridge", 9},
                                                   {"com.plugboard.game.InsetsBridge", 1},
                                                   {"com.plugboard.game.AudioFocusBridge", 1},
                                                   {"com.plugboard.game.ToastBridge", 0}};
    for (const auto& [name, count] : classes) {
        auto names = static_cast<jstring>(
            Checked(env, env->CallStaticObjectMethod(texts, nativeNames, ToJavaString(env, name))));
        std::istringstream lines(FromJavaString(env, names));
        int found = 0;
        for (std::string symbol; std::getline(lines, symbol); ++found)
            EXPECT_NE(dlsym(RTLD_DEFAULT, symbol.c_str()), nullptr) << symbol;
        EXPECT_EQ(found, count) << name;
    }
}

TEST_F(JniBridgesTest, ThreadsAttachForTheScopeAndDetachAfter) {
    {
        ScopedAttach onMain;
        EXPECT_EQ(onMain.env(), env);
        EXPECT_FALSE(onMain.attachedHere());  // the VM's own thread stays attached
    }
    EXPECT_EQ(MainEnv(), env);

    LocalFrame frame(env, 4);
    jclass texts = env->FindClass("com/plugboard/game/Texts");
    jmethodID liveThreads = env->GetStaticMethodID(texts, "liveThreads", "(Ljava/lang/String;)I");
    jmethodID threadName =
        env->GetStaticMethodID(texts, "currentThreadName", "()Ljava/lang/String;");
    auto globalTexts = static_cast<jclass>(env->NewGlobalRef(texts));
    auto ours = static_cast<jstring>(env->NewGlobalRef(ToJavaString(env, "plugboard-test")));
    EXPECT_EQ(Checked(env, env->CallStaticIntMethod(texts, liveThreads, ours)), 0);

    for (int i = 0; i < 20; ++i) {
        std::thread([&] {
            void* unused = nullptr;
            EXPECT_EQ(Vm()->GetEnv(&unused, JNI_VERSION_1_6), JNI_EDETACHED);
            {
                ScopedAttach outer("plugboard-test");
                ASSERT_NE(outer.env(), nullptr);
                EXPECT_TRUE(outer.attachedHere());
                JNIEnv* e = outer.env();
                {
                    LocalFrame inner(e, 2);
                    auto name =
                        static_cast<jstring>(e->CallStaticObjectMethod(globalTexts, threadName));
                    EXPECT_FALSE(TakeException(e, "currentThreadName"));
                    EXPECT_EQ(FromJavaString(e, name), "plugboard-test");
                    EXPECT_EQ(Checked(e, e->CallStaticIntMethod(globalTexts, liveThreads, ours)),
                              1);
                }
                {
                    ScopedAttach nested;
                    EXPECT_EQ(nested.env(), e);
                    EXPECT_FALSE(nested.attachedHere());
                }
                EXPECT_EQ(Vm()->GetEnv(&unused, JNI_VERSION_1_6), JNI_OK);
            }
            EXPECT_EQ(Vm()->GetEnv(&unused, JNI_VERSION_1_6), JNI_EDETACHED);
        }).join();
    }
    // Every attached thread left the VM's list again.
    EXPECT_EQ(Checked(env, env->CallStaticIntMethod(texts, liveThreads, ours)), 0);
    env->DeleteGlobalRef(globalTexts);
    env->DeleteGlobalRef(ours);
}

// The game's side of one request: what reached it, and on which thread.
struct AdTrace {
    std::vector<std::string> events;
    int rewards = 0;
    bool offMain = false;

    VideoAdCallbacks For(int placementId, std::thread::id mainThread) {
        auto note = [this, placementId, mainThread](std::string what) {
            if (std::this_thread::get_id() != mainThread) offMain = true;
            events.push_back(std::to_string(placementId) + " " + what);
        };
        VideoAdCallbacks c;
        c.shown = [note] { note("shown"); };
        c.showFailed = [note](int code, const std::string& message) {
            note("failed " + std::to_string(code) + " " + message);
        };
        c.clicked = [note] { note("clicked"); };
        c.completed = [note] { note("completed"); };
        c.skipClicked = [note] { note("skip"); };
        c.rewarded = [this, note] {
            ++rewards;
            note("rewarded");
        };
        c.closed = [note] { note("closed"); };
        return c;
    }
};

TEST_F(JniBridgesTest, AdCallbacksReachTheMainThreadInOrder) {
    LocalFrame frame(env, 8);
    jobject bridge = New("com/plugboard/game/AdNetworkBridge");
    DispatchQueue queue;
    auto sdk = JniAdSdk::Create(env, bridge, &queue);
    ASSERT_NE(sdk, nullptr);
    EXPECT_NE(sdk->CurrentActivity(), 0u);
    std::mutex postersMutex;
    std::set<std::thread::id> posters;
    queue.SetWakeHook([&] {
        std::lock_guard lock(postersMutex);
        posters.insert(std::this_thread::get_id());
    });

    int initialised = 0;
    sdk->Initialize(sdk->ApplicationContext(sdk->CurrentActivity()), "key-\xC3\xA9\xF0\x9F\x98\x80",
                    {[&] { ++initialised; }, [&](int, const std::string&) { ADD_FAILURE(); }});
    AdTrace trace;
    CallVoid(bridge, "setScript", "(Ljava/lang/String;)V",
             ToJavaString(env, "shown clicked completed rewarded closed"));
    sdk->ShowVideoAd(1, trace.For(1, mainThread));
    CallVoid(bridge, "setScript", "(Ljava/lang/String;)V", ToJavaString(env, "shown skip closed"));
    sdk->ShowVideoAd(2, trace.For(2, mainThread));
    CallVoid(bridge, "setScript", "(Ljava/lang/String;)V", ToJavaString(env, "failed"));
    sdk->ShowVideoAd(1, trace.For(1, mainThread));
    CallVoid(bridge, "await", "()V");

    // Made on the network's thread, but nothing reached the game before the main thread drained.
    EXPECT_EQ(initialised, 0);
    EXPECT_TRUE(trace.events.empty());
    EXPECT_FALSE(queue.Empty());
    queue.Drain();
    EXPECT_EQ(initialised, 1);
    EXPECT_FALSE(trace.offMain);
    const std::vector<std::string> expected = {
        "1 shown", "1 clicked", "1 completed", "1 rewarded",          "1 closed",
        "2 shown", "2 skip",    "2 closed",    "1 failed 3 " + kText,
    };
    EXPECT_EQ(trace.events, expected);
    {
        std::lock_guard lock(postersMutex);
        EXPECT_EQ(posters.size(), 1u);
        EXPECT_FALSE(posters.contains(mainThread));
    }
    // The key reached Java whole.
    LocalFrame keyFrame(env, 2);
    auto key = static_cast<jstring>(Checked(
        env, env->CallObjectMethod(bridge, Method(bridge, "lastKey", "()Ljava/lang/String;"))));
    EXPECT_EQ(Describe(key), "U+006B U+0065 U+0079 U+002D U+00E9 U+1F600");
}

TEST_F(JniBridgesTest, ARewardIsPaidOncePerRequest) {
    struct Case {
        std::vector<std::string> scripts;  // one request each, in turn
        std::vector<int> rewards;          // paid to each request
    };
    const Case cases[] = {
        {{"shown completed rewarded closed"}, {1}},
        {{"shown rewarded rewarded completed closed rewarded"}, {1}},  // reported again
        {{"shown completed closed rewarded"}, {1}},                    // after the close
        {{"shown closed"}, {0}},                                       // closed early
        {{"failed rewarded"}, {0}},                                    // never shown
        {{"shown closed", "shown completed rewarded closed"}, {0, 1}},
        {{"shown completed closed", "rewarded shown closed"}, {1, 0}},  // late, before the next
        {{"shown rewarded closed", "shown rewarded closed rewarded"}, {1, 1}},
    };
    LocalFrame frame(env, 8);
    jobject bridge = New("com/plugboard/game/AdNetworkBridge");
    for (const Case& c : cases) {
        DispatchQueue queue;
        auto sdk = JniAdSdk::Create(env, bridge, &queue);
        ASSERT_NE(sdk, nullptr);
        std::vector<AdTrace> traces(c.scripts.size());
        for (std::size_t i = 0; i < c.scripts.size(); ++i) {
            LocalFrame each(env, 2);
            CallVoid(bridge, "setScript", "(Ljava/lang/String;)V", ToJavaString(env, c.scripts[i]));
            sdk->ShowVideoAd(7, traces[i].For(7, mainThread));
        }
        CallVoid(bridge, "await", "()V");
        queue.Drain();
        for (std::size_t i = 0; i < c.scripts.size(); ++i)
            EXPECT_EQ(traces[i].rewards, c.rewards[i]) << c.scripts[0] << " / request " << i;
    }
}

TEST_F(JniBridgesTest, AdFailuresAreAnsweredOnTheMainThreadOnly) {
    LocalFrame frame(env, 8);
    jobject bridge = New("com/plugboard/game/AdNetworkBridge");
    DispatchQueue queue;
    auto sdk = JniAdSdk::Create(env, bridge, &queue);
    ASSERT_NE(sdk, nullptr);

    CallVoid(bridge, "setInitFails", "(Z)V", JNI_TRUE);
    std::vector<std::string> init;
    sdk->Initialize(
        0, "k",
        {[&] { init.push_back("ok"); },
         [&](int code, const std::string& m) { init.push_back(std::to_string(code) + " " + m); }});
    // An ad of the placement on the screen, then Java itself throws for the next one: the
    // exception is cleared, the game hears of it only later, and only the new request fails.
    AdTrace onScreen, thrown;
    CallVoid(bridge, "setScript", "(Ljava/lang/String;)V", ToJavaString(env, "shown"));
    sdk->ShowVideoAd(4, onScreen.For(4, mainThread));
    CallVoid(bridge, "setScript", "(Ljava/lang/String;)V", ToJavaString(env, "throw"));
    sdk->ShowVideoAd(4, thrown.For(4, mainThread));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(thrown.events.empty());
    CallVoid(bridge, "await", "()V");
    queue.Drain();
    EXPECT_EQ(init, std::vector<std::string>{"509 " + kText});
    ASSERT_EQ(thrown.events.size(), 1u);
    EXPECT_TRUE(thrown.events[0].starts_with("4 failed -1 ")) << thrown.events[0];
    const jlong handle = NativeHandle(bridge);
    JniAdSdk::FromJava(handle, AdEvent::Closed, 4, 0, {});
    queue.Drain();
    EXPECT_EQ(onScreen.events, (std::vector<std::string>{"4 shown", "4 closed"}));

    // Callbacks nobody asked for, a second init answer: dropped.
    JniAdSdk::FromJava(handle, AdEvent::Closed, 4, 0, {});
    JniAdSdk::FromJava(handle, AdEvent::Initialised, 0, 0, {});
    queue.Drain();
    EXPECT_EQ(onScreen.events.size(), 2u);
    EXPECT_EQ(thrown.events.size(), 1u);
    EXPECT_EQ(init.size(), 1u);

    // No network plugged in (null), or an object that is not one: the stand-in card stays.
    EXPECT_EQ(JniAdSdk::Create(env, nullptr, nullptr), nullptr);
    EXPECT_EQ(JniAdSdk::Create(env, New("com/plugboard/game/Texts"), nullptr), nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniBridgesTest, CallbacksAfterTheSdkIsGoneDoNothing) {
    LocalFrame frame(env, 8);
    jobject bridge = New("com/plugboard/game/AdNetworkBridge");
    DispatchQueue queue;
    auto sdk = JniAdSdk::Create(env, bridge, &queue);
    ASSERT_NE(sdk, nullptr);
    AdTrace trace;
    sdk->ShowVideoAd(1, trace.For(1, mainThread));
    CallVoid(bridge, "await", "()V");
    const jlong handle = NativeHandle(bridge);
    EXPECT_NE(handle, 0);
    sdk.reset();
    // Java was told, what was queued finds nothing, and a late callback posts nothing.
    EXPECT_EQ(NativeHandle(bridge), 0);
    EXPECT_FALSE(queue.Empty());
    queue.Drain();
    JniAdSdk::FromJava(handle, AdEvent::Rewarded, 1, 0, {});
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(trace.events.empty());
}

TEST_F(JniBridgesTest, ToastsReachJavaInOrderAndIntact) {
    LocalFrame frame(env, 4);
    jobject sink = New("com/plugboard/game/ToastBridge");
    auto toasts = JniToastBridge::Create(env, sink);
    ASSERT_NE(toasts, nullptr);
    toasts->Show(toasts->CurrentActivity(), kText, ToastDuration::Long);
    std::thread([&] {  // our own thread: attached for the call, detached after
        toasts->Show(toasts->CurrentActivity(), "ok", ToastDuration::Short);
        void* unused = nullptr;
        EXPECT_EQ(Vm()->GetEnv(&unused, JNI_VERSION_1_6), JNI_EDETACHED);
    })
        .join();
    EXPECT_EQ(CallString(sink, "shown"),
              std::string(kTextCodePoints) + " long\nU+006F U+006B short");
    EXPECT_EQ(JniToastBridge::Create(env, New("com/plugboard/game/Texts")), nullptr);
}

TEST(JniInsetsTest, SafeAreaIsTheLargerOfBarsAndCutoutPerEdge) {
    struct Case {
        SafeInsets bars, cutout, safe;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{80, 0, 48, 0}, {0, 0, 0, 0}, {80, 0, 48, 0}},
        {{80, 0, 48, 0}, {120, 0, 0, 0}, {120, 0, 48, 0}},  // a notch below the status bar
        {{24, 0, 48, 0}, {0, 90, 0, 0}, {24, 90, 48, 0}},   // landscape cut-out at the side
        {{-5, 10, 0, -1}, {0, -20, 0, 0}, {0, 10, 0, 0}},   // never negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeAreaOf(c.bars, c.cutout), c.safe)
            << c.bars.top << "," << c.cutout.top << "," << c.bars.right;
}

TEST_F(JniBridgesTest, InsetsReachThePlatformOnTheMainThread) {
    LocalFrame frame(env, 4);
    jobject source = New("com/plugboard/game/InsetsBridge");
    HeadlessPlatform platform;
    platform.SetSafeAreaInsets({1, 1, 1, 1});
    DispatchQueue queue;
    auto insets = JniInsetsBridge::Create(env, source, platform, &queue);
    ASSERT_NE(insets, nullptr);
    // Java reports what it has as soon as it has the handle.
    CallVoid(source, "await", "()V");
    EXPECT_EQ(platform.SafeAreaInsets(), (SafeInsets{1, 1, 1, 1}));
    queue.Drain();
    EXPECT_EQ(platform.SafeAreaInsets(), (SafeInsets{}));
    CallVoid(source, "change", "(IIIIIIII)V", 80, 0, 48, 0, 120, 0, 0, 0);
    CallVoid(source, "change", "(IIIIIIII)V", 24, 0, 48, 0, 0, 90, 0, 0);
    CallVoid(source, "await", "()V");
    EXPECT_EQ(platform.SafeAreaInsets(), (SafeInsets{}));
    queue.Drain();
    EXPECT_EQ(platform.SafeAreaInsets(), (SafeInsets{24, 90, 48, 0}));  // the newest wins
    insets.reset();
    CallVoid(source, "change", "(IIIIIIII)V", 5, 5, 5, 5, 0, 0, 0, 0);
    CallVoid(source, "await", "()V");
    EXPECT_TRUE(queue.Empty());
}

TEST(JniAudioFocusTest, GainsLetGoAndLossesHold) {
    const std::pair<int, std::optional<bool>> cases[] = {
        {1, false},        {2, false},        {3, false},
        {4, false},                                        // AUDIOFOCUS_GAIN and transients
        {-1, true},        {-2, true},        {-3, true},  // LOSS, TRANSIENT, CAN_DUCK
        {0, std::nullopt}, {5, std::nullopt}, {-4, std::nullopt},
    };
    for (const auto& [change, held] : cases)
        EXPECT_EQ(HeldFor(change), held) << change;
}

TEST_F(JniBridgesTest, AudioFocusHoldsAndResumesTheMusicOnTheMainThread) {
    LocalFrame frame(env, 4);
    jobject source = New("com/plugboard/game/AudioFocusBridge");
    std::vector<bool> holds;
    bool offMain = false;
    DispatchQueue queue;
    auto focus = JniAudioFocus::Create(
        env, source,
        [&](bool held) {
            if (std::this_thread::get_id() != mainThread) offMain = true;
            holds.push_back(held);
        },
        &queue);
    ASSERT_NE(focus, nullptr);
    const jint changes[] = {-2, -1, 1, -3, 1, 0, 2, -1};
    jintArray array = env->NewIntArray(std::size(changes));
    env->SetIntArrayRegion(array, 0, std::size(changes), changes);
    CallVoid(source, "change", "([I)V", array);
    CallVoid(source, "await", "()V");
    EXPECT_TRUE(holds.empty());
    queue.Drain();
    EXPECT_EQ(holds, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_FALSE(offMain);
}

// The activity's bridges as the game's services, connected from a thread of our own (the window
// loop builds the scene off its main thread): each reaches the game through the main queue, and
// all are let go on disconnect. Without a network the ad SDK already there (the card) stays.
TEST_F(JniBridgesTest, TheActivitysBridgesServeTheGameWhileConnected) {
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "a network plugged in" : "no network");
        LocalFrame frame(env, 16);
        jobject activity = New("com/plugboard/game/PlugboardActivity");
        if (network) CallVoid(activity, "plugNetwork", "()V");
        auto bridge = [&](const char* getter, const char* signature) {
            return Checked(env,
                           env->CallObjectMethod(activity, Method(activity, getter, signature)));
        };
        jobject toastSink = bridge("toastBridge", "()Lcom/plugboard/game/ToastBridge;");
        jobject insetsSource = bridge("insetsBridge", "()Lcom/plugboard/game/InsetsBridge;");
        jobject focusSource = bridge("audioFocusBridge", "()Lcom/plugboard/game/AudioFocusBridge;");
        jobject adNetwork = bridge("adNetworkBridge", "()Lcom/plugboard/game/AdNetworkBridge;");
        auto services = JniPlatformServices::Create(env, activity);
        ASSERT_NE(services, nullptr);
        EXPECT_EQ(services->hasAdNetwork(), network);

        HeadlessPlatform platform;
        auto card = std::make_unique<RecordingAdSdk>();
        const AdSdk* const cardAds = card.get();
        platform.SetAds(std::move(card));
        DispatchQueue queue;
        std::vector<bool> holds;
        const ServiceTargets targets{platform, queue, [&](bool held) { holds.push_back(held); }};
        std::thread([&] {
            services->Connect(targets);
            void* unused = nullptr;
            EXPECT_EQ(Vm()->GetEnv(&unused, JNI_VERSION_1_6), JNI_EDETACHED);
        }).join();

        platform.Toasts().Show(platform.Toasts().CurrentActivity(), "ok", ToastDuration::Short);
        EXPECT_EQ(CallString(toastSink, "shown"), "U+006F U+006B short");
        EXPECT_TRUE(platform.recordedToasts().Take().empty());
        int rewards = 0;
        if (network) {
            EXPECT_NE(&platform.Ads(), cardAds);
            VideoAdCallbacks paid;
            paid.rewarded = [&] { ++rewards; };
            platform.Ads().ShowVideoAd(999000000, paid);
            CallVoid(adNetwork, "await", "()V");
        } else {
            EXPECT_EQ(&platform.Ads(), cardAds);
        }
        const jint lost[] = {-1};
        jintArray changes = env->NewIntArray(1);
        env->SetIntArrayRegion(changes, 0, 1, lost);
        CallVoid(insetsSource, "change", "(IIIIIIII)V", 80, 0, 48, 0, 120, 0, 0, 0);
        CallVoid(focusSource, "change", "([I)V", changes);
        CallVoid(insetsSource, "await", "()V");
        CallVoid(focusSource, "await", "()V");
        EXPECT_EQ(platform.SafeAreaInsets(), (SafeInsets{}));
        EXPECT_TRUE(holds.empty());
        EXPECT_EQ(rewards, 0);
        queue.Drain();
        EXPECT_EQ(platform.SafeAreaInsets(), (SafeInsets{120, 0, 48, 0}));
        EXPECT_EQ(holds, std::vector<bool>{true});
        EXPECT_EQ(rewards, network ? 1 : 0);

        services->Disconnect(platform);
        EXPECT_EQ(&platform.Toasts(), &platform.recordedToasts());
        EXPECT_EQ(&platform.Ads(), network ? &platform.recordedAds() : cardAds);
        if (network) {
            EXPECT_EQ(NativeHandle(adNetwork), 0);
        }
        // Java told: what it reports now reaches nobody.
        CallVoid(insetsSource, "change", "(IIIIIIII)V", 5, 5, 5, 5, 0, 0, 0, 0);
        CallVoid(focusSource, "change", "([I)V", changes);
        CallVoid(insetsSource, "await", "()V");
        CallVoid(focusSource, "await", "()V");
        EXPECT_TRUE(queue.Empty());
    }
    // An activity without the getters gives services with no bridges: the stand-ins stay.
    LocalFrame frame(env, 4);
    EXPECT_EQ(JniPlatformServices::Create(env, nullptr), nullptr);
    auto none = JniPlatformServices::Create(env, New("com/plugboard/game/Texts"));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->hasToasts() || none->hasInsets() || none->hasAudioFocus() ||
                 none->hasAdNetwork());
    HeadlessPlatform platform;
    DispatchQueue queue;
    none->Connect({platform, queue, {}});
    EXPECT_EQ(&platform.Toasts(), &platform.recordedToasts());
    EXPECT_EQ(&platform.Ads(), &platform.recordedAds());
    none->Disconnect(platform);
}

// SDL's main thread never returns to Java: a local leaked per call would pile up for the app's
// whole run. Thousands of every kind of call from this thread, outside any frame of ours, stay
// within the VM's default capacity, which -Xcheck:jni watches.
TEST_F(JniBridgesTest, ManyCallsFromTheMainThreadLeaveNoLocalReferences) {
    jobject adLocal = New("com/plugboard/game/AdNetworkBridge");
    jobject toastLocal = New("com/plugboard/game/ToastBridge");
    jobject insetsLocal = New("com/plugboard/game/InsetsBridge");
    jobject focusLocal = New("com/plugboard/game/AudioFocusBridge");
    HeadlessPlatform platform;
    DispatchQueue queue;
    auto sdk = JniAdSdk::Create(env, adLocal, &queue);
    auto toasts = JniToastBridge::Create(env, toastLocal);
    ASSERT_TRUE(sdk && toasts);
    // Every thrown show is logged: counted here rather than printed a thousand times.
    std::atomic<int> logged{0};
    const LogSink previous = SetLogSink([&](LogSeverity, std::string_view) { ++logged; });
    int rewards = 0;
    VideoAdCallbacks paid;
    paid.rewarded = [&] { ++rewards; };
    for (int i = 0; i < 1000; ++i) {
        toasts->Show(0, kText, ToastDuration::Short);
        sdk->Initialize(0, kText, {});
        sdk->ShowVideoAd(i, paid);
        auto insets = JniInsetsBridge::Create(env, insetsLocal, platform, &queue);
        auto focus = JniAudioFocus::Create(env, focusLocal, {}, &queue);
        ASSERT_TRUE(insets && focus);
        if (i % 100 == 0) queue.Drain();
    }
    {
        LocalFrame frame(env, 4);
        CallVoid(adLocal, "setScript", "(Ljava/lang/String;)V", ToJavaString(env, "throw"));
    }
    for (int i = 0; i < 1000; ++i)
        sdk->ShowVideoAd(i, paid);  // Java throws each time
    CallVoid(adLocal, "await", "()V");
    queue.Drain();
    EXPECT_EQ(rewards, 1000);
    EXPECT_EQ(Checked(env, env->CallIntMethod(toastLocal, Method(toastLocal, "count", "()I"))),
              1000);
    SetLogSink(previous);
    EXPECT_GE(logged.load(), 1000);
    for (jobject o : {adLocal, toastLocal, insetsLocal, focusLocal})
        env->DeleteLocalRef(o);
}

// The check above is only as good as the capture: a leak made on purpose shows in the log.
TEST_F(JniBridgesTest, TheVmLogCatchesALeakOnPurpose) {
    std::thread([] {
        ScopedAttach attach("plugboard-leak");
        for (int i = 0; i < 100; ++i)
            attach.env()->NewStringUTF("leaked");  // freed by the detach
        attach.env()->GetVersion();
    }).join();
    const std::string log = TakeVmLog();
    EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
}

}  // namespace
