package viduv.jnitest.hidden;

// Compiled outside the class path: only a class loader that knows its folder
// can find it.
public class Secret {
    public static String hello() { return "found through the loader"; }
}
