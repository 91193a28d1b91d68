#pragma once
// The Java side of the host application as the native side calls it: class
// names (JNI form), method names and signatures. The host must provide exactly
// these; a method it lacks is simply not called. Texts cross as Java strings.
// Every call goes out on the engine thread.

namespace JavaHost {

struct Method {
    const char* className;
    const char* name;
    const char* signature;
    bool isStatic;
};

// The piano link: one instance per process (constructor "()V"), kept by a
// global reference.
inline constexpr const char* kPianoConnectorClass = "com/lumo/blepiano/PianoConnector";
inline constexpr Method kPianoConnectorInit{kPianoConnectorClass, "<init>", "()V", false};
inline constexpr Method kPianoScan{kPianoConnectorClass, "scan", "()V", false};
inline constexpr Method kPianoDisconnecte{kPianoConnectorClass, "disconnecte", "()V", false};
inline constexpr Method kPianoPause{kPianoConnectorClass, "pause", "()V", false};
inline constexpr Method kPianoResume{kPianoConnectorClass, "resume", "()V", false};
inline constexpr Method kPianoAutoConnect{kPianoConnectorClass, "autoConnect", "()V", false};
inline constexpr Method kPianoAutoDisconnect{kPianoConnectorClass, "autoDisconnect", "()V", false};
inline constexpr Method kPianoIsConnected{kPianoConnectorClass, "isConnected", "()Z", false};
inline constexpr Method kPianoStandardWaterflowLightOnTime{kPianoConnectorClass, "standardWaterflowLightOnTime",
                                                          "()F", false};
inline constexpr Method kPianoGetTotalKeyNum{kPianoConnectorClass, "getTotalKeyNum", "()I", false};
inline constexpr Method kPianoGetPitchValue{kPianoConnectorClass, "getPitchValue", "()V", false};
inline constexpr Method kPianoGetModValue{kPianoConnectorClass, "getModValue", "()V", false};
inline constexpr Method kPianoWriteAllLightOn{kPianoConnectorClass, "writeAllLightOn", "(Z)V", false};
inline constexpr Method kPianoWriteLightOn{kPianoConnectorClass, "writeLightOn", "(IZ)V", false};

// HTTP with a response cache and page opening: static methods.
inline constexpr const char* kJniHelperClass = "com/orbelune/jni/JniHelper";
inline constexpr Method kStartGetRequest{
    kJniHelperClass, "startGetRequest",
    "(Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;FLjava/lang/String;)I", true};
inline constexpr Method kStartPostRequest{
    kJniHelperClass, "startPostRequest",
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I", true};
inline constexpr Method kRemoveDataFromCache{kJniHelperClass, "removeDataFromCache", "(Ljava/lang/String;)V", true};
inline constexpr Method kTransWith{kJniHelperClass, "transWith", "(Ljava/lang/String;)V", true};

// One volume step (the flag's meaning is the host's).
inline constexpr Method kChangeVolume{"com/orbelune/sound/SoundEngine", "changeVolume", "(Z)V", true};

// The update prompt, on the host activity.
inline constexpr Method kShowUpdateAppTips{
    "com/cindraval/viduv/AppActivity", "showUpdateAppTips",
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", true};

// The platform's vibration service: start(milliseconds), cancel().
inline constexpr const char* kVibrationServiceClass = "com/cindraval/viduv/VibrationService";
inline constexpr Method kVibrationStart{kVibrationServiceClass, "start", "(I)V", true};
inline constexpr Method kVibrationCancel{kVibrationServiceClass, "cancel", "()V", true};

// Every method above, for checks of a host against the contract.
inline constexpr Method kAllMethods[] = {
    kPianoConnectorInit, kPianoScan, kPianoDisconnecte, kPianoPause, kPianoResume, kPianoAutoConnect,
    kPianoAutoDisconnect, kPianoIsConnected, kPianoStandardWaterflowLightOnTime, kPianoGetTotalKeyNum,
    kPianoGetPitchValue, kPianoGetModValue, kPianoWriteAllLightOn, kPianoWriteLightOn, kStartGetRequest,
    kStartPostRequest, kRemoveDataFromCache, kTransWith, kChangeVolume, kShowUpdateAppTips, kVibrationStart,
    kVibrationCancel};

}  // namespace JavaHost
