#pragma once
// Finding Java methods, constructors and fields by the arguments a bridge call
// brings, through java.lang.reflect. Internal to the bridge.
#include <span>
#include <string>
#include <string_view>

#include "platform/device/AndroidJavaObject.h"
#include "platform/device/JniSupport.h"

namespace platform {

// The bridge's own way into the JNI references that the handles hide.
struct JavaHandleAccess {
    static jobject object(const JavaHandle& handle);
    static jclass javaClass(const JavaHandle& handle);
    // A handle on `local` (which stays the caller's), its class taken from the object.
    static AndroidJavaObject wrap(JNIEnv* e, jobject local);
    static void setClass(JavaHandle& handle, JNIEnv* e, jclass local, std::string name);
};

namespace jni {

// The best public member for the arguments, or null with `problem` saying
// why. A Java exception raised on the way is cleared and becomes the problem.
jmethodID findMethod(JNIEnv* e, jclass cls, std::string_view name, bool isStatic,
                     JavaReturn returns, std::span<const JavaArgument> args, std::string& problem);
jmethodID findConstructor(JNIEnv* e, jclass cls, std::span<const JavaArgument> args,
                          std::string& problem);
jfieldID findStaticField(JNIEnv* e, jclass cls, std::string_view name, JavaReturn type,
                         std::string& problem);

// "com.example.Name", as Java writes it.
std::string classNameOf(JNIEnv* e, jclass cls);

// Writes "Android bridge: " + text to the log as one line, whatever a Java
// message in it holds.
void logBridge(std::string text);

// "share(android.app.Activity,String,String,String)" for log lines.
std::string describeCall(std::string_view name, std::span<const JavaArgument> args);

}  // namespace jni
}  // namespace platform
