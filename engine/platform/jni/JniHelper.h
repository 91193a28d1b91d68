#pragma once
// JNI in one place: the process's JavaVM, the JNIEnv of the calling thread,
// method lookups by class name, calls with their arguments converted, and
// strings converted between Java (UTF-16) and UTF-8. Built only with a JDK
// (VIDUV_HAVE_JNI). Safe to use from any thread.

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// A method found by JniHelper. `env` belongs to the thread that looked the
// method up: use the info on that thread only. `classRef` is a global
// reference owned by JniHelper for the life of the process: never delete it.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classRef = nullptr;
    jmethodID method = nullptr;
};

class JniHelper {
public:
    // Keeps the VM; call it from JNI_OnLoad. It also remembers the calling
    // thread's context class loader, so that the application's classes are
    // found from threads that the VM did not start.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // Replaces the class loader that is asked when FindClass fails (null: none).
    static void setClassLoader(jobject loader);

    // The calling thread's environment, attaching the thread to the VM when
    // needed (it is detached again when the thread ends). Null without a VM.
    static JNIEnv* getEnv();

    // Looks up a static or an instance method (constructors: "<init>") by
    // class name in JNI form ("com/orbelune/jni/JniHelper"), method name and
    // signature.
    // False, with `info` unchanged and no Java exception left pending, when the
    // class or the method does not exist.
    static bool findStaticMethod(JniMethodInfo& info, const char* className, const char* name,
                                 const char* signature);
    static bool findMethod(JniMethodInfo& info, const char* className, const char* name, const char* signature);
    // A global reference to the class, owned by JniHelper; null when missing.
    static jclass findClass(const char* className);

    // Calls the method with arguments of these C++ types: bool, integers of 32
    // bits or less (int), 64-bit integers (long), float, double, const char* and
    // std::string (passed as new Java strings, released after the call), and
    // any jobject. R is void, bool, int, std::int64_t, float, double,
    // std::string, or jobject (a local reference the caller must delete). A Java
    // exception thrown by the method is printed to stderr and cleared; the
    // result is then R{}.
    template <typename R = void, typename... Args>
    static R callStatic(const JniMethodInfo& info, const Args&... args);
    template <typename R = void, typename... Args>
    static R call(const JniMethodInfo& info, jobject object, const Args&... args);

    // Java string to UTF-8 ("" for null). Characters beyond the BMP become
    // 4-byte sequences and NUL a 0 byte (not JNI's "modified UTF-8").
    static std::string toUtf8(JNIEnv* env, jstring string);
    // UTF-8 to a new Java string (a local reference), null when out of memory.
    static jstring newString(JNIEnv* env, const std::string& utf8);

    // The conversions themselves. Unpaired surrogates and invalid UTF-8 each
    // become U+FFFD (one per maximal invalid subsequence).
    static std::string utf16ToUtf8(const char16_t* text, size_t length);
    static std::u16string utf8ToUtf16(const std::string& utf8);

    // True when a Java exception was pending; it is cleared, and printed to
    // stderr first when `describe`.
    static bool clearException(JNIEnv* env, bool describe = false);

private:
    // The jvalue array of one call; frees the Java strings it made.
    class Arguments {
    public:
        explicit Arguments(JNIEnv* env) : env_(env) {}
        ~Arguments() {
            for (jobject ref : locals_) env_->DeleteLocalRef(ref);
        }
        Arguments(const Arguments&) = delete;
        Arguments& operator=(const Arguments&) = delete;

        template <typename T>
        void add(const T& value);
        const jvalue* data() const { return values_.empty() ? nullptr : values_.data(); }

    private:
        JNIEnv* env_;
        std::vector<jvalue> values_;
        std::vector<jobject> locals_;
    };

    template <typename R>
    static R invoke(JNIEnv* env, jclass cls, jobject object, jmethodID method, const jvalue* args);
    static bool find(JniMethodInfo& info, const char* className, const char* name, const char* signature,
                     bool isStatic);

    template <typename>
    static constexpr bool kUnsupported = false;
};

template <typename T>
void JniHelper::Arguments::add(const T& value) {
    using V = std::decay_t<T>;
    jvalue v{};
    if constexpr (std::is_same_v<V, bool>) {
        v.z = value ? JNI_TRUE : JNI_FALSE;
    } else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4) {
        v.i = static_cast<jint>(value);
    } else if constexpr (std::is_integral_v<V> && sizeof(V) == 8) {
        v.j = static_cast<jlong>(value);
    } else if constexpr (std::is_same_v<V, float>) {
        v.f = value;
    } else if constexpr (std::is_same_v<V, double>) {
        v.d = value;
    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
        v.l = nullptr;
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
        v.l = newString(env_, value);  // a string literal
        if (v.l != nullptr) locals_.push_back(v.l);
    } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
        v.l = value != nullptr ? newString(env_, value) : nullptr;
        if (v.l != nullptr) locals_.push_back(v.l);
    } else if constexpr (std::is_same_v<V, std::string>) {
        v.l = newString(env_, value);
        if (v.l != nullptr) locals_.push_back(v.l);
    } else if constexpr (std::is_convertible_v<V, jobject>) {
        v.l = value;
    } else {
        static_assert(kUnsupported<V>, "JniHelper: unsupported argument type");
    }
    values_.push_back(v);
}

template <typename R>
R JniHelper::invoke(JNIEnv* env, jclass cls, jobject object, jmethodID method, const jvalue* args) {
    const bool isStatic = object == nullptr;
    if constexpr (std::is_void_v<R>) {
        if (isStatic) env->CallStaticVoidMethodA(cls, method, args);
        else env->CallVoidMethodA(object, method, args);
        clearException(env, true);
    } else {
        R result{};
        if constexpr (std::is_same_v<R, bool>) {
            result = (isStatic ? env->CallStaticBooleanMethodA(cls, method, args)
                               : env->CallBooleanMethodA(object, method, args)) != JNI_FALSE;
        } else if constexpr (std::is_same_v<R, int>) {
            result = isStatic ? env->CallStaticIntMethodA(cls, method, args) : env->CallIntMethodA(object, method, args);
        } else if constexpr (std::is_same_v<R, std::int64_t>) {
            result = isStatic ? env->CallStaticLongMethodA(cls, method, args) : env->CallLongMethodA(object, method, args);
        } else if constexpr (std::is_same_v<R, float>) {
            result = isStatic ? env->CallStaticFloatMethodA(cls, method, args) : env->CallFloatMethodA(object, method, args);
        } else if constexpr (std::is_same_v<R, double>) {
            result = isStatic ? env->CallStaticDoubleMethodA(cls, method, args)
                              : env->CallDoubleMethodA(object, method, args);
        } else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, jobject>) {
            jobject returned = isStatic ? env->CallStaticObjectMethodA(cls, method, args)
                                        : env->CallObjectMethodA(object, method, args);
            if (clearException(env, true)) {
                if (returned != nullptr) env->DeleteLocalRef(returned);
                return R{};
            }
            if constexpr (std::is_same_v<R, std::string>) {
                result = toUtf8(env, static_cast<jstring>(returned));
                if (returned != nullptr) env->DeleteLocalRef(returned);
            } else {
                result = returned;
            }
            return result;
        } else {
            static_assert(kUnsupported<R>, "JniHelper: unsupported result type");
        }
        if (clearException(env, true)) return R{};
        return result;
    }
}

template <typename R, typename... Args>
R JniHelper::callStatic(const JniMethodInfo& info, const Args&... args) {
    if (info.env == nullptr || info.classRef == nullptr || info.method == nullptr) return R();
    Arguments list(info.env);
    (list.add(args), ...);
    return invoke<R>(info.env, info.classRef, nullptr, info.method, list.data());
}

template <typename R, typename... Args>
R JniHelper::call(const JniMethodInfo& info, jobject object, const Args&... args) {
    if (info.env == nullptr || info.method == nullptr || object == nullptr) return R();
    Arguments list(info.env);
    (list.add(args), ...);
    return invoke<R>(info.env, info.classRef, object, info.method, list.data());
}

}  // namespace engine
