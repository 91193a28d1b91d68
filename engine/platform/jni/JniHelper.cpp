/*
 * Gives native threads access to Java: an environment for the calling thread, classes and methods
 * looked up by name, and strings converted between UTF-16 and UTF-8. setJavaVM has to come first,
 * since without a VM getEnv returns null and the lookups fail. Method lookups go through
 * findClass, which tries its cache, then FindClass, then the remembered class loader. Cache and
 * loader are shared between threads under one mutex, while the VM pointer is atomic. Java
 * exceptions raised by failed lookups are cleared and reported as null or false.
 */
#include "engine/platform/jni/JniHelper.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// Classes found so far (global references) and the loader asked for classes
// FindClass cannot see. Under g_mutex.
std::mutex g_mutex;
// Global references, because a local one is valid only on its own thread and only until the native
// call returns.
std::unordered_map<std::string, jclass> g_classes;
jobject g_loader = nullptr;
jmethodID g_loadClass = nullptr;

// Detaches, when its thread ends, a thread that getEnv() attached.
struct ThreadAttachment {
    // Stays null on a thread that was attached by someone else, so such a thread is not detached
    // here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

constexpr char32_t kReplacement = 0xFFFD;

// Cuts the code point into groups of six bits behind a lead byte that tells the length: U+20AC
// becomes E2 82 AC. Surrogates must be replaced before the call, as utf16ToUtf8 does.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// The class loader to remember at start-up: the calling thread's context loader.
jobject contextClassLoader(JNIEnv* env) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (JniHelper::clearException(env) || threadClass == nullptr) return nullptr;
    // Handed back as a local reference, which the caller deletes.
    jobject loader = nullptr;
    jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jmethodID getLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    if (!JniHelper::clearException(env) && current != nullptr && getLoader != nullptr) {
        jobject thread = env->CallStaticObjectMethod(threadClass, current);
        if (!JniHelper::clearException(env) && thread != nullptr) {
            loader = env->CallObjectMethod(thread, getLoader);
            if (JniHelper::clearException(env)) loader = nullptr;
        }
        if (thread != nullptr) env->DeleteLocalRef(thread);
    }
    env->DeleteLocalRef(threadClass);
    return loader;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    JavaVM* previous = g_vm.exchange(vm);
    // Setting the same VM again keeps the classes already found.
    if (previous != vm) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_classes.clear();  // references of another VM are of no use
        g_loader = nullptr;
        g_loadClass = nullptr;
    }
    // The lock is released by now, as it must be: setClassLoader takes g_mutex itself, and a
    // std::mutex cannot be locked twice by one thread.
    JNIEnv* env = getEnv();
    if (env == nullptr) return;
    jobject loader = contextClassLoader(env);
    // Without a context loader, one set earlier for the same VM stays in use.
    if (loader != nullptr) {
        setClassLoader(loader);
        env->DeleteLocalRef(loader);
    }
}

JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

void JniHelper::setClassLoader(jobject loader) {
    JNIEnv* env = getEnv();
    if (env == nullptr) return;
    jobject global = nullptr;
    jmethodID loadClass = nullptr;
    // A null loader skips this block, and the code below then just forgets the old one.
    if (loader != nullptr) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        if (loaderClass != nullptr) {
            loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
            env->DeleteLocalRef(loaderClass);
        }
        clearException(env);
        // Made only when loadClass was found, so g_loader and g_loadClass are either both set or
        // both null.
        if (loadClass != nullptr) global = env->NewGlobalRef(loader);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_loader != nullptr) env->DeleteGlobalRef(g_loader);
    g_loader = global;
    g_loadClass = global != nullptr ? loadClass : nullptr;
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
    if (vm == nullptr) return nullptr;
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; other errors, such as an unsupported JNI
    // version, end here.
    if (rc != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("viduv-native"), nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    // Arms the thread-local destructor, which detaches the thread when it ends. Until then it
    // stays attached, so later calls return early through GetEnv.
    t_attachment.vm = vm;
    return env;
}

// True when an exception was pending. Most JNI functions must not be called while one is, so this
// follows each call that may throw and comes before the next use of env.
bool JniHelper::clearException(JNIEnv* env, bool describe) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    if (describe) env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

// The result is a global reference owned by the cache; callers must not delete it. Failures are
// not cached, so a class that was missing is looked for again on the next call.
jclass JniHelper::findClass(const char* className) {
    // JNI names use slashes; a dotted name would be found only through the loader.
    if (className == nullptr || std::strchr(className, '.') != nullptr) return nullptr;
    JNIEnv* env = getEnv();
    if (env == nullptr) return nullptr;
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto it = g_classes.find(className);
        if (it != g_classes.end()) return it->second;
        // A local reference of its own, taken under the lock, keeps the loader alive if
        // setClassLoader drops the global one meanwhile.
        if (g_loader != nullptr) loader = env->NewLocalRef(g_loader);
        loadClass = g_loadClass;
    }

    // Done without the lock: loading a class can run Java code, and if that came back into
    // findClass it would deadlock.
    jclass local = env->FindClass(className);
    if (clearException(env)) local = nullptr;
    // On a thread attached from native code FindClass searches only the system class loader, which
    // on Android does not know the application's classes.
    if (local == nullptr && loader != nullptr) {
        std::string binaryName = className;
        // ClassLoader.loadClass wants dots: java/lang/String becomes java.lang.String.
        for (char& c : binaryName) {
            if (c == '/') c = '.';
        }
        jstring name = newString(env, binaryName);
        if (name != nullptr) {
            local = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
            if (clearException(env)) local = nullptr;
            env->DeleteLocalRef(name);
        }
    }
    if (loader != nullptr) env->DeleteLocalRef(loader);
    if (local == nullptr) return nullptr;

    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (global == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    // When two threads found the same class at once, emplace keeps the first entry and both return
    // that reference.
    const auto [it, added] = g_classes.emplace(className, global);
    if (!added) env->DeleteGlobalRef(global);  // another thread was quicker
    return it->second;
}

// Writes to info only on success. The class reference put there is the cached one, so it is not
// the caller's to delete.
bool JniHelper::find(JniMethodInfo& info, const char* className, const char* name, const char* signature,
                     bool isStatic) {
    if (name == nullptr || signature == nullptr) return false;
    jclass cls = findClass(className);
    if (cls == nullptr) return false;
    JNIEnv* env = getEnv();
    // JNI looks up static and instance methods separately; asking for the wrong kind raises
    // NoSuchMethodError, which is cleared below and returned as false.
    jmethodID method = isStatic ? env->GetStaticMethodID(cls, name, signature) : env->GetMethodID(cls, name, signature);
    if (clearException(env) || method == nullptr) return false;
    info.env = env;
    info.classRef = cls;
    info.method = method;
    return true;
}

bool JniHelper::findStaticMethod(JniMethodInfo& info, const char* className, const char* name,
                                 const char* signature) {
    return find(info, className, name, signature, /*isStatic=*/true);
}

bool JniHelper::findMethod(JniMethodInfo& info, const char* className, const char* name, const char* signature) {
    return find(info, className, name, signature, /*isStatic=*/false);
}

// Reads the UTF-16 units and converts them here, because JNI's own UTF functions use modified
// UTF-8, which writes characters above U+FFFF as two encoded surrogates and the zero character as
// two bytes.
std::string JniHelper::toUtf8(JNIEnv* env, jstring string) {
    if (env == nullptr || string == nullptr) return {};
    const jsize length = env->GetStringLength(string);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (clearException(env)) return {};
    return utf16ToUtf8(units.data(), units.size());
}

// Returns a local reference for the caller to delete, or null on failure. The length is passed
// along, so zero characters inside the text survive.
jstring JniHelper::newString(JNIEnv* env, const std::string& utf8) {
    if (env == nullptr) return nullptr;
    const std::u16string units = utf8ToUtf16(utf8);
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (clearException(env)) return nullptr;
    return result;
}

std::string JniHelper::utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        // A high surrogate counts only with a low one right after it: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600. A half on its own becomes U+FFFD in the next branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string JniHelper::utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes: four bytes make
    // two units at most.
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t size = utf8.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length of the sequence and the range allowed for its second byte
        // (which rules out overlong forms, surrogates and values past U+10FFFF).
        size_t need = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            // ED A0 80 would spell the surrogate U+D800, so the second byte may not go above 9F
            // here.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // No sequence starts with this byte: it is a stray continuation byte, C0, C1, or F5
            // and above. It alone is replaced.
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool valid = true;
        for (size_t k = 0; k < need; ++k, ++j) {
            const unsigned char lo = k == 0 ? low : 0x80;
            const unsigned char hi = k == 0 ? high : 0xBF;
            if (j >= size || bytes[j] < lo || bytes[j] > hi) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
            c = (c << 6) | (bytes[j] & 0x3F);
        }
        if (valid) {
            appendUtf16(out, c);
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
        }
        // In E2 82 41 the 41 breaks the sequence: one U+FFFD stands for the first two bytes and
        // the 41 is then read as the letter A. As j starts at i + 1, the loop always moves on.
        i = j;  // past the sequence, or at the first byte that broke it
    }
    return out;
}

}  // namespace engine
