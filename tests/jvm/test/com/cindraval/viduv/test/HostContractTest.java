package com.cindraval.viduv.test;

import com.cindraval.viduv.ViduvEngine;
import com.lumo.blepiano.PianoConnector;
import com.lumo.blepiano.PianoDevice;
import com.orbelune.jni.NativeHelper;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

// Drives libviduv.so the way the Android host does and checks both sides: the
// calls the Java classes received (javaCalls) and what the native side saw
// (ViduvTestProbe). The exit code is the verdict.
//
//   java -Djava.library.path=LIB -cp CLASSES com.cindraval.viduv.test.HostContractTest MODE ASSETS WRITABLE
//
// MODE: "full"          the whole host contract is there;
//       "stripped"      the piano class lacks most methods, other host classes are missing;
//       "noconstructor" the piano class has no no-argument constructor.
public final class HostContractTest {
    private static final List<String> failures = new ArrayList<>();
    private static String step = "";

    public static void main(String[] args) {
        if (args.length != 3) {
            System.err.println("usage: HostContractTest full|stripped|noconstructor ASSETS WRITABLE");
            System.exit(2);
        }
        final String mode = args[0];
        System.loadLibrary("viduv");
        System.loadLibrary("viduvprobe");
        ViduvTestProbe.captureLogs();

        step = "events before the connector exists";
        PianoDevice.onCommand(49, 0, 1);
        PianoConnector.onConnected();
        PianoConnector.onDisconnected(1);
        check(!ViduvTestProbe.connectorExists(), "an entry point created the connector");
        expect(javaCalls(), List.of(), "Java calls");

        step = "start-up";
        ViduvEngine.nativeInit(768, 1024, 480f, args[1], args[2]);
        expect(Arrays.asList(ViduvTestProbe.takeAndroidLog()), List.of("main: viduv_app_init"), "Android log");
        check(ViduvTestProbe.connectorExists(), "the application made no piano connector");
        float[] frame = ViduvTestProbe.frameSize();
        check(frame[0] == 768f && frame[1] == 1024f && frame[2] == 480f,
              "frame size and dpi " + Arrays.toString(frame));
        ViduvEngine.nativeInit(768, 1024, 480f, args[1], args[2]);
        check(ViduvTestProbe.takeAndroidLog().length == 0, "a second nativeInit started the system again");

        switch (mode) {
            case "full": full(); break;
            case "stripped": stripped(); break;
            case "noconstructor": noConstructor(); break;
            default: fail("unknown mode " + mode);
        }

        if (failures.isEmpty()) {
            System.out.println("HostContractTest " + mode + ": all checks passed");
            System.exit(0);
        }
        for (String f : failures) System.err.println("FAILED: " + f);
        System.exit(1);
    }

    private static void full() {
        step = "launch";
        expect(javaCalls(), List.of("PianoConnector.<init>", "PianoConnector.autoConnect"), "Java calls");
        check(logContains("autoConnect"), "log line \"autoConnect\"");
        expectNone(ViduvTestProbe.missingContractMethods(), "host contract methods missing");

        step = "a piano connects, disconnects with error 1, connects again";
        ViduvTestProbe.watchPiano();
        PianoConnector.onConnected();
        PianoConnector.onDisconnected(1);
        PianoConnector.onDisconnected(0);
        PianoConnector.onConnected();
        expectEvents("bleConnect", "onConnected", "bleDisconnect", "onDisconnected 1", "bleDisconnect",
                     "onDisconnected 0", "bleConnect", "onConnected");

        step = "key and button commands";
        PianoDevice.onCommand(49, 3, 1);
        PianoDevice.onCommand(50, 0, 1);
        PianoDevice.onCommand(50, 0, 0);
        PianoDevice.onCommand(135, 0, 0);
        PianoDevice.onCommand(136, 0, 1);
        PianoDevice.onCommand(133, 0, 1);
        PianoDevice.onCommand(-1, 7, 1);  // arrives as unsigned: no key
        expectEvents("onCommand 49 3 1", "bleWhiteDown", "onCommand 50 0 1", "bleBlackDown", "onCommand 50 0 0",
                     "onCommand 135 0 0", "bleMode", "onCommand 136 0 1", "bleSelect", "onCommand 133 0 1",
                     "onCommand 4294967295 7 1");

        step = "lights and link commands";
        ViduvTestProbe.takeLog();
        ViduvTestProbe.writeLightOn(40, false);
        ViduvTestProbe.writeLightOn(1, true);
        ViduvTestProbe.writeAllLightOn(true);
        ViduvTestProbe.writeAllLightOn(false);
        ViduvTestProbe.start();
        ViduvTestProbe.stop();
        ViduvTestProbe.pause();
        ViduvTestProbe.resume();
        ViduvTestProbe.autoConnect();
        ViduvTestProbe.autoDisconnect();
        expect(javaCalls(),
               List.of("PianoConnector.writeLightOn 40 false", "PianoConnector.writeLightOn 1 true",
                       "PianoConnector.writeAllLightOn true", "PianoConnector.writeAllLightOn false",
                       "PianoConnector.scan", "PianoConnector.disconnecte", "PianoConnector.pause",
                       "PianoConnector.resume", "PianoConnector.autoConnect", "PianoConnector.autoDisconnect"),
               "Java calls");
        expect(Arrays.asList(ViduvTestProbe.takeLog()),
               List.of("alllight on 40:0", "alllight on 1:1", "allight on 1", "allight on 0", "start with handler",
                       "start", "stop", "pause", "resume", "autoConnect", "autoDisconnect"),
               "log");

        step = "answers of the host";
        PianoConnector.connectedAnswer = false;
        check(!ViduvTestProbe.isConnected(), "isConnected with the host answering false");
        PianoConnector.connectedAnswer = true;
        check(ViduvTestProbe.isConnected(), "isConnected with the host answering true");
        PianoConnector.waterflowAnswer = 0.25f;
        check(ViduvTestProbe.standardWaterflowLightOnTime() == 0.25f, "waterflow light time");
        PianoConnector.totalKeysAnswer = 61;
        check(ViduvTestProbe.getTotalKeyNum() == 61, "total key number");
        expect(javaCalls(),
               List.of("PianoConnector.isConnected", "PianoConnector.isConnected",
                       "PianoConnector.standardWaterflowLightOnTime", "PianoConnector.getTotalKeyNum"),
               "Java calls");

        engineGlue();

        step = "HTTP replies with no request waiting";
        ViduvTestProbe.takeLog();
        NativeHelper.onRequestSuccess(7, "{\"a\":1}", "http://example.invalid/x", "12345", 0);
        NativeHelper.onRequestFailed(7, "http://example.invalid/x", "12345", 0);
        List<String> log = Arrays.asList(ViduvTestProbe.takeLog());
        check(log.contains("Java_com_orbelune_jni_NativeHelper_onRequestSuccess")
              && log.contains("Java_com_orbelune_jni_NativeHelper_onRequestFailed"),
              "the reply entry points did not run: " + log);
        expect(javaCalls(), List.of(), "Java calls");

        game();
        endOfRun();
    }

    // Home from the result layer by the piano's mode button. The back key
    // then closes the topmost thing first: the mode popup, a game (back to the
    // list); only on the bare list does it end the run, and nativeStep says so
    // from then on.
    private static void endOfRun() {
        step = "the back key closes the mode popup before anything else";
        PianoDevice.onCommand(135, 0, 1);
        steps(2);
        check(ViduvEngine.nativeStep(1.0 / 60.0), "nativeStep said the run had ended on the home scene");
        tap(384f, 232f);  // the first song's row: the mode popup slides in
        steps(40);
        ViduvEngine.nativeKey(4);
        steps(40);
        check(ViduvEngine.nativeStep(1.0 / 60.0), "the back key over the mode popup ended the run");

        step = "the back key in a game returns to the home list";
        tap(384f, 232f);
        steps(40);
        tap(239f, 295f);  // classic
        steps(2);
        ViduvEngine.nativeKey(4);
        steps(2);
        check(ViduvEngine.nativeStep(1.0 / 60.0), "the back key in a game ended the run");
        javaCalls();

        step = "the back key on the bare home list ends the run";
        ViduvEngine.nativeKey(4);
        check(!ViduvEngine.nativeStep(1.0 / 60.0), "nativeStep after the back key said the director runs");
        check(!ViduvEngine.nativeStep(1.0 / 60.0), "the second nativeStep after the end said the director runs");
        check(!ViduvTestProbe.hasRunningScene(), "a scene still runs after the end");
    }

    // The game's host calls, reached the way a player reaches them: touches
    // on the home list start a classic game of the first song, then piano
    // commands play it. The piano answers that it is connected, so the game
    // lights the key to press on it (writeLightOn), which names that key.
    private static void game() {
        step = "from the home list into a game";
        PianoConnector.connectedAnswer = true;
        steps(60);  // the loading scene's half second; then the home scene replaces it
        // Window pixels of the 768 x 1024 frame: the first song's row, which
        // slides the mode popup in; once it rests, its classic button.
        tap(384f, 232f);
        steps(40);
        javaCalls();
        tap(239f, 295f);
        steps(2);
        int lit = litKey(javaCalls());
        if (lit == 0) {
            fail("no game lit a key on the piano");
            return;
        }

        step = "the volume buttons while playing";
        PianoDevice.onCommand(lit, 0, 1);  // the first note: the game is on
        steps(1);
        lit = litKey(javaCalls());
        PianoDevice.onCommand(135, 0, 1);
        PianoDevice.onCommand(136, 0, 1);
        expect(gameHostCalls(javaCalls()),
               List.of("SoundEngine.changeVolume false", "SoundEngine.changeVolume true"), "game host calls");

        step = "a wrong key loses the game";
        check(lit != 0, "the game lit no key for the second note");
        PianoDevice.onCommand(lit % 24 + 1, 0, 1);
        steps(1);
        expect(gameHostCalls(javaCalls()), List.of("VibrationService.start 200"), "game host calls");
        steps(240);  // the loss plays out
        PianoDevice.onCommand(136, 0, 1);
        expect(gameHostCalls(javaCalls()), List.of(), "game host calls after the loss");
    }

    private static void steps(int frames) {
        for (int i = 0; i < frames; ++i) ViduvEngine.nativeStep(1.0 / 60.0);
    }

    private static void tap(float x, float y) {
        ViduvEngine.nativeTouch(0, x, y);
        ViduvEngine.nativeTouch(2, x, y);
    }

    // The piano key (1 to 24) the game lit last among these calls; 0 for none.
    private static int litKey(List<String> calls) {
        final String prefix = "PianoConnector.writeLightOn ";
        int key = 0;
        for (String call : calls) {
            if (call.startsWith(prefix) && call.endsWith(" true")) {
                key = Integer.parseInt(call.substring(prefix.length(), call.length() - " true".length()));
            }
        }
        return key;
    }

    // The calls of the game's host classes (sound engine and vibration) among these.
    private static List<String> gameHostCalls(List<String> calls) {
        List<String> host = new ArrayList<>();
        for (String call : calls) {
            if (call.startsWith("SoundEngine.") || call.startsWith("VibrationService.")) host.add(call);
        }
        return host;
    }

    // The engine glue: frames, touches (window pixels, top-left origin) and
    // keys. A 768 x 1024 frame is the design size itself, so window and
    // design points differ only in the direction of y.
    private static void engineGlue() {
        step = "frames, touches and keys";
        long before = ViduvTestProbe.totalFrames();
        check(ViduvEngine.nativeStep(1.0 / 60.0), "nativeStep said the director had ended");
        ViduvEngine.nativeStep(1.0 / 60.0);
        check(ViduvTestProbe.totalFrames() == before + 2, "two steps ran " + (ViduvTestProbe.totalFrames() - before)
              + " frames");

        step = "the activity's pause and resume";
        ViduvEngine.nativePause();
        before = ViduvTestProbe.totalFrames();
        check(ViduvEngine.nativeStep(1.0 / 60.0), "nativeStep in the background said the director had ended");
        ViduvEngine.nativeStep(1.0 / 60.0);
        check(ViduvTestProbe.totalFrames() == before, "frames ran in the background");
        ViduvEngine.nativeResume();
        check(ViduvEngine.nativeStep(1.0 / 60.0), "nativeStep after the resume said the director had ended");
        check(ViduvTestProbe.totalFrames() == before + 1, "the resumed director ran "
              + (ViduvTestProbe.totalFrames() - before) + " frames in one step");

        step = "frames, touches and keys";
        check(ViduvTestProbe.hasRunningScene(), "no scene runs after the first frames");
        ViduvTestProbe.recordInput();
        ViduvEngine.nativeTouch(0, 100f, 924f);
        ViduvEngine.nativeTouch(1, 200f, 824f);
        ViduvEngine.nativeTouch(2, 300f, 724f);
        ViduvEngine.nativeTouch(0, 10f, 20f);
        ViduvEngine.nativeTouch(3, 10f, 20f);
        ViduvEngine.nativeTouch(9, 10f, 20f);  // no such phase
        ViduvEngine.nativeKey(24);             // volume up: not the system's
        ViduvEngine.nativeKey(4);
        expect(Arrays.asList(ViduvTestProbe.takeInput()),
               List.of("began 100 100", "moved 200 200", "ended 300 300", "began 10 1004", "cancelled 10 1004",
                       "released back"),
               "input");
    }

    private static void stripped() {
        step = "launch";
        expect(javaCalls(), List.of("PianoConnector.<init>", "PianoConnector.autoConnect"), "Java calls");
        expect(Arrays.asList(ViduvTestProbe.missingContractMethods()),
               List.of("com/lumo/blepiano/PianoConnector.scan ()V",
                       "com/lumo/blepiano/PianoConnector.disconnecte ()V",
                       "com/lumo/blepiano/PianoConnector.pause ()V",
                       "com/lumo/blepiano/PianoConnector.resume ()V",
                       "com/lumo/blepiano/PianoConnector.autoDisconnect ()V",
                       "com/lumo/blepiano/PianoConnector.isConnected ()Z",
                       "com/lumo/blepiano/PianoConnector.standardWaterflowLightOnTime ()F",
                       "com/lumo/blepiano/PianoConnector.getTotalKeyNum ()I",
                       "com/lumo/blepiano/PianoConnector.getPitchValue ()V",
                       "com/lumo/blepiano/PianoConnector.getModValue ()V",
                       "com/lumo/blepiano/PianoConnector.writeLightOn (IZ)V",
                       "com/orbelune/jni/JniHelper.startGetRequest "
                       + "(Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                       + "Ljava/lang/String;Ljava/lang/String;FLjava/lang/String;)I",
                       "com/orbelune/jni/JniHelper.startPostRequest "
                       + "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                       + "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I",
                       "com/orbelune/jni/JniHelper.removeDataFromCache (Ljava/lang/String;)V",
                       "com/orbelune/jni/JniHelper.transWith (Ljava/lang/String;)V",
                       "com/orbelune/sound/SoundEngine.changeVolume (Z)V",
                       "com/cindraval/viduv/AppActivity.showUpdateAppTips "
                       + "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                       + "Ljava/lang/String;)V",
                       "com/cindraval/viduv/VibrationService.start (I)V",
                       "com/cindraval/viduv/VibrationService.cancel ()V"),
               "missing methods");

        step = "the missing methods are not called and yield nothing";
        ViduvTestProbe.watchPiano();
        ViduvTestProbe.start();
        ViduvTestProbe.stop();
        ViduvTestProbe.pause();
        ViduvTestProbe.resume();
        ViduvTestProbe.autoDisconnect();
        ViduvTestProbe.writeLightOn(40, false);
        check(!ViduvTestProbe.isConnected(), "isConnected without the method");
        check(ViduvTestProbe.standardWaterflowLightOnTime() == 0f, "waterflow time without the method");
        check(ViduvTestProbe.getTotalKeyNum() == 0, "key number without the method");
        ViduvTestProbe.writeAllLightOn(false);  // this one is there
        expect(javaCalls(), List.of("PianoConnector.writeAllLightOn false"), "Java calls");
        check(logContains("alllight on 40:0"), "the log line is written all the same");

        step = "events still arrive";
        PianoConnector.onConnected();
        PianoDevice.onCommand(50, 0, 1);
        expectEvents("bleConnect", "onConnected", "onCommand 50 0 1", "bleBlackDown");
        engineGlue();
    }

    private static void noConstructor() {
        step = "no piano object";
        expect(javaCalls(), List.of(), "Java calls");
        List<String> missing = Arrays.asList(ViduvTestProbe.missingContractMethods());
        expect(missing, List.of("com/lumo/blepiano/PianoConnector.<init> ()V"), "missing methods");
        ViduvTestProbe.watchPiano();
        ViduvTestProbe.start();
        ViduvTestProbe.writeLightOn(1, true);
        ViduvTestProbe.writeAllLightOn(true);
        check(!ViduvTestProbe.isConnected(), "isConnected without an object");
        check(ViduvTestProbe.getTotalKeyNum() == 0, "key number without an object");
        expect(javaCalls(), List.of(), "Java calls");
        PianoConnector.onDisconnected(1);
        expectEvents("bleDisconnect", "onDisconnected 1");
    }

    // --- checks -------------------------------------------------------------

    // Every call the host classes received since the last look: the piano,
    // sound and vibration classes' in order (Recorder), then the request and
    // update classes' ("JniHelper.startGetRequest|url|...").
    private static List<String> javaCalls() {
        List<String> calls = Recorder.take();
        calls.addAll(recorded("com.orbelune.jni.JniHelper"));
        calls.addAll(recorded("com.cindraval.viduv.AppActivity"));
        return calls;
    }

    // The calls a recording host class took down since the last look, each
    // with its class's name in front; none when the run has no such class.
    private static List<String> recorded(String className) {
        String all;
        try {
            all = (String) Class.forName(className).getMethod("takeCalls").invoke(null);
        } catch (ClassNotFoundException e) {
            return List.of();
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(className + ".takeCalls", e);
        }
        List<String> calls = new ArrayList<>();
        if (all.isEmpty()) return calls;
        String prefix = className.substring(className.lastIndexOf('.') + 1) + ".";
        for (String call : all.split("\n", -1)) calls.add(prefix + call);
        return calls;
    }

    private static void check(boolean ok, String what) {
        if (!ok) fail(what);
    }

    private static void fail(String what) { failures.add(step + ": " + what); }

    private static void expect(List<String> actual, List<String> expected, String what) {
        if (!actual.equals(expected)) fail(what + "\n    expected " + expected + "\n    actual   " + actual);
    }

    // Whether the engine log since the last look holds this line.
    private static boolean logContains(String line) {
        return Arrays.asList(ViduvTestProbe.takeLog()).contains(line);
    }

    private static void expectNone(String[] actual, String what) {
        if (actual.length != 0) fail(what + ": " + Arrays.toString(actual));
    }

    private static void expectEvents(String... expected) {
        expect(Arrays.asList(ViduvTestProbe.takeEvents()), Arrays.asList(expected), "native events");
    }
}
