/*
 * Gives the Java bridge its VM and a JNIEnv for the calling thread. On Android both the
 * environment and the activity come from SDL. Elsewhere startDesktopJvm() looks for a libjvm,
 * loads it, creates or adopts a VM and publishes it in an atomic pointer; until that succeeds,
 * env() returns null and isRunning() is false.
 */
#include "platform/device/AndroidBridgeRuntime.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/AndroidJavaObject.h"
#include "platform/device/JavaMembers.h"

#ifdef __ANDROID__
#include <SDL_system.h>
#else
#include <dlfcn.h>
#endif

namespace platform {
namespace {

#ifndef __ANDROID__
// The process's one VM. Java allows no second VM in a process, even after
// the first is destroyed, so once started it stays for the whole run.
std::atomic<JavaVM*> desktopVm{nullptr};
// Held for the whole start, so two threads cannot both try to create the VM.
std::mutex startMutex;

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMs = jint (*)(JavaVM**, jsize, jsize*);

std::vector<std::filesystem::path> jvmCandidates() {
    std::vector<std::filesystem::path> found;
    if (const char* home = std::getenv("JAVA_HOME"); home != nullptr && *home != '\0')
        found.push_back(std::filesystem::path(home) / "lib/server/libjvm.so");
    const std::filesystem::path jvms = "/usr/lib/jvm";
    found.push_back(jvms / "default-java/lib/server/libjvm.so");
    std::error_code ec;
    std::vector<std::filesystem::path> installed;
    // With the error code passed in, a missing directory gives an empty loop instead of an
    // exception. Directory order is unspecified, so the results are sorted below to make the
    // choice repeatable.
    for (const auto& entry : std::filesystem::directory_iterator(jvms, ec))
        installed.push_back(entry.path() / "lib/server/libjvm.so");
    std::sort(installed.begin(), installed.end());
    found.insert(found.end(), installed.begin(), installed.end());
    return found;
}

void* openJvmLibrary() {
    std::string tried;
    for (const auto& path : jvmCandidates()) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            continue;
        // A library that exists but does not load is not the end of the search; its error is kept
        // for the final log line and the next candidate is tried.
        if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL))
            return library;
        tried += std::string(" ") + dlerror();
    }
    jni::logBridge("no Java VM library found (set JAVA_HOME)" + tried);
    return nullptr;
}

JavaVM* createVm(void* library, const std::string& classPath,
                 const std::vector<std::string>& options) {
    auto created = reinterpret_cast<GetCreatedJavaVMs>(dlsym(library, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
    if (created == nullptr || create == nullptr) {
        jni::logBridge("the Java VM library lacks the invocation functions");
        return nullptr;
    }
    JavaVM* vm = nullptr;
    jsize count = 0;
    // Another part of the process may already have started a VM. It is adopted as it is, and the
    // class path and options passed here have no effect on it.
    if (created(&vm, 1, &count) == JNI_OK && count > 0)
        return vm;

    // -Xrs keeps the VM away from the signals the app and SDL handle.
    std::vector<std::string> texts{"-Djava.class.path=" + classPath, "-Xrs"};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions(texts.size());
    // The options point into the strings of texts, so texts must stay alive and unchanged until
    // create() returns.
    for (std::size_t i = 0; i < texts.size(); ++i)
        vmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    jint status = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK) {
        jni::logBridge("the Java VM did not start (JNI error " + std::to_string(status) + ")");
        return nullptr;
    }
    return vm;
}
#endif

}  // namespace

namespace jni {

JNIEnv* env() {
#ifdef __ANDROID__
    return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
#else
    JavaVM* vm = desktopVm.load();
    if (vm == nullptr)
        return nullptr;
    JNIEnv* e = nullptr;
    // A JNIEnv belongs to one thread, so it is looked up on each call and must not be handed to
    // another thread. A thread the VM has not seen yet is attached below.
    if (vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK)
        return e;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) == JNI_OK)
        return e;
    return nullptr;
#endif
}

}  // namespace jni

bool AndroidBridgeRuntime::startDesktopJvm(const std::string& classPath,
                                           const std::vector<std::string>& options) {
#ifdef __ANDROID__
    (void)classPath;
    (void)options;
    // The system has already started the VM, so there is only its presence to report.
    return isRunning();
#else
    std::lock_guard lock(startMutex);
    // Later calls succeed without looking at their arguments; the first successful start decides
    // the class path and options.
    if (desktopVm.load() != nullptr)
        return true;
    void* library = openJvmLibrary();
    if (library == nullptr)
        return false;
    JavaVM* vm = createVm(library, classPath, options);
    if (vm == nullptr)
        return false;
    // Stored only once the VM is up, because env() reads the pointer without taking the lock.
    desktopVm.store(vm);
    return true;
#endif
}

bool AndroidBridgeRuntime::isRunning() {
    // On the desktop this also attaches the calling thread if a VM exists.
    return jni::env() != nullptr;
}

AndroidJavaObject AndroidBridgeRuntime::currentActivity() {
#ifdef __ANDROID__
    JNIEnv* e = jni::env();
    if (e == nullptr) {
        jni::logBridge("no Java VM for the current activity");
        return {};
    }
    jni::LocalRef<jobject> activity(e, static_cast<jobject>(SDL_AndroidGetActivity()));
    return JavaHandleAccess::wrap(e, activity.get());
#else
    jni::logBridge("no Android activity outside Android");
    return {};
#endif
}

}  // namespace platform
