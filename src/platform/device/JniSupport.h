#pragma once
// JNI plumbing shared by the bridge's .cpp files. Not for the app: it is the
// only header of the device layer that includes jni.h.
#include <jni.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::jni {

// The current thread's JNIEnv, attaching the thread to the VM when needed;
// null when the process has no VM.
JNIEnv* env();

struct GlobalRef {
    explicit GlobalRef(jobject global) : ref(global) {}
    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;
    ~GlobalRef();
    jobject ref;
};

// A global reference to what `local` refers to (null for a null `local`).
// The local reference itself stays the caller's to delete.
std::shared_ptr<GlobalRef> makeGlobal(JNIEnv* e, jobject local);

// Owns one local reference. A thread attached from native code keeps its
// local references until it detaches, which the main thread never does, so
// every local the bridge makes goes through one of these.
template <class T = jobject>
class LocalRef {
  public:
    LocalRef() = default;
    LocalRef(JNIEnv* e, T ref) : env_(e), ref_(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.ref_) {
        other.ref_ = nullptr;
    }
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = other.env_;
            ref_ = other.ref_;
            other.ref_ = nullptr;
        }
        return *this;
    }
    ~LocalRef() { reset(); }

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    void reset() {
        if (ref_ != nullptr)
            env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

  private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

// Clears a pending Java exception and gives its text ("java.lang.X: message"),
// or nothing when none is pending.
std::optional<std::string> takeException(JNIEnv* e);

// Java strings are UTF-16; the app's are UTF-8. Broken sequences become U+FFFD.
LocalRef<jstring> newString(JNIEnv* e, std::string_view utf8);
std::string toUtf8(JNIEnv* e, jstring text);

// The class by its fully qualified name (dots or slashes). A failure leaves
// the Java exception pending.
LocalRef<jclass> findClass(JNIEnv* e, std::string_view className);

}  // namespace platform::jni
