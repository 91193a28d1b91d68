/*
 * Runs JniHelper against a real Java VM inside the test process and lets the Java class Probe
 * report what arrived on its side. testVm creates the VM on first use and hands it to the helper;
 * the fixture then fetches the JNIEnv, skips the test when there is no VM, and afterwards checks
 * that no Java exception is pending. Most calls go through probe(), which turns a method name and
 * a JNI signature into the JniMethodInfo that callStatic needs. The VM and the helper's class
 * loader outlive a single test, so the loader test first proves that its class cannot be found
 * without the loader.
 */
#include "engine/platform/jni/JniHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// JNI lookups take class names with slashes; the dotted form is one of the failing cases below.
constexpr const char* kProbe = "viduv/jnitest/Probe";
// Lives in a folder that is not on the class path, so only a class loader made for that folder can
// find it.
constexpr const char* kSecret = "viduv/jnitest/hidden/Secret";

// One JVM for the whole program (a process can create only one), with Probe on
// its class path; handed to the helper the way JNI_OnLoad does.
JavaVM* testVm() {
    // A static local is initialised once, so a failed creation is remembered as null and not tried
    // again by the next test.
    static JavaVM* vm = []() -> JavaVM* {
        std::string classPath = std::string("-Djava.class.path=") + VIDUV_JNI_TEST_CLASSES;
        // The option holds a pointer into `classPath`, which therefore has to live until the VM is
        // created. -Xcheck:jni makes the VM check the JNI calls made by the helper and by these
        // tests.
        JavaVMOption options[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xcheck:jni"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped silently.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
        // Must come before any getEnv call, as the helper reaches the VM through this pointer.
        JniHelper::setJavaVM(created);
        return created;
    }();
    return vm;
}

class JniHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp with `env_` still null. TearDown runs all the same, which is
        // why it tests the pointer.
        if (testVm() == nullptr) GTEST_SKIP() << "no JVM could be created";
        env_ = JniHelper::getEnv();
        ASSERT_NE(env_, nullptr);
    }
    void TearDown() override {
        if (env_ != nullptr) {
            // An exception left pending would make most later JNI calls on this thread invalid,
            // and so disturb the tests that follow.
            EXPECT_FALSE(env_->ExceptionCheck()) << "a Java exception was left pending";
        }
    }
    // A static method of Probe, which the test relies on existing.
    JniMethodInfo probe(const char* name, const char* signature) {
        JniMethodInfo info;
        // EXPECT, not ASSERT, because a function that returns a value cannot use the fatal form.
        // After a failed lookup the caller gets the info as the helper left it.
        EXPECT_TRUE(JniHelper::findStaticMethod(info, kProbe, name, signature)) << name << signature;
        return info;
    }

    JNIEnv* env_ = nullptr;
};

TEST_F(JniHelperTest, StaticAndInstanceMethodsAreFoundAndCalledWithTheirArgumentsConverted) {
    const JniMethodInfo add = probe("add", "(II)I");
    EXPECT_EQ(add.env, env_);
    EXPECT_EQ(JniHelper::callStatic<int>(add, 2, 40), 42);
    // 1 << 40 does not fit in 32 bits, so an argument or result cut down to an int would show up
    // here.
    EXPECT_EQ(JniHelper::callStatic<std::int64_t>(probe("twice", "(J)J"), std::int64_t{1} << 40), std::int64_t{1} << 41);
    EXPECT_EQ(JniHelper::callStatic<float>(probe("half", "(F)F"), 3.0f), 1.5f);
    EXPECT_EQ(JniHelper::callStatic<double>(probe("third", "(D)D"), 1.5), 0.5);
    EXPECT_TRUE(JniHelper::callStatic<bool>(probe("not", "(Z)Z"), false));
    EXPECT_FALSE(JniHelper::callStatic<bool>(probe("not", "(Z)Z"), true));
    // A literal nullptr and a null C string both have to arrive as a Java null, not as an empty
    // string.
    EXPECT_TRUE(JniHelper::callStatic<bool>(probe("isNull", "(Ljava/lang/String;)Z"), nullptr));
    EXPECT_TRUE(JniHelper::callStatic<bool>(probe("isNull", "(Ljava/lang/String;)Z"), static_cast<const char*>(nullptr)));

    // A void call has no result to check, so Probe's counter shows that it ran. The count is
    // compared with its earlier value because it need not start at zero.
    const int before = JniHelper::callStatic<int>(probe("touches", "()I"));
    JniHelper::callStatic(probe("touch", "()V"));
    EXPECT_EQ(JniHelper::callStatic<int>(probe("touches", "()I")), before + 1);

    // Instance methods, on an object made through the looked-up constructor.
    JniMethodInfo init;
    // JNI looks up a constructor under the name <init>, with V as its return type.
    ASSERT_TRUE(JniHelper::findMethod(init, kProbe, "<init>", "(I)V"));
    jvalue base{};
    base.i = 100;
    jobject object = env_->NewObjectA(init.classRef, init.method, &base);
    ASSERT_NE(object, nullptr);
    JniMethodInfo plus, describe;
    ASSERT_TRUE(JniHelper::findMethod(plus, kProbe, "plus", "(I)I"));
    ASSERT_TRUE(JniHelper::findMethod(describe, kProbe, "describe", "(Ljava/lang/String;IZFJ)Ljava/lang/String;"));
    EXPECT_EQ(JniHelper::call<int>(plus, object, 5), 105);
    // Five kinds of argument travel in one call; a swapped order or a wrong width would change the
    // joined text. The non-ASCII first argument also sends the string conversion through both
    // directions.
    EXPECT_EQ(JniHelper::call<std::string>(describe, object, std::string("键"), 3, true, 2.5f, std::int64_t{-7}),
              "键:3:true:2.5:-7");
    EXPECT_EQ(JniHelper::call<int>(plus, nullptr, 5), 0);  // no object, no call
    env_->DeleteLocalRef(object);
}

TEST_F(JniHelperTest, MissingClassesAndMethodsAreNotFoundAndLeaveNoException) {
    struct Case {
        const char* what;
        const char* className;
        const char* name;
        const char* signature;
        bool isStatic;
    };
    const Case cases[] = {
        {"a missing class", "com/orbelune/jni/NoSuchHelper", "transWith", "(Ljava/lang/String;)V", true},
        {"a missing method", kProbe, "transWith", "(Ljava/lang/String;)V", true},
        {"a wrong signature", kProbe, "add", "(JJ)J", true},
        {"a static method looked up as an instance one", kProbe, "add", "(II)I", false},
        {"an instance method looked up as a static one", kProbe, "plus", "(I)I", true},
        {"a missing constructor", kProbe, "<init>", "()V", false},
        {"a class name in dotted form", "viduv.jnitest.Probe", "add", "(II)I", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh info in each round, so that the null checks cannot pass or fail on what an
        // earlier case left behind.
        JniMethodInfo info;
        const bool found = c.isStatic ? JniHelper::findStaticMethod(info, c.className, c.name, c.signature)
                                      : JniHelper::findMethod(info, c.className, c.name, c.signature);
        EXPECT_FALSE(found);
        EXPECT_EQ(info.method, nullptr);
        EXPECT_EQ(info.env, nullptr);
        // A failed JNI lookup raises an error inside the VM, so the helper must clear it as well
        // as return false.
        EXPECT_FALSE(env_->ExceptionCheck());
    }
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::findStaticMethod(info, kProbe, nullptr, "()V"));
    EXPECT_FALSE(JniHelper::findStaticMethod(info, nullptr, "add", "(II)I"));
    EXPECT_EQ(JniHelper::callStatic<int>(info, 1, 2), 0);  // an empty info makes no call
}

TEST_F(JniHelperTest, StringsCrossInBothDirectionsAsRealUtf8) {
    struct Case {
        std::string utf8;
        const char* codePoints;  // as Java sees them
        int javaLength;          // UTF-16 units
    };
    // The same text has different lengths in each encoding: U+1F3B9 is one code point, two UTF-16
    // units and four UTF-8 bytes. JNI's own modified UTF-8 would write it as six bytes, and a NUL
    // as two. The last case has 4 characters, a space, a surrogate pair and "!": 4 + 1 + 2 + 1 = 8
    // units.
    const Case cases[] = {
        {"", "", 0},
        {"ascii", "61 73 63 69 69", 5},
        {"小星星", "5c0f 661f 661f", 3},
        {"🎹", "1f3b9", 2},
        {std::string("a\0b", 3), "61 0 62", 3},
        {"两只老虎 🐯!", "4e24 53ea 8001 864e 20 1f42f 21", 8},
    };
    const JniMethodInfo length = probe("length", "(Ljava/lang/String;)I");
    const JniMethodInfo codePoints = probe("codePoints", "(Ljava/lang/String;)Ljava/lang/String;");
    const JniMethodInfo echo = probe("echo", "(Ljava/lang/String;)Ljava/lang/String;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoints);
        jstring java = JniHelper::newString(env_, c.utf8);
        ASSERT_NE(java, nullptr);
        // Length and code points are taken on the Java side, so an error in newString cannot be
        // hidden by an equal and opposite one in toUtf8.
        EXPECT_EQ(JniHelper::callStatic<int>(length, java), c.javaLength);
        EXPECT_EQ(JniHelper::callStatic<std::string>(codePoints, java), c.codePoints);
        EXPECT_EQ(JniHelper::toUtf8(env_, java), c.utf8);
        EXPECT_EQ(JniHelper::callStatic<std::string>(echo, c.utf8), c.utf8);
        // This thread does not return to Java between rounds, so local references would pile up
        // until they are deleted.
        env_->DeleteLocalRef(java);
    }

    // Strings made by Java, including a lone surrogate and null.
    const JniMethodInfo sample = probe("sample", "(I)Ljava/lang/String;");
    EXPECT_EQ(JniHelper::callStatic<std::string>(sample, 0), "小星星");
    EXPECT_EQ(JniHelper::callStatic<std::string>(sample, 1), "piano 🎹 keys");
    EXPECT_EQ(JniHelper::callStatic<std::string>(sample, 2), std::string("a\0b", 3));
    // A surrogate without its partner has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(JniHelper::callStatic<std::string>(sample, 3), "\xEF\xBF\xBD lone");
    EXPECT_EQ(JniHelper::callStatic<std::string>(sample, 4), "");
    EXPECT_EQ(JniHelper::toUtf8(env_, nullptr), "");
}

TEST(JniStringConversion, InvalidInputBecomesReplacementCharacters) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // A sequence that starts well but stops early gives one replacement: E5 B0 becomes a single
    // U+FFFD. Bytes that can never belong together are replaced one by one: C0 cannot start a
    // character, and ED cannot be followed by A0, so C0 80 gives two and ED A0 80 gives three.
    const Case cases[] = {
        {"a stray byte", "ok\xFFok", u"ok\uFFFDok"},
        {"modified UTF-8's NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"a cut-off character", "x\xE5\xB0", u"x\uFFFD"},
        {"a cut-off character before ASCII", "\xE5\xB0z", u"\uFFFDz"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JniHelper::utf8ToUtf16(c.utf8), c.utf16);
    }
    // A low half with no high half before it is replaced by itself, and the following x survives.
    const std::u16string loneLow = u"\xDC00x";
    EXPECT_EQ(JniHelper::utf16ToUtf8(loneLow.data(), loneLow.size()), "\xEF\xBF\xBDx");
    // A high half as the last unit must be replaced without reading a partner past the given
    // length.
    const std::u16string highAtEnd = u"x\xD83C";
    EXPECT_EQ(JniHelper::utf16ToUtf8(highAtEnd.data(), highAtEnd.size()), "x\xEF\xBF\xBD");
}

TEST_F(JniHelperTest, LocalReferencesOfArgumentsAndResultsAreReleased) {
    const JniMethodInfo echo = probe("echo", "(Ljava/lang/String;)Ljava/lang/String;");
    const JniMethodInfo collected = probe("echoedCollected", "()Z");

    // The probe works: while this thread holds a reference, the string stays.
    jstring held = JniHelper::newString(env_, "held by a local reference");
    // Asked for as a jobject, the result is not converted but stays a local reference, which the
    // caller has to delete.
    jobject returned = JniHelper::callStatic<jobject>(echo, held);  // a second reference to it
    EXPECT_FALSE(JniHelper::callStatic<bool>(collected));
    // Both references have to go before the string can be collected; either one alone would keep
    // it alive.
    env_->DeleteLocalRef(returned);
    env_->DeleteLocalRef(held);
    EXPECT_TRUE(JniHelper::callStatic<bool>(collected));

    // The helper's own argument and result references are gone after the call.
    for (int i = 0; i < 100; ++i) JniHelper::callStatic<std::string>(echo, "note " + std::to_string(i));
    EXPECT_TRUE(JniHelper::callStatic<bool>(collected));
}

TEST_F(JniHelperTest, AJavaExceptionIsClearedAndGivesTheEmptyResult) {
    JniHelper::callStatic(probe("fail", "()V"));
    EXPECT_FALSE(env_->ExceptionCheck());
    // codePoints(null) throws a NullPointerException.
    EXPECT_EQ(JniHelper::callStatic<std::string>(probe("codePoints", "(Ljava/lang/String;)Ljava/lang/String;"),
                                                 nullptr),
              "");
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JniHelperTest, OtherThreadsAreAttachedFindClassesThroughTheLoaderAndAreDetachedAtTheirEnd) {
    // Has to run before setClassLoader: if the class could be found already, the later success
    // would prove nothing about the loader.
    EXPECT_EQ(JniHelper::findClass(kSecret), nullptr) << "Secret must not be on the class path";

    jobject loader = JniHelper::callStatic<jobject>(probe("loaderFor", "(Ljava/lang/String;)Ljava/lang/ClassLoader;"),
                                                    VIDUV_JNI_TEST_HIDDEN_CLASSES);
    ASSERT_NE(loader, nullptr);
    JniHelper::setClassLoader(loader);
    // The local reference goes right after the hand-over, so the worker finds the class only if
    // the helper keeps a reference of its own.
    env_->DeleteLocalRef(loader);

    JNIEnv* threadEnv = nullptr;
    bool found = false;
    std::string hello, name;
    // On a natively attached thread FindClass sees only the system class loader, which makes the
    // worker the case that needs the stored loader. It writes into locals of the test, which are
    // read only after the join.
    std::thread worker([&] {
        threadEnv = JniHelper::getEnv();
        JniMethodInfo info;
        found = JniHelper::findStaticMethod(info, kSecret, "hello", "()Ljava/lang/String;");
        hello = JniHelper::callStatic<std::string>(info);
        JniMethodInfo threadName;
        if (JniHelper::findStaticMethod(threadName, kProbe, "threadName", "()Ljava/lang/String;")) {
            name = JniHelper::callStatic<std::string>(threadName);
        }
    });
    // join returns once the thread has fully ended, its thread-local objects destroyed, so a
    // detach done at that point is complete before the threads are counted.
    worker.join();
    EXPECT_NE(threadEnv, nullptr);
    // A JNIEnv belongs to one thread, so the worker must not be given the one of the test's
    // thread.
    EXPECT_NE(threadEnv, env_);
    EXPECT_TRUE(found);
    EXPECT_EQ(hello, "found through the loader");
    EXPECT_EQ(name, "viduv-native");
    EXPECT_EQ(JniHelper::callStatic<int>(probe("threadsNamed", "(Ljava/lang/String;)I"), "viduv-native"), 0)
        << "the worker thread was not detached when it ended";
}

}  // namespace
