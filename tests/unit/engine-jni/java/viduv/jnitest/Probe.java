package viduv.jnitest;

import java.io.File;
import java.lang.ref.WeakReference;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;

// What the JNI helper's test calls: static and instance methods of every
// argument and result type the helper converts, plus probes for strings,
// references and threads.
public class Probe {
    private static int touches;
    private static WeakReference<Object> lastEchoed = new WeakReference<>(null);
    private final int base;

    public Probe(int base) { this.base = base; }

    public static void touch() { touches++; }
    public static int touches() { return touches; }
    public static int add(int a, int b) { return a + b; }
    public static long twice(long v) { return v * 2; }
    public static float half(float v) { return v / 2; }
    public static double third(double v) { return v / 3; }
    public static boolean not(boolean b) { return !b; }
    public static boolean isNull(String s) { return s == null; }
    public static void fail() { throw new IllegalStateException("thrown on purpose by the test"); }

    public int plus(int v) { return base + v; }
    public String describe(String label, int n, boolean flag, float f, long big) {
        return label + ":" + n + ":" + flag + ":" + f + ":" + big;
    }

    // Strings as Java sees them.
    public static String echo(String s) {
        lastEchoed = new WeakReference<>(s);
        return s;
    }
    public static int length(String s) { return s.length(); }
    public static String codePoints(String s) {
        StringBuilder out = new StringBuilder();
        s.codePoints().forEach(c -> out.append(out.length() == 0 ? "" : " ").append(Integer.toHexString(c)));
        return out.toString();
    }
    public static String fromCodePoints(int[] codePoints) { return new String(codePoints, 0, codePoints.length); }
    public static String sample(int which) {
        switch (which) {
            case 0: return "小星星";
            case 1: return "piano \uD83C\uDFB9 keys";
            case 2: return "a\u0000b";
            case 3: return "\uD800 lone";
            default: return null;
        }
    }
    // True when the last string given to echo() is gone after a collection:
    // nobody, native code included, holds it any more.
    public static boolean echoedCollected() {
        for (int i = 0; i < 5 && lastEchoed.get() != null; i++) {
            System.gc();
        }
        return lastEchoed.get() == null;
    }

    // Threads and class loaders.
    public static String threadName() { return Thread.currentThread().getName(); }
    public static int threadsNamed(String name) {
        int count = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name)) count++;
        }
        return count;
    }
    public static ClassLoader loaderFor(String dir) throws MalformedURLException {
        return new URLClassLoader(new URL[] {new File(dir).toURI().toURL()}, Probe.class.getClassLoader());
    }
}
