package com.cindraval.viduv.webtest;

import com.cindraval.viduv.ViduvEngine;

import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

// The Android request path of libviduv.so against a real JVM: the start-up
// through the loading scene to the home scene, the arguments the host's
// JniHelper receives, and the replies the host sends back through
// NativeHelper's natives (looked up by the JVM in the library). The exit code
// is the verdict.
//
//   java -Djava.library.path=LIBS -cp CLASSES com.cindraval.viduv.webtest.RequestPathTest MODE ASSETS WRITABLE
//
// MODE: "full"   the host's JniHelper and AppActivity are there;
//       "nohost" both are missing: nothing is sent, a POST fails at once, an
//                update offer is dropped.
public final class RequestPathTest {
    private static final List<String> failures = new ArrayList<>();
    private static String step = "";
    private static final String URL = "http://api.test/ad/popup";

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.err.println("usage: RequestPathTest full|nohost ASSETS WRITABLE");
            System.exit(2);
        }
        final boolean full = args[0].equals("full");
        System.loadLibrary("viduv");
        System.loadLibrary("viduvwebprobe");
        WebProbe.captureLog();

        step = "start-up";
        ViduvEngine.nativeInit(1080, 1920, 480f, args[1], args[2]);
        ViduvEngine.nativeStep(0);
        expect(WebProbe.runningLayer(), "LoadingScene", "first scene");
        steps(25);
        expect(List.of(WebProbe.preloadedEffects()), List.of(), "preloads before half a second");
        steps(6);
        List<String> notes = new ArrayList<>();
        for (int n = 50; n <= 70; ++n) notes.add("piano_" + n + ".mp3");
        expect(List.of(WebProbe.preloadedEffects()), notes, "preloads");
        steps(1);
        expect(WebProbe.runningLayer(), "HelloWorld", "scene after the preloads");

        if (full) {
            homeRequests();
            requestArguments();
            replies();
            pages();
        } else {
            withoutHost();
        }

        step = "the back key on the home scene";
        ViduvEngine.nativeKey(4);
        steps(1);
        check(WebProbe.directorEnded(), "the director did not end");

        if (failures.isEmpty()) {
            System.out.println("RequestPathTest " + args[0] + ": all checks passed");
            System.exit(0);
        }
        for (String f : failures) System.err.println("FAILED: " + f);
        System.exit(1);
    }

    // The home scene's configuration and notices requests, and its replies.
    private static void homeRequests() throws Exception {
        step = "the home scene's requests";
        List<String> sent = hostCalls();
        check(sent.size() == 2, "two requests expected, got " + sent);
        if (sent.size() != 2) return;
        String status = sent.get(0).startsWith("startGetRequest|http://127.0.0.1:8080/sys/config") ? sent.get(0) : sent.get(1);
        String notices = status == sent.get(0) ? sent.get(1) : sent.get(0);
        String statusToken = lastField(status);
        String noticesToken = lastField(notices);
        expect(status, "startGetRequest|http://127.0.0.1:8080/sys/config?userId=0&bid=com.cindraval.viduv&bvrs=1.2"
               + "&os=Android|8|1|loadStatus|0||1.0|4|0.0|" + statusToken, "configuration request");
        expect(notices, "startGetRequest|http://127.0.0.1:8080/ad/popup|72|1|noticeRequest|0||1.0|4|0.0|"
               + noticesToken, "notices request");
        check(!statusToken.equals(noticesToken), "both requests sent the same address token");

        step = "replies to the home scene";
        WebProbe.takeLog();
        int statusId = sent.indexOf(status) + 1;  // ids 1 and 2, in sending order
        int noticesId = sent.indexOf(notices) + 1;
        com.orbelune.jni.NativeHelper.onRequestFailed(noticesId, "http://127.0.0.1:8080/ad/popup", noticesToken, 0);
        check(logHas("qvRequestDidFailed"), "the failed notices request did not reach the home scene");
        WebProbe.takeLog();
        com.orbelune.jni.NativeHelper.onRequestSuccess(statusId + 10, "{}", "u", statusToken, 0);
        check(!logHas("successRequestHandler != null"), "a reply with another id was delivered");

        step = "the update offer reaches the host activity";
        updateCalls();
        String offer = "{\"update\":{\"title\":\"新版本\",\"details\":\"修复了一些问题\","
                       + "\"link\":\"https://site.test/app\",\"bvrs\":\"1.3\",\"required\":1}}";
        com.orbelune.jni.NativeHelper.onRequestSuccess(statusId, offer, "u", statusToken, 0);
        List<String> log = List.of(WebProbe.takeLog());
        check(log.contains("HasMember 2") && log.contains("isHave"), "the offer was not handed to the host: " + log);
        expect(updateCalls(), List.of("showUpdateAppTips|新版本|修复了一些问题|https://site.test/app|1.3|1"), "a full offer");

        step = "a start gets one reply";
        com.orbelune.jni.NativeHelper.onRequestSuccess(statusId, "{\"update\":{}}", "u", statusToken, 0);
        com.orbelune.jni.NativeHelper.onRequestFailed(statusId, "u", statusToken, 0);
        check(!logHas("successRequestHandler != null"), "a second reply to the configuration request was delivered");
        expect(updateCalls(), List.of(), "a second reply to the configuration request");
    }

    private static void requestArguments() throws Exception {
        step = "the ten GET arguments";
        long r = WebProbe.newRequest("probe");
        String t = WebProbe.token(r);
        String tail = "|probe|0||1.0|4|";
        Object[][] cases = {
            {0, 0, 0, "startGetRequest|" + URL + "|1|1" + tail + "0.0|" + t},
            {1, 0, 0, "startGetRequest|" + URL + "|68|1" + tail + "0.0|" + t},
            {2, 0, 0, "startGetRequest|" + URL + "|1|1" + tail + "0.0|" + t},
            {3, 72, 0, "startGetRequest|" + URL + "|72|1" + tail + "0.0|" + t},
            {4, 8, 3, "startGetRequest|" + URL + "|8|3" + tail + "0.0|" + t},
        };
        for (Object[] c : cases) {
            WebProbe.startGet(r, (Integer) c[0], URL, (Integer) c[1], (Integer) c[2]);
            expect(hostCalls(), List.of((String) c[3]), "variant " + c[0]);
        }
        WebProbe.setCacheSeconds(r, 2.5f);
        WebProbe.setCacheSeconds(r, 0f);
        WebProbe.startGet(r, 1, URL, 0, 0);
        expect(hostCalls(), List.of("startGetRequest|" + URL + "|68|1" + tail + "2.5|" + t), "cache seconds");

        step = "the eight POST arguments";
        setNextId(40);
        WebProbe.startPost(r, "http://api.test/post", "{\"a\":1}");
        expect(hostCalls(), List.of("startPostRequest|http://api.test/post|{\"a\":1}|probe|0||1.0|4|" + t), "POST");
        expect(WebProbe.requestId(r), 40, "request id after the POST");
        WebProbe.removeCache(r, URL);
        expect(hostCalls(), List.of("removeDataFromCache|" + URL), "cache removal");
        WebProbe.deleteRequest(r);
        WebProbe.takeCalls();
    }

    private static void replies() throws Exception {
        step = "replies reach only the latest start of a live, attached request";
        long r = WebProbe.newRequest("probe");
        String t = WebProbe.token(r);
        setNextId(7);
        WebProbe.startGet(r, 3, URL, 72, 0);  // id 7
        WebProbe.startGet(r, 3, URL, 72, 0);  // id 8
        hostCalls();
        com.orbelune.jni.NativeHelper.onRequestSuccess(7, "{}", URL, t, 0);
        com.orbelune.jni.NativeHelper.onRequestFailed(7, URL, t, 0);
        expect(List.of(WebProbe.takeCalls()), List.of(), "replies to the older start");
        com.orbelune.jni.NativeHelper.onRequestSuccess(8, "[1,{\"title\":\"小星星\"}]", URL, t, 0);
        WebProbe.startGet(r, 3, URL, 72, 0);  // id 9
        com.orbelune.jni.NativeHelper.onRequestSuccess(9, "{", URL, t, 0);
        WebProbe.startGet(r, 3, URL, 72, 0);  // id 10
        com.orbelune.jni.NativeHelper.onRequestFailed(10, URL, t, 0);
        hostCalls();
        expect(List.of(WebProbe.takeCalls()),
               List.of("finished probe " + URL + " [1,{\"title\":\"小星星\"}]", "failed probe " + URL,
                       "failed probe " + URL),
               "replies to the latest start");
        com.orbelune.jni.NativeHelper.onRequestSuccess(10, "{}", URL, t, 0);
        com.orbelune.jni.NativeHelper.onRequestFailed(10, URL, t, 0);
        expect(List.of(WebProbe.takeCalls()), List.of(), "repeated replies to an answered start");
        WebProbe.startGet(r, 3, URL, 72, 0);  // id 11
        hostCalls();
        com.orbelune.jni.NativeHelper.onRequestSuccess(11, "{}", URL, "12345", 0);
        expect(List.of(WebProbe.takeCalls()), List.of(), "a reply naming no live request");

        step = "no callbacks after setRequestDelegate(null), nor after the request is gone";
        WebProbe.setDelegate(r, false);
        com.orbelune.jni.NativeHelper.onRequestSuccess(11, "{}", URL, t, 0);
        com.orbelune.jni.NativeHelper.onRequestFailed(11, URL, t, 0);
        expect(List.of(WebProbe.takeCalls()), List.of(), "replies to a detached request");
        WebProbe.setDelegate(r, true);
        WebProbe.deleteRequest(r);
        com.orbelune.jni.NativeHelper.onRequestSuccess(11, "{}", URL, t, 0);
        com.orbelune.jni.NativeHelper.onRequestFailed(11, URL, t, 0);
        expect(List.of(WebProbe.takeCalls()), List.of(), "replies to a deleted request");

        step = "a host that answers inside the start call";
        long c = WebProbe.newRequest("cached");
        setNextId(30);
        Class.forName("com.orbelune.jni.JniHelper").getMethod("answerNextStartWith", String.class)
            .invoke(null, "{\"ads\":[]}");
        WebProbe.startGet(c, 3, URL, 72, 0);
        hostCalls();
        expect(List.of(WebProbe.takeCalls()), List.of(), "delegate calls inside the start");
        steps(1);
        expect(List.of(WebProbe.takeCalls()), List.of("finished cached " + URL + " {\"ads\":[]}"),
               "the held reply on the next frame");
        WebProbe.deleteRequest(c);

        step = "a host that gives id 0";
        long z = WebProbe.newRequest("zero");
        setNextId(0);
        WebProbe.startGet(z, 1, URL, 0, 0);
        hostCalls();
        com.orbelune.jni.NativeHelper.onRequestSuccess(0, "{}", URL, WebProbe.token(z), 0);
        expect(List.of(WebProbe.takeCalls()), List.of(), "a reply with id 0");
        WebProbe.deleteRequest(z);
        setNextId(100);
    }

    private static void pages() throws Exception {
        step = "page opening";
        WebProbe.openPage("http://site.test/device/piano");
        WebProbe.openPage("");
        expect(hostCalls(), List.of("transWith|http://site.test/device/piano", "transWith|"), "pages");
    }

    private static void withoutHost() {
        step = "without the host's JniHelper";
        long r = WebProbe.newRequest("probe");
        WebProbe.startGet(r, 1, URL, 0, 0);
        WebProbe.startGet(r, 3, URL, 8, 0);
        expect(WebProbe.requestId(r), 0, "request id without a host");
        expect(List.of(WebProbe.takeCalls()), List.of(), "calls after GETs");
        WebProbe.startPost(r, "http://api.test/post", "{}");
        expect(List.of(WebProbe.takeCalls()), List.of("failed probe http://api.test/post"), "calls after a POST");
        WebProbe.openPage("http://site.test/device/piano");
        WebProbe.deleteRequest(r);

        step = "without the host activity's update prompt";
        WebProbe.takeLog();
        WebProbe.offerUpdate("新版本", "d", "https://site.test/app", "1.3", "0");
        check(!Arrays.asList(WebProbe.takeLog()).contains("isHave"), "an update offer went to a missing method");
    }

    // --- helpers ------------------------------------------------------------

    private static void steps(int frames) {
        for (int i = 0; i < frames; ++i) ViduvEngine.nativeStep(1.0 / 60.0);
    }

    // The recording host's calls since the last take.
    private static List<String> hostCalls() throws Exception { return recorded("com.orbelune.jni.JniHelper"); }

    // The recording host activity's update prompts since the last take.
    private static List<String> updateCalls() throws Exception { return recorded("com.cindraval.viduv.AppActivity"); }

    // The calls a recording host class took down since the last take (the
    // class is looked up by name: the "nohost" run has none).
    private static List<String> recorded(String className) throws Exception {
        Method take = Class.forName(className).getMethod("takeCalls");
        String calls = (String) take.invoke(null);
        return calls.isEmpty() ? List.of() : List.of(calls.split("\n", -1));
    }

    private static void setNextId(int id) throws Exception {
        Class.forName("com.orbelune.jni.JniHelper").getMethod("setNextId", int.class).invoke(null, id);
    }

    private static String lastField(String line) { return line.substring(line.lastIndexOf('|') + 1); }

    private static boolean logHas(String line) { return Arrays.asList(WebProbe.takeLog()).contains(line); }

    private static void check(boolean ok, String what) {
        if (!ok) failures.add(step + ": " + what);
    }

    private static void expect(Object actual, Object expected, String what) {
        if (!expected.equals(actual)) failures.add(step + ": " + what + ": expected " + expected + ", got " + actual);
    }
}
